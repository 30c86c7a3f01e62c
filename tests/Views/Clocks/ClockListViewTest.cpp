/*
 * Checks the list of clocks beside the editor: adding, duplicating, deleting, dragging and
 * choosing. The view works on the shared store, so a test acts through a button, menu or model row
 * and then compares the store, the file, the row texts and the selected ID. Deleting asks first,
 * so the answer to the dialog is arranged before the click that opens it. The choice is followed
 * by clock ID and not by row, which matters whenever rows move or disappear. The last test covers
 * the plain list function for moves to an offset.
 */
#include "Views/Clocks/ClockListView.h"

#include "ClockViewTestSupport.h"
#include "Views/Clocks/ClockEditor.h"
#include "Views/Kit/ListMove.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// The model role under which a row gives its second text, the number of items per round; it must
// stay equal to the role the list's model answers to.
constexpr int countRole = Qt::UserRole + 1;

class ClockList : public ClockViews {
protected:
    QStringList names() const {
        QStringList list;
        for (const ProgramClock& clock : store->clocks()) list.append(clock.name);
        return list;
    }
    // Reads the texts from the model, so the rows need not be painted and the view need not be
    // shown.
    QStringList rowTexts(const ClockListView& view, int role) const {
        QStringList texts;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            texts.append(view.model()->index(row, 0).data(role).toString());
        return texts;
    }
    // Gives -1 when nothing or more than one index is selected, so a comparison with a row number
    // also proves that the selection is single.
    int selectedRow(const ClockListView& view) const {
        const QModelIndexList rows = view.list()->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
};

TEST_F(ClockList, PlusTwiceMakesTwoNewClocksAndChoosesTheSecond) {
    store->setClocks({});
    ClockListView view(*store);
    EXPECT_EQ(view.addButton()->toolTip(), "Nieuwe klok");
    EXPECT_EQ(view.duplicateButton()->toolTip(), "Klok dupliceren");
    EXPECT_EQ(view.deleteButton()->toolTip(), "Klok verwijderen");
    for (const QToolButton* button : {view.addButton(), view.duplicateButton(), view.deleteButton()})
        EXPECT_FALSE(button->icon().isNull());
    // Counts the signal: two clicks must give exactly two changes of the choice, one for each new
    // clock.
    int choices = 0;
    QObject::connect(&view, &ClockListView::selectedIDChanged, [&] { ++choices; });

    view.addButton()->click();
    view.addButton()->click();

    const QList<ProgramClock> stored = storedClocks();
    ASSERT_EQ(stored.size(), 2);
    // Memory and file must agree completely, so the file is read back and compared before the
    // single fields are looked at.
    EXPECT_EQ(stored, store->clocks());
    for (const ProgramClock& clock : stored) {
        EXPECT_EQ(clock.name, "Nieuwe klok");
        ASSERT_EQ(clock.clockSlots.size(), 1);
        EXPECT_EQ(clock.clockSlots[0], [&] {
            ClockSlot expected;
            expected.id = clock.clockSlots[0].id;
            expected.count = 3;
            return expected;
        }()) << "a music slot of 3, any genre, year and tempo";
    }
    // The two clocks have the same name and contents, so the ID is what shows that the second one
    // was chosen.
    EXPECT_NE(stored[0].id, stored[1].id);
    EXPECT_EQ(view.selectedID(), stored[1].id);
    EXPECT_EQ(choices, 2);
    EXPECT_EQ(selectedRow(view), 1);
    EXPECT_EQ(rowTexts(view, Qt::DisplayRole), QStringList({"Nieuwe klok", "Nieuwe klok"}));
    EXPECT_EQ(rowTexts(view, countRole), QStringList({"3 items per ronde", "3 items per ronde"}));
}

TEST_F(ClockList, DuplicateCopiesTheSlotsUnderNewIDsAndEditingTheCopyLeavesTheSource) {
    // Music and category slots are mixed, so a field lost while copying either kind would show.
    // The second clock has no name, for the suffix case below.
    store->setClocks({clockOf({musicSlot(2, {"Pop"}), categorySlot("Promo"), musicSlot(4)}, "Ochtend"),
                      clockNamed("", 1)});
    // Taken by value before anything is duplicated, so it can serve as the unchanged original at
    // the end.
    const ProgramClock source = store->clocks()[0];
    ClockListView view(*store);
    view.setSelectedID(source.id);

    view.duplicateButton()->click();
    view.duplicate(store->clocks()[1]); // an empty name gives just the suffix

    ASSERT_EQ(store->clocks().size(), 4);
    // Copies go to the end of the list and not next to their source: the first lands at index 2
    // and the second at index 3, where it becomes the choice.
    const ProgramClock copy = store->clocks()[2];
    EXPECT_EQ(copy.name, "Ochtend (kopie)");
    EXPECT_EQ(store->clocks()[3].name, " (kopie)");
    EXPECT_EQ(view.selectedID(), store->clocks()[3].id);
    EXPECT_NE(copy.id, source.id);
    ASSERT_EQ(copy.clockSlots.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy.clockSlots[i].id, source.clockSlots[i].id);
        // The new ID is overwritten with that of the source, so one comparison covers the
        // remaining fields of the slot.
        ClockSlot sameID = copy.clockSlots[i];
        sameID.id = source.clockSlots[i].id;
        EXPECT_EQ(sameID, source.clockSlots[i]) << "slot " << i;
    }

    // Editing the copy by both a move and a removal would reach the source too if the slot IDs
    // were shared between the two clocks.
    ClockEditor editor(*store);
    editor.setClockID(copy.id);
    editor.move(copy.clockSlots[0].id, +1);
    editor.removeSlot(copy.clockSlots[2].id);
    EXPECT_EQ(store->clocks()[0], source);
    EXPECT_EQ(storedClocks()[0], source);
    EXPECT_EQ(storedClocks()[2].clockSlots.size(), 2);
}

TEST_F(ClockList, DeleteAsksAndCancelChangesNothing) {
    store->setClocks({clockNamed("Ochtend", 3), clockNamed("Avond", 1)});
    ClockListView view(*store);
    view.setSelectedID(store->clocks()[1].id);
    // Read before the choice changes, so the later comparison shows that neither choosing another
    // clock nor cancelling writes anything different to the file.
    const QByteArray before = readFile(ClockStore::fileName);

    view.setSelectedID(store->clocks()[0].id);
    // The answer must be prepared before the click. A modal dialog runs its own event loop inside
    // the click, and the zero-delay timer fires there; afterwards there would be nobody to press a
    // button.
    auto seen = answerNextDialog("Annuleren");
    view.deleteButton()->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->texts.contains(QString::fromUtf8("Klok “Ochtend” verwijderen?"))) << seen->texts.join('|').toStdString();
    EXPECT_EQ(seen->buttons, QStringList({"Verwijderen", "Annuleren"}));
    EXPECT_EQ(names(), QStringList({"Ochtend", "Avond"}));
    EXPECT_EQ(readFile(ClockStore::fileName), before);
    EXPECT_EQ(view.selectedID(), store->clocks()[0].id);

    seen = answerNextDialog("Verwijderen");
    view.deleteButton()->click();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(names(), QStringList({"Avond"}));
    EXPECT_EQ(storedClocks().size(), 1);
    // "Avond" has moved up to index 0, so the choice has passed from the deleted clock to the
    // first one that remains.
    EXPECT_EQ(view.selectedID(), store->clocks()[0].id);
}

TEST_F(ClockList, DeletingFromTheContextMenuChoosesTheFirstClock) {
    store->setClocks({clockNamed("Een", 1), clockNamed("Twee", 1), clockNamed("Drie", 1)});
    ClockListView view(*store);
    view.setSelectedID(store->clocks()[2].id);
    // The menu is asked for row 1 while the clock of row 2 is chosen: its actions belong to the
    // row it was opened on and not to the choice.
    QMenu* menu = view.contextMenu(1);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Dupliceren");
    EXPECT_EQ(menu->actions()[1]->text(), "Verwijderen");

    auto seen = answerNextDialog("Verwijderen");
    menu->actions()[1]->trigger();
    EXPECT_TRUE(seen->texts.contains(QString::fromUtf8("Klok “Twee” verwijderen?")));
    EXPECT_EQ(names(), QStringList({"Een", "Drie"}));
    // The choice moves to the first clock even though "Drie", which was chosen before, still
    // exists.
    EXPECT_EQ(view.selectedID(), store->clocks()[0].id);
    EXPECT_EQ(selectedRow(view), 0);

    // Row 1 is "Drie" after the deletion, so a new menu is fetched for it; the old one was made
    // for "Twee".
    view.contextMenu(1)->actions()[0]->trigger();
    EXPECT_EQ(names(), QStringList({"Een", "Drie", "Drie (kopie)"}));
}

TEST_F(ClockList, DeletingTheOnlyClockEmptiesTheListAndClearsTheChoice) {
    store->setClocks({clockNamed("Ochtend", 1)});
    ClockListView view(*store);
    view.setSelectedID(store->clocks()[0].id);
    auto seen = answerNextDialog("Verwijderen");
    view.deleteButton()->click();
    EXPECT_TRUE(seen->shown);
    EXPECT_TRUE(store->clocks().isEmpty());
    EXPECT_TRUE(storedClocks().isEmpty());
    // With no clock left to fall back on, the choice becomes empty and does not keep the old ID.
    EXPECT_EQ(view.selectedID(), std::nullopt);
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST_F(ClockList, DuplicateAndDeleteWithoutAChosenClockDoNothing) {
    store->setClocks({clockNamed("Ochtend", 1)});
    ClockListView view(*store);
    // Covers two states: no choice at all, and a chosen ID that belongs to no clock in the store.
    for (const std::optional<QUuid>& choice : {std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid())}) {
        view.setSelectedID(choice);
        // Nothing will take this answer, so its timer is still waiting after the clicks. The
        // events are processed within the same round to keep it from answering a dialog that a
        // later step opens.
        auto seen = answerNextDialog("Verwijderen");
        view.duplicateButton()->click();
        view.deleteButton()->click();
        QApplication::processEvents(); // the answer runs, finding no dialog
        EXPECT_FALSE(seen->shown);
        EXPECT_EQ(names(), QStringList({"Ochtend"}));
        // The buttons are not disabled without a valid choice; they stay clickable and simply have
        // no effect.
        EXPECT_TRUE(view.addButton()->isEnabled() && view.duplicateButton()->isEnabled() &&
                    view.deleteButton()->isEnabled());
    }
}

TEST_F(ClockList, RowsShowNamelessClocksAndFollowTheStore) {
    store->setClocks({clockNamed("", 2), clockOf({musicSlot(1), musicSlot(0), musicSlot(3)}, "Ochtend")});
    ClockListView view(*store);
    EXPECT_EQ(rowTexts(view, Qt::DisplayRole), QStringList({"Naamloos", "Ochtend"}));
    // The counts are added up: 1 + 2 gives 3 for the first clock, and 1 + 0 + 3 gives 4 for the
    // second, where the slot of count 0 adds nothing.
    EXPECT_EQ(rowTexts(view, countRole), QStringList({"3 items per ronde", "4 items per ronde"}));
    EXPECT_EQ(store->clocks()[0].name, "") << "the stored name stays empty";

    ClockEditor editor(*store);
    editor.setClockID(store->clocks()[1].id);
    const QList<ClockSlot> rules = store->clocks()[1].clockSlots; // a copy: each removal replaces the list
    for (const ClockSlot& slot : rules) editor.removeSlot(slot.id);
    EXPECT_EQ(rowTexts(view, countRole).last(), "0 items per ronde");
    EXPECT_EQ(editor.itemCountLabel()->text(), "0 items per ronde");
    EXPECT_EQ(store->clocks().size(), 2) << "the clock stays";
}

TEST_F(ClockList, DraggingMovesTheRowsAndTheChoiceStaysOnTheClock) {
    store->setClocks({clockNamed("Een", 1), clockNamed("Twee", 1), clockNamed("Drie", 1), clockNamed("Vier", 1)});
    ClockListView view(*store);
    const QUuid chosen = store->clocks()[0].id;
    view.setSelectedID(chosen);
    EXPECT_EQ(view.list()->dragDropMode(), QAbstractItemView::InternalMove);

    // What the list does with a dropped row: the standard move to the drop offset.
    ASSERT_TRUE(view.model()->moveRow(QModelIndex(), 0, QModelIndex(), 3));
    // The destination is an offset in the list as it was before the move. Row 0 moved to offset 3
    // goes in front of "Vier" and so ends at row 2, not 3.
    EXPECT_EQ(names(), QStringList({"Twee", "Drie", "Een", "Vier"}));
    EXPECT_EQ(view.selectedID(), chosen);
    EXPECT_EQ(selectedRow(view), 2);
    ASSERT_TRUE(view.model()->moveRow(QModelIndex(), 3, QModelIndex(), 0));
    EXPECT_EQ(names(), QStringList({"Vier", "Twee", "Drie", "Een"}));
    // Offset 4 lies one past the last row and means the end of the list.
    ASSERT_TRUE(view.model()->moveRow(QModelIndex(), 1, QModelIndex(), 4));
    EXPECT_EQ(names(), QStringList({"Vier", "Drie", "Een", "Twee"}));
    // There are four rows, so row 4 does not exist: the move is refused, and the order checked
    // below is still that of the move before.
    EXPECT_FALSE(view.model()->moveRow(QModelIndex(), 4, QModelIndex(), 0));
    QStringList onDisk;
    for (const ProgramClock& clock : storedClocks()) onDisk.append(clock.name);
    EXPECT_EQ(onDisk, names());
}

TEST_F(ClockList, ChoosingARowSetsTheChoice) {
    store->setClocks({clockNamed("Een", 1), clockNamed("Twee", 1)});
    ClockListView view(*store);
    // Setting the current index passes through the selection of the list, so this tests the way
    // from widget to choice; the other tests mostly go from choice to widget.
    view.list()->setCurrentIndex(view.model()->index(1, 0));
    EXPECT_EQ(view.selectedID(), store->clocks()[1].id);
}

} // namespace

namespace {

// The moved items keep their list order whatever the order of the offsets: {3, 1} to 0 gives b, d
// and then the rest. Moving an item to its own offset or the one after changes nothing, and an
// offset outside the list, such as 7, is ignored.
TEST(ListMove, MovesTheOffsetsBeforeTheDestination) {
    const QStringList letters{"a", "b", "c", "d"};
    // For {0, 3} to 2, "a" and "d" are taken out and b, c remain. One of the two stood before
    // offset 2, so the insertion point becomes 1 and the result is b, a, d, c.
    const struct {
        QList<qsizetype> offsets;
        qsizetype destination;
        QStringList expected;
    } cases[] = {
        {{0}, 3, {"b", "c", "a", "d"}}, {{0}, 4, {"b", "c", "d", "a"}}, {{3}, 0, {"d", "a", "b", "c"}},
        {{1}, 1, {"a", "b", "c", "d"}}, {{1}, 2, {"a", "b", "c", "d"}}, {{0, 2}, 4, {"b", "d", "a", "c"}},
        {{3, 1}, 0, {"b", "d", "a", "c"}}, {{0, 3}, 2, {"b", "a", "d", "c"}}, {{7}, 0, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vorn::movedToOffset(letters, c.offsets, c.destination), c.expected)
            << c.offsets.size() << " to " << c.destination;
}

} // namespace
