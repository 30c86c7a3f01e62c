/*
 * Checks a single slot row of the clock editor: its genre menu, match count, stepper, kind switch,
 * tempo band, years, not-played choice and category picker. A test builds an editor around one
 * clock with the slots it needs, operates the controls of a row, and reads the result from the
 * store or from the file. Two concerns return throughout: values that the controls do not offer
 * must survive until the user replaces them, and a change to one field must leave the others
 * alone. Combo boxes and number fields are operated by emitting their user signals by hand.
 */
#include "Views/Clocks/SlotRow.h"

#include "ClockViewTestSupport.h"
#include "Views/Clocks/CategoryPicker.h"
#include "Views/Clocks/ClockEditor.h"
#include "Views/Clocks/MusicCriteria.h"
#include "Views/Clocks/MusicExtraCriteria.h"
#include "Views/Kit/ElidedToolButton.h"
#include "Views/Kit/NumberField.h"
#include "Views/Kit/Theme.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// One clock of the given slots in an editor; each case reads the rows and the store.
class SlotRows : public ClockViews {
protected:
    // The editor is made only after the clock is in the store, then gets the clock's ID and the
    // library; the match counts need both. A case without tracks passes an empty library.
    void edit(QList<ClockSlot> rules, const QList<LibraryTrack>& library = {}) {
        store->setClocks({clockOf(std::move(rules), "Ochtend")});
        editor = std::make_unique<ClockEditor>(*store);
        editor->setClockID(store->clocks()[0].id);
        editor->setLibrary(library);
    }
    SlotRow* row(int index) const { return editor->rows().at(index); }
    ClockSlot slot(int index) const { return store->clocks()[0].clockSlots[index]; }
    // Parses the file again on each call, so using it in place of slot also proves that the change
    // was saved.
    ClockSlot storedSlot(int index) const { return storedClocks()[0].clockSlots[index]; }
    // Triggering toggles the item, so the same call checks a genre or unchecks it. The function
    // returns at the first hit, and a name that is not in the menu fails the test instead of
    // passing unnoticed.
    void checkGenre(int index, const QString& genre) {
        for (QAction* item : row(index)->musicCriteria()->genreMenu()->actions())
            if (item->text() == genre) return item->trigger();
        FAIL() << "no menu item " << genre.toStdString();
    }
    // Types into a number field and commits it as leaving it would.
    static void type(NumberField* field, const QString& text) {
        // Setting the text from code does not emit editingFinished, so the signal that commits the
        // value has to follow by hand.
        field->setText(text);
        emit field->editingFinished();
    }
    void TearDown() override {
        // The editor works on the store, so it has to go first; the base class destroys the store
        // in its own TearDown.
        editor.reset();
        ClockViews::TearDown();
    }

    std::unique_ptr<ClockEditor> editor;
};

TEST_F(SlotRows, GenreMenuChecksAppendAndUnchecksRemove) {
    edit({musicSlot(3)});
    MusicCriteria* criteria = row(0)->musicCriteria();
    EXPECT_EQ(criteria->genreButton()->text(), "Alle genres");
    const QList<QAction*> items = criteria->genreMenu()->actions();
    // The items are read by index below, so a shorter menu has to stop the test here.
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Alle genres");
    EXPECT_TRUE(items[1]->isSeparator());

    // The genres are stored in the order in which they were checked, and the button joins them in
    // that same order.
    checkGenre(0, "Pop");
    checkGenre(0, "Rock");
    EXPECT_EQ(slot(0).genres, QStringList({"Pop", "Rock"}));
    EXPECT_EQ(criteria->genreButton()->text(), "Pop, Rock");
    EXPECT_EQ(criteria->genreButton()->toolTip(), "Pop, Rock");
    checkGenre(0, "Pop");
    EXPECT_EQ(storedSlot(0).genres, QStringList({"Rock"}));
    EXPECT_EQ(criteria->genreButton()->text(), "Rock");
    // After the change the check marks must follow the stored genres: "Rock" is checked and no
    // other checkable item is, "Pop" included. The separator has no check mark and is passed over.
    for (QAction* item : criteria->genreMenu()->actions()) {
        if (item->isCheckable()) {
            EXPECT_EQ(item->isChecked(), item->text() == "Rock") << item->text().toStdString();
        }
    }

    // The first item empties the list of genres, and an empty list means that any genre fits.
    criteria->genreMenu()->actions()[0]->trigger();
    EXPECT_TRUE(storedSlot(0).genres.isEmpty());
    EXPECT_EQ(criteria->genreButton()->text(), "Alle genres");
}

TEST_F(SlotRows, AStoredGenreOutsideTheListKeepsItsPlace) {
    // "Polka" comes from the stored slot and not from the standard names. Adding "Rock" at the end
    // and taking out "Pop" from the middle must leave it in first place.
    edit({musicSlot(1, {"Polka", "Pop"})});
    EXPECT_EQ(row(0)->musicCriteria()->genreButton()->text(), "Polka, Pop");
    checkGenre(0, "Rock");
    checkGenre(0, "Pop");
    EXPECT_EQ(slot(0).genres, QStringList({"Polka", "Rock"}));
    EXPECT_EQ(row(0)->musicCriteria()->genreButton()->text(), "Polka, Rock");
}

TEST_F(SlotRows, GenresWithAnAmpersandShowAsTyped) {
    edit({musicSlot(1, {"R&B"})});
    // Qt takes a single ampersand in a button or menu text as the mark of a shortcut key, so it
    // has to be doubled to be drawn. The menu item below is therefore looked up by the doubled
    // text.
    EXPECT_EQ(row(0)->musicCriteria()->genreButton()->text(), "R&&B");
    checkGenre(0, "R&&B");
    EXPECT_TRUE(slot(0).genres.isEmpty());
}

TEST_F(SlotRows, AMatchCountOfZeroIsDrawnInTheOnAirColour) {
    edit({musicSlot(1, {"Pop"}), musicSlot(5, {"Jazz"})}, {track({"a", {}, "Pop"})});
    EXPECT_EQ(row(0)->matchLabel()->toolTip(), "Aantal nummers dat aan deze regel voldoet");
    // Reads the palette at the time of the call, so the same helper sees the colour before and
    // after a change.
    const auto colour = [&](int index) { return row(index)->matchLabel()->palette().color(QPalette::WindowText); };
    EXPECT_EQ(row(0)->matchLabel()->text(), "1");
    EXPECT_NE(colour(0), Theme::onAir()) << "1 is below the count of 1 but not nothing";
    EXPECT_EQ(row(1)->matchLabel()->text(), "0");
    EXPECT_EQ(colour(1), Theme::onAir());
    // Adding "Pop" to "Jazz" lets the one track in the library match, which takes the count from 0
    // to 1 and the warning colour away.
    checkGenre(1, "Pop");
    EXPECT_NE(colour(1), Theme::onAir()) << "1 below the slot's count of 5 is no warning";
}

TEST_F(SlotRows, TheCountStepperKeepsItsRange) {
    // The stepper runs from 1 to 20. The first two slots each stand one step from a limit, and the
    // last two lie outside the range on either side.
    edit({musicSlot(19), musicSlot(2), musicSlot(25), musicSlot(0)});
    row(0)->countUpButton()->click();
    EXPECT_EQ(slot(0).count, 20);
    EXPECT_EQ(row(0)->countLabel()->text(), QString::fromUtf8("20×"));
    EXPECT_FALSE(row(0)->countUpButton()->isEnabled());
    row(1)->countDownButton()->click();
    EXPECT_EQ(storedSlot(1).count, 1);
    EXPECT_EQ(row(1)->countLabel()->text(), QString::fromUtf8("1×"));
    EXPECT_FALSE(row(1)->countDownButton()->isEnabled());

    // Counts from a file edited by hand show as stored and step into the range.
    EXPECT_EQ(row(2)->countLabel()->text(), QString::fromUtf8("25×"));
    EXPECT_FALSE(row(2)->countUpButton()->isEnabled());
    EXPECT_EQ(row(3)->countLabel()->text(), QString::fromUtf8("0×"));
    EXPECT_FALSE(row(3)->countDownButton()->isEnabled());
    // A step from outside lands on the nearest limit: 25 goes down to 20 and not to 24, and 0 goes
    // up to 1.
    row(2)->countDownButton()->click();
    row(3)->countUpButton()->click();
    EXPECT_EQ(slot(2).count, 20);
    EXPECT_EQ(slot(3).count, 1);
}

TEST_F(SlotRows, SwitchingTheKindKeepsTheOtherFields) {
    // The slot carries music fields that a category slot does not show, so that switching the kind
    // can reveal whether they were kept.
    ClockSlot category = categorySlot("Promo");
    category.genres = {"Pop"};
    category.yearFrom = 1980;
    category.tempo = TempoClass::up;
    category.notPlayedDays = 7;
    edit({category});
    SlotRow* r = row(0);
    EXPECT_EQ(r->kindBox()->currentText(), "Rubriek");
    EXPECT_EQ(r->kindBox()->itemText(0), "Muziek");
    // The editor is never shown in this test, so isVisible would be false for every child. Asking
    // for visibility relative to the row tells whether the part itself was hidden.
    EXPECT_TRUE(r->categoryPicker()->isVisibleTo(r));
    EXPECT_FALSE(r->musicCriteria()->isVisibleTo(r));
    EXPECT_FALSE(r->extraCriteria()->isVisibleTo(r)) << "no second line";
    QColor warn = Theme::warn();
    warn.setAlphaF(0.12f);
    EXPECT_EQ(r->background(), warn);

    // The activated signal of a combo box comes from user actions and not from setCurrentIndex, so
    // it is emitted separately to make the row take the choice.
    r->kindBox()->setCurrentIndex(0);
    emit r->kindBox()->activated(0);
    // Only the kind may differ. Comparing the whole slot covers the genre, the year, the tempo and
    // the days at once.
    ClockSlot expected = category;
    expected.kind = ClockSlot::Kind::music;
    EXPECT_EQ(storedSlot(0), expected);
    // The row changes its parts in place: the widget must stay the same one, as the pointer r is
    // used on below.
    EXPECT_EQ(row(0), r);
    EXPECT_FALSE(r->categoryPicker()->isVisibleTo(r));
    EXPECT_TRUE(r->musicCriteria()->isVisibleTo(r));
    EXPECT_TRUE(r->extraCriteria()->isVisibleTo(r));
    EXPECT_EQ(r->musicCriteria()->tempoBox()->currentText(), "Uptempo");
    EXPECT_EQ(r->musicCriteria()->genreButton()->text(), "Pop");
    EXPECT_EQ(r->extraCriteria()->yearFromField()->text(), "1980");
    EXPECT_EQ(r->extraCriteria()->notPlayedBox()->currentText(), "> 7 dagen niet gespeeld");
    EXPECT_EQ(r->background(), QColor::fromRgbF(1, 1, 1, 0.05f));
}

TEST_F(SlotRows, TheCustomBandShowsWholeNumbersInTheLocale) {
    ClockSlot band = musicSlot();
    band.tempo = TempoClass::custom;
    // Both bounds have a fraction. They are shown rounded, 99.6 as 100 and 1234.4 as 1234, the
    // latter with the Dutch thousands point, while the stored values keep their fractions.
    band.bpmMin = 99.6;
    band.bpmMax = 1234.4;
    edit({band});
    MusicCriteria* criteria = row(0)->musicCriteria();
    QStringList tempos;
    for (int i = 0; i < criteria->tempoBox()->count(); ++i) tempos.append(criteria->tempoBox()->itemText(i));
    EXPECT_EQ(tempos, QStringList({"Elk tempo", "Rustig", "Middel", "Uptempo", QString::fromUtf8("BPM van–tot")}));
    EXPECT_TRUE(criteria->bpmMinField()->isVisibleTo(criteria));
    EXPECT_EQ(criteria->bpmMinField()->placeholderText(), "min");
    EXPECT_EQ(criteria->bpmMaxField()->placeholderText(), "max");
    EXPECT_EQ(criteria->bpmMinField()->text(), "100");
    EXPECT_EQ(criteria->bpmMaxField()->text(), "1.234");

    // A new locale must redraw the number at once, with a comma as the thousands separator, and
    // without anything being typed.
    editor->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(criteria->bpmMaxField()->text(), "1,234");
    editor->setLocale(QLocale(QLocale::Dutch, QLocale::Netherlands));

    type(criteria->bpmMinField(), "100"); // left as shown: the stored 99.6 stays
    EXPECT_EQ(slot(0).bpmMin, 99.6);
    // The comma is the decimal sign in Dutch, so this reads as 88.4 and is stored as the whole
    // number 88.
    type(criteria->bpmMinField(), "88,4");
    EXPECT_EQ(storedSlot(0).bpmMin, 88);
    // Text that is no number leaves the stored bound alone, and the field goes back to showing it.
    type(criteria->bpmMinField(), "snel");
    EXPECT_EQ(slot(0).bpmMin, 88);
    EXPECT_EQ(criteria->bpmMinField()->text(), "88");
    // An empty field is a valid entry and removes the bound. The maximum keeps its exact stored
    // value, although the field shows it rounded.
    type(criteria->bpmMinField(), "");
    EXPECT_EQ(storedSlot(0).bpmMin, std::nullopt);
    EXPECT_EQ(storedSlot(0).bpmMax, 1234.4);

    criteria->tempoBox()->setCurrentIndex(1);
    emit criteria->tempoBox()->activated(1);
    EXPECT_EQ(slot(0).tempo, TempoClass::slow);
    EXPECT_FALSE(criteria->bpmMinField()->isVisibleTo(criteria));
    EXPECT_FALSE(criteria->bpmMaxField()->isVisibleTo(criteria));
    EXPECT_EQ(slot(0).bpmMax, 1234.4) << "the stored bounds stay";
}

TEST_F(SlotRows, YearsAreWholeNumbersWithoutSeparators) {
    edit({musicSlot()});
    MusicExtraCriteria* extra = row(0)->extraCriteria();
    EXPECT_EQ(extra->yearFromField()->placeholderText(), "van");
    EXPECT_EQ(extra->yearToField()->placeholderText(), "t/m");
    type(extra->yearFromField(), "1985");
    EXPECT_EQ(storedSlot(0).yearFrom, 1985);
    EXPECT_EQ(extra->yearFromField()->text(), "1985");
    // The point is the Dutch thousands separator, so the entry is read as 1979 and shown again
    // without it, unlike the BPM fields, which do show separators.
    type(extra->yearToField(), "1.979");
    EXPECT_EQ(storedSlot(0).yearTo, 1979);
    EXPECT_EQ(extra->yearToField()->text(), "1979");
    // A year with a fraction is refused and the old value returns, whereas a BPM bound with a
    // fraction is rounded.
    type(extra->yearToField(), "1979,5");
    EXPECT_EQ(slot(0).yearTo, 1979);
    EXPECT_EQ(extra->yearToField()->text(), "1979");
    type(extra->yearFromField(), "");
    EXPECT_EQ(storedSlot(0).yearFrom, std::nullopt);
    EXPECT_EQ(storedSlot(0).yearTo, 1979);
}

TEST_F(SlotRows, TheNotPlayedMenuOffersNineChoicesAndKeepsAnUnlistedValue) {
    ClockSlot odd = musicSlot();
    // Five days is not among the nine regular choices, so this row needs an extra one to show its
    // value.
    odd.notPlayedDays = 5;
    edit({musicSlot(), odd});
    QComboBox* box = row(0)->extraCriteria()->notPlayedBox();
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
    EXPECT_EQ(texts, QStringList({"Laatst gespeeld: elk", "> 1 dag niet gespeeld", "> 2 dagen niet gespeeld",
                                  "> 3 dagen niet gespeeld", "> 7 dagen niet gespeeld", "> 14 dagen niet gespeeld",
                                  "> 30 dagen niet gespeeld", "> 60 dagen niet gespeeld", "> 90 dagen niet gespeeld"}));
    EXPECT_TRUE(box->toolTip().startsWith("Alleen nummers die minstens zo lang niet gespeeld zijn"));
    // The index counts the texts above from 0, so index 5 is the choice of 14 days and index 0
    // clears the limit.
    box->setCurrentIndex(5);
    emit box->activated(5);
    EXPECT_EQ(storedSlot(0).notPlayedDays, 14);
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(storedSlot(0).notPlayedDays, std::nullopt);

    QComboBox* oddBox = row(1)->extraCriteria()->notPlayedBox();
    EXPECT_EQ(oddBox->count(), 10);
    EXPECT_EQ(oddBox->currentText(), "> 5 dagen niet gespeeld");
    row(1)->countUpButton()->click();
    EXPECT_EQ(slot(1).notPlayedDays, 5) << "kept until another choice is made";
    emit oddBox->activated(3);
    EXPECT_EQ(slot(1).notPlayedDays, 3);
    // Once a regular choice has replaced the 5, the extra entry has no more use and disappears.
    EXPECT_EQ(oddBox->count(), 9);
}

TEST_F(SlotRows, TheCategoryPickerListsTheCategoriesAndKeepsAnUnlistedOne) {
    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
        return texts;
    };
    // No list is in the settings yet, so the picker offers the built-in five names. "Tune" is one
    // of them and adds no extra entry.
    edit({categorySlot("Jingle"), categorySlot(""), categorySlot("Tune")});
    EXPECT_EQ(items(row(2)->categoryPicker()), QStringList({"Jingle", "Station-ID", "Tune", "Promo", "Reclame"}));
    EXPECT_EQ(row(2)->categoryPicker()->currentText(), "Tune");

    setCategories({"Promo", "Tune"});
    editor->setLibrary({}); // drawn again: the list is read anew
    // "Jingle" is no longer in the list but still in the slot, so it is added at the end and stays
    // chosen. The empty category of the second slot gets an entry in the same way, at index 2
    // after the two listed names.
    EXPECT_EQ(items(row(0)->categoryPicker()), QStringList({"Promo", "Tune", "Jingle"}));
    EXPECT_EQ(row(0)->categoryPicker()->currentText(), "Jingle");
    EXPECT_EQ(items(row(1)->categoryPicker()), QStringList({"Promo", "Tune", ""}));
    EXPECT_EQ(row(1)->categoryPicker()->currentIndex(), 2);
    EXPECT_EQ(slot(1).category, "");

    // Choosing a listed name replaces the stored category, and the entry kept just for "Jingle"
    // goes away.
    emit row(0)->categoryPicker()->activated(0);
    EXPECT_EQ(storedSlot(0).category, "Promo");
    EXPECT_EQ(items(row(0)->categoryPicker()), QStringList({"Promo", "Tune"}));
}

} // namespace
