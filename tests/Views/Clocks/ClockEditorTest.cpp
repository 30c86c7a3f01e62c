/*
 * Drives the clock editor through its buttons and fields and checks that the changes arrive in the
 * store, in the file behind it and in the rows on screen. The tests share one pattern: put clocks
 * in the store, give the editor the ID of one of them, act, then compare. Much of the attention
 * goes to what must survive an update, such as the row widgets, the keyboard focus and half-typed
 * text. The library handed to the editor feeds the genre menu and the match counts of the rows.
 */
#include "Views/Clocks/ClockEditor.h"

#include "ClockViewTestSupport.h"
#include "Core/TextTools.h"
#include "Views/Clocks/ClockListView.h"
#include "Views/Clocks/MusicCriteria.h"
#include "Views/Clocks/SlotRow.h"
#include "Views/Kit/GenreList.h"
#include "Views/Kit/NumberField.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

class ClockEditing : public ClockViews {
protected:
    // A clock of three music slots of counts 1, 2 and 3, edited.
    ProgramClock threeSlots(ClockEditor& editor) {
        // The clock is returned by value, so a caller keeps the slot IDs in their first order and
        // can still name a slot after the store has changed.
        store->setClocks({clockNamed("Ochtend", 3)});
        editor.setClockID(store->clocks()[0].id);
        return store->clocks()[0];
    }
    // The counts identify the slots, since they start as 1, 2 and 3; a changed order shows
    // directly in this list.
    QList<int> counts() const {
        QList<int> list;
        for (const ClockSlot& slot : store->clocks()[0].clockSlots) list.append(slot.count);
        return list;
    }
};

TEST_F(ClockEditing, MoveButtonsFollowThePositionAndMovingSwapsInTheFile) {
    ClockEditor editor(*store);
    // The only slot is both first and last, so neither direction is open to it.
    store->setClocks({clockNamed("Een", 1)});
    editor.setClockID(store->clocks()[0].id);
    ASSERT_EQ(editor.rows().size(), 1);
    EXPECT_FALSE(editor.rows()[0]->upButton()->isEnabled());
    EXPECT_FALSE(editor.rows()[0]->downButton()->isEnabled());

    const ProgramClock clock = threeSlots(editor);
    QList<SlotRow*> rows = editor.rows();
    ASSERT_EQ(rows.size(), 3);
    const bool upEnabled[] = {false, true, true}, downEnabled[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->upButton()->isEnabled(), upEnabled[i]) << i;
        EXPECT_EQ(rows[i]->downButton()->isEnabled(), downEnabled[i]) << i;
        EXPECT_EQ(rows[i]->positionLabel()->text(), QString::number(i + 1));
    }

    // Moving the second slot up turns 1, 2, 3 into 2, 1, 3. The stored IDs are compared as well,
    // because the slots themselves must trade places and not just their counts.
    rows[1]->upButton()->click();
    EXPECT_EQ(counts(), QList<int>({2, 1, 3}));
    ASSERT_EQ(storedClocks().size(), 1);
    EXPECT_EQ(storedClocks()[0].clockSlots[0].id, clock.clockSlots[1].id);
    EXPECT_EQ(storedClocks()[0].clockSlots[1].id, clock.clockSlots[0].id);
    const QList<SlotRow*> moved = editor.rows();
    EXPECT_EQ(moved[0], rows[1]) << "the row of a slot stays the same widget";
    EXPECT_EQ(moved[1], rows[0]);
    EXPECT_EQ(moved[0]->positionLabel()->text(), "1");
    EXPECT_FALSE(moved[0]->upButton()->isEnabled());
    EXPECT_TRUE(moved[1]->upButton()->isEnabled());

    // Steps beyond either end and unknown slots change nothing.
    const QByteArray before = readFile(ClockStore::fileName);
    // The variable clock still has the order from before the move. Its slot 2 is now last and its
    // slot 1 is now first, so these steps would leave the list at either end.
    editor.move(clock.clockSlots[2].id, +1);
    editor.move(clock.clockSlots[1].id, -1);
    editor.move(QUuid::createUuid(), +1);
    EXPECT_EQ(readFile(ClockStore::fileName), before);

    // Removing the slot of count 3 leaves 2 + 1, hence 3 items per round: the label adds up counts
    // and does not number the slots.
    moved[2]->deleteButton()->click();
    EXPECT_EQ(counts(), QList<int>({2, 1}));
    EXPECT_EQ(editor.rows().size(), 2);
    EXPECT_EQ(editor.itemCountLabel()->text(), "3 items per ronde");
}

TEST_F(ClockEditing, TheAddButtonsMakeTheirSlots) {
    // A new category slot takes the first name of the category list. With no list in the settings,
    // or with an empty one, it falls back to "Jingle".
    const struct {
        std::optional<QStringList> categories;
        QString expected;
    } cases[] = {
        {QStringList{"Promo", "Jingle"}, "Promo"}, {std::nullopt, "Jingle"}, {QStringList{}, "Jingle"},
    };
    ClockEditor editor(*store);
    threeSlots(editor);
    EXPECT_EQ(editor.musicButton()->text(), "Muziek");
    EXPECT_EQ(editor.categoryButton()->text(), "Jingle / rubriek");
    EXPECT_FALSE(editor.musicButton()->icon().isNull());
    EXPECT_FALSE(editor.categoryButton()->icon().isNull());
    for (const auto& c : cases) {
        // An absent setting and a stored empty list are different states, so the absent one has to
        // be made by removing the key.
        if (c.categories) setCategories(*c.categories);
        else Settings::remove(CategoryList::settingsKey);
        editor.categoryButton()->click();
        const ClockSlot added = store->clocks()[0].clockSlots.last();
        EXPECT_EQ(added.kind, ClockSlot::Kind::category);
        EXPECT_EQ(added.count, 1);
        EXPECT_EQ(added.category, c.expected);
        EXPECT_TRUE(added.genres.isEmpty());
    }
    editor.musicButton()->click();
    const ClockSlot music = store->clocks()[0].clockSlots.last();
    // The ID is made fresh for a new slot and is copied from the result. Comparing the whole slot
    // then catches any other field that departs from its default.
    ClockSlot expected;
    expected.id = music.id;
    expected.count = 2;
    EXPECT_EQ(music, expected) << "any tempo, all genres, no years";
    // Three slots at the start, one from each of the three cases and one music slot make seven.
    EXPECT_EQ(storedClocks()[0].clockSlots.size(), 7);
    EXPECT_EQ(editor.rows().size(), 7);
    // Slots 4 and 5 came from the same button with the same contents, so only their IDs tell them
    // apart.
    EXPECT_NE(storedClocks()[0].clockSlots[4].id, storedClocks()[0].clockSlots[5].id);
}

TEST_F(ClockEditing, TypingTheNameSavesEachKeystrokeAndKeepsTheFocus) {
    ClockEditor editor(*store);
    threeSlots(editor);
    // A second view on the same store shows that a keystroke in the editor reaches the list
    // without any direct link between the two in this test.
    ClockListView list(*store);
    editor.show();
    editor.activateWindow();
    // A widget can hold the keyboard focus only in an active window, so the focus checks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    EXPECT_EQ(editor.nameField()->placeholderText(), "Naam van de klok");
    EXPECT_EQ(editor.nameField()->text(), "Ochtend");
    const QList<SlotRow*> rows = editor.rows();

    editor.nameField()->setFocus();
    editor.nameField()->selectAll();
    QTest::keyClick(editor.nameField(), Qt::Key_Backspace);
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), "Naamloos");
    QTest::keyClicks(editor.nameField(), "Avond");
    EXPECT_EQ(store->clocks()[0].name, "Avond");
    EXPECT_EQ(storedClocks()[0].name, "Avond");
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), "Avond");
    EXPECT_TRUE(editor.nameField()->hasFocus());
    EXPECT_EQ(editor.nameField()->text(), "Avond");
    // The same widgets in the same order: saving a name must not build the rows anew.
    EXPECT_EQ(editor.rows(), rows);
}

TEST_F(ClockEditing, AFieldBeingTypedInKeepsItsTextAndFocusWhileTheRowsAreShownAgain) {
    ClockEditor editor(*store);
    ProgramClock clock = clockNamed("Ochtend", 2);
    // The minimum field belongs to the custom tempo, so the slot needs that class for the field to
    // be shown and take the focus.
    clock.clockSlots[1].tempo = TempoClass::custom;
    clock.clockSlots[1].bpmMin = 90;
    store->setClocks({clock});
    editor.setClockID(clock.id);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    NumberField* field = editor.rows()[1]->musicCriteria()->bpmMinField();
    field->setFocus();
    field->selectAll();
    // The text is not committed yet: the store keeps 90 until Return is pressed, even though the
    // rows are refreshed twice in between.
    QTest::keyClicks(field, "12");

    editor.setLibrary({track({"a", {}, "Pop", "1990", 200, 100})}); // the library reloads meanwhile
    editor.rows()[0]->countUpButton()->click();                    // and another slot changes
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(store->clocks()[0].clockSlots[1].bpmMin, 90);

    QTest::keyClick(field, Qt::Key_Return);
    // The commit changes its own field only. The count of the first slot, raised from 1 to 2 while
    // the text was still open, is not put back.
    EXPECT_EQ(store->clocks()[0].clockSlots[1].bpmMin, 12);
    EXPECT_EQ(store->clocks()[0].clockSlots[0].count, 2);
}

TEST_F(ClockEditing, TheGenreListJoinsTheStandardNamesWithTheLibrarysEachOnce) {
    ClockEditor editor(*store);
    threeSlots(editor);
    // Two names are new here, "pop" and "Zydeco". "Pop" is already among the standard names, the
    // spellings "pop" and "Pop" count as different, the second "pop" adds nothing and the empty
    // genre is left out.
    editor.setLibrary({track({"a", {}, "pop"}), track({"b", {}, "Pop"}), track({"c", {}, ""}),
                       track({"d", {}, "Zydeco"}), track({"e", {}, "pop"})});
    const QStringList genres = editor.genres();
    EXPECT_EQ(genres.count("pop"), 1);
    EXPECT_EQ(genres.count("Pop"), 1);
    EXPECT_EQ(genres.count("Zydeco"), 1);
    EXPECT_FALSE(genres.contains(QString()));
    EXPECT_EQ(genres.size(), GenreList::standard().size() + 2);
    EXPECT_TRUE(std::is_sorted(genres.begin(), genres.end(), TextTools::standardLess));
    EXPECT_EQ(editor.rows()[0]->musicCriteria()->genreMenu()->actions().size(), genres.size() + 2)
        << "\"Alle genres\", a divider and one item per name";
}

TEST_F(ClockEditing, MatchCountsFollowTheSlotsAndTheLibrary) {
    ClockEditor editor(*store);
    store->setClocks({clockOf({musicSlot(1, {"Pop"}), categorySlot("jingle")}, "Ochtend")});
    editor.setClockID(store->clocks()[0].id);
    SongSpec missing{"m", {}, "Pop"};
    missing.missing = true;
    editor.setLibrary({track({"a", {}, "Dutch Pop"}), track({"b", {}, "Rock"}), track(missing),
                       jingle("j1", "Jingle", 0.5), jingle("j2", "JINGLE")});
    QList<SlotRow*> rows = editor.rows();
    // "Dutch Pop" satisfies the genre "Pop", "Rock" does not, and the track marked missing is not
    // counted although its genre fits. The category comparison ignores case, so both jingles count
    // for "jingle".
    EXPECT_EQ(rows[0]->matchLabel()->text(), "1");
    EXPECT_EQ(rows[1]->matchLabel()->text(), "2");

    QMenu* menu = rows[0]->musicCriteria()->genreMenu();
    for (QAction* item : menu->actions())
        if (item->text() == "Rock") item->trigger();
    // Genres widen the choice: with "Pop" and "Rock" both checked, a track needs to fit only one
    // of them, which brings in the second track.
    EXPECT_EQ(rows[0]->matchLabel()->text(), "2");
    editor.setLibrary({});
    EXPECT_EQ(rows[0]->matchLabel()->text(), "0");
    EXPECT_EQ(rows[1]->matchLabel()->text(), "0");
}

TEST_F(ClockEditing, WithoutItsClockTheEditorShowsNoRows) {
    ClockEditor editor(*store);
    threeSlots(editor);
    // The editor still holds the ID of a clock that is gone. Its add button must then do nothing,
    // rather than bring a clock back.
    store->setClocks({});
    EXPECT_TRUE(editor.rows().isEmpty());
    editor.musicButton()->click();
    EXPECT_TRUE(store->clocks().isEmpty());
}

} // namespace
