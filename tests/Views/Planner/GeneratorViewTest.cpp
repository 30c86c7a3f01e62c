// The generator window: its texts as functions of a result and the library, the options
// as stored settings, and the window offscreen on an offline station with the shared
// library over the test's own track database and a seeded generator.
#include "Views/Planner/GeneratorView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/WeekPlanStore.h"
#include "Views/Clocks/ClockEditor.h"
#include "Views/Clocks/ClockListView.h"
#include "Views/Generator/DecimalField.h"
#include "Views/Generator/GeneratorOptions.h"
#include "Views/Generator/GeneratorPreferences.h"
#include "Views/Generator/GeneratorViewRig.h"
#include "Views/Planner/LibraryHealth.h"
#include "Views/Generator/ResultList.h"
#include "Views/Generator/ResultRow.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/CutOffParts.h"
#include "Views/Windows/AuxPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using namespace vorn::test;
using Status = PlaylistItem::Status;

namespace {

// Only track, hour and start are filled. The hour counts from 0 and start is in seconds from the
// beginning of the block; note and isCategory keep their defaults until a test sets them.
GeneratedEntry entry(const LibraryTrack& track, int hour, double start) {
    GeneratedEntry made;
    made.track = track;
    made.hour = hour;
    made.start = start;
    return made;
}

// The search goes through the whole tree under root and takes hidden labels along, so an empty
// list means that no such label was made, not merely that it is out of sight. The expected lists
// depend on the order in which the labels were added.
QStringList texts(const QWidget& root, const QString& name) {
    QStringList found;
    for (const QLabel* label : root.findChildren<QLabel*>(name)) found << label->text();
    return found;
}

// Gives null when no label under root carries that object name, so a test may only use the result
// directly where the name must exist.
QLabel* label(const QWidget& root, const QString& name) { return root.findChild<QLabel*>(name); }

// Types into a field the way a presenter does: select all, type, Return.
void type(QLineEdit* field, const QString& text) {
    // Selecting everything first makes the typed text replace the old value instead of joining it,
    // and Return is what makes the field commit.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// MARK: texts

TEST(GeneratorTexts, RowsHeadersAndSummary) {
    // The language is shared by the whole process and the texts expected below are Dutch, so it is
    // set before any of them is built.
    AppLanguage::shared().set(QStringLiteral("nl"));
    // The tempo is rounded to a whole number with halves going away from zero: 127.5 gives 128,
    // 127.49 gives 127 and -0.5 gives -1. NaN, infinity and an absent tempo drop that part, and an
    // empty part leaves no separator behind.
    const struct {
        const char* genre;
        const char* year;
        std::optional<double> bpm;
        const char* details;
    } rows[] = {
        {"Pop", "", 127.5, "Pop · 128 BPM"},
        {"", "", 127.49, "127 BPM"},
        {"", "", -0.5, "-1 BPM"},
        {"Soul", "1972", std::nullopt, "Soul · 1972"},
        {"Pop", "", std::numeric_limits<double>::quiet_NaN(), "Pop"},
        {"Pop", "", std::numeric_limits<double>::infinity(), "Pop"},
        {"", "", std::nullopt, ""},
    };
    for (const auto& row : rows) {
        // Genre and year are overwritten in every row because a bare SongSpec already has them:
        // the untouched specs further down show up as "Pop · 1985".
        SongSpec spec{"Lied"};
        spec.genre = row.genre;
        spec.year = row.year;
        spec.bpm = row.bpm;
        EXPECT_EQ(ResultRow::details(track(spec)), QString::fromUtf8(row.details)) << row.details;
    }
    SongSpec noArtist{"Alleen"};
    LibraryTrack alone = track(noArtist);
    // Without an artist the line is the title alone, with no dash in front of it.
    alone.setArtist({});
    EXPECT_EQ(ResultRow::trackLine(alone), "Alleen");
    SongSpec named{"Lied", "Ann"};
    EXPECT_EQ(ResultRow::trackLine(track(named)), QString::fromUtf8("Ann – Lied"));

    // Entries in hours 0 and 2 only, from 14:05: headers count hours from 1 and start at
    // each hour's first entry; the sum is of the tracks' lengths.
    GeneratorResult result;
    // The lengths are chosen so that the hours differ clearly: hour 0 holds 1800 + 1752 = 3552 s,
    // which is 59:12, hour 1 has no entries and hour 2 holds 200 s, which is 3:20.
    SongSpec a{"A"}, b{"B"}, c{"C"};
    a.duration = 1800;
    b.duration = 1752;
    c.duration = 200;
    result.entries = {entry(track(a), 0, 0), entry(track(b), 0, 1800), entry(track(c), 2, 3600)};
    const QDateTime start(QDate(2026, 6, 1), QTime(14, 5));
    // An hour without entries is skipped rather than listed as empty, so the numbers in the
    // headers can jump from 1 to 3.
    EXPECT_EQ(ResultList::hours(result), (QList<int>{0, 2}));
    EXPECT_EQ(ResultList::hourTitle(result, start, 0), QString::fromUtf8("Uur 1 · vanaf 14:05 · 59:12"));
    // The entry starts 3600 s into the block, so 14:05 becomes 15:05, and hour 2 is shown as "Uur
    // 3".
    EXPECT_EQ(ResultList::hourTitle(result, start, 2), QString::fromUtf8("Uur 3 · vanaf 15:05 · 3:20"));
    // The expected total is the point where the last entry ends, 3600 + 200 = 3800 s or 1:03:20.
    // The three lengths alone add up to 3752 s, which would read 1:02:32, so the gap before the
    // last entry counts here.
    EXPECT_EQ(ResultList::summary(result), QString::fromUtf8("3 items · 1:03:20"));
    EXPECT_EQ(ResultList::summary(GeneratorResult{}), QString::fromUtf8("0 items · 0:00"));

    // The list: warnings first, then the summary, one header per hour, a row per entry; a
    // category entry shows its category, a relaxed one its note.
    result.warnings = {QStringLiteral("Niets gevonden voor rustig")};
    result.entries[1].note = QStringLiteral("titelscheiding losgelaten");
    // Marking the entry as a category makes its row show "Jingle" where the other rows show genre
    // and year. The track needs its category set as well, since that is where the text comes from.
    result.entries[2].isCategory = true;
    result.entries[2].track.setCategory(QStringLiteral("Jingle"));
    // The list is built from the result as it stands now, so the warning, the note and the
    // category have to be filled in before this.
    ResultList list(result, start);
    EXPECT_EQ(texts(list, "warningText"), QStringList{"Niets gevonden voor rustig"});
    EXPECT_EQ(texts(list, "hourTitle").size(), 2);
    EXPECT_EQ(texts(list, "time"), (QStringList{"14:05", "14:35", "15:05"}));
    EXPECT_EQ(texts(list, "details"),
              (QStringList{QString::fromUtf8("Pop · 1985"), QString::fromUtf8("Pop · 1985"), "Jingle"}));
    // One label for three rows: a row without a note gets no note label at all, because a hidden
    // or empty one would be found too.
    EXPECT_EQ(texts(list, "note"), QStringList{"titelscheiding losgelaten"});
    EXPECT_EQ(list.findChildren<QLabel*>("categorySymbol").size(), 1);
    EXPECT_EQ(texts(list, "length"), (QStringList{"30:00", "29:12", "3:20"}));
}

TEST(GeneratorTexts, LibraryCounts) {
    // A bare spec has no tempo, so "Zonder" is the one track that should turn up as unmeasured.
    // The missing file has none either, but it falls out before the tempo is looked at.
    SongSpec plain{"Zonder"}, measured{"Met"}, gone{"Weg"};
    measured.bpm = 120;
    gone.missing = true;
    const QList<LibraryTrack> tracks{track(plain), track(measured), track(gone), jingle("Tune")};
    const LibraryHealth::Counts counts = LibraryHealth::counts(tracks);
    EXPECT_EQ(counts.music, 2) << "a missing file and a jingle are no music tracks";
    ASSERT_EQ(counts.withoutBPM.size(), 1);
    EXPECT_EQ(counts.withoutBPM[0].title(), "Zonder");
    LibraryHealth::Counts many;
    many.music = 1200;
    // The tracks are default-made and empty; the line needs only how many there are. The 1200 also
    // shows that thousands get no group separator.
    many.withoutBPM = QList<LibraryTrack>(35);
    EXPECT_EQ(LibraryHealth::countLine(many), QString::fromUtf8("1200 muzieknummers · 35 zonder BPM"));
    // Categories with a count of zero are dropped and the others keep the order they were given
    // in. If nothing is left, as in the next check, the line is empty.
    EXPECT_EQ(LibraryHealth::categoryLine({{"Jingle", 24}, {"Reclame", 0}, {"Promo", 6}}),
              QString::fromUtf8("Jingle: 24 · Promo: 6"));
    EXPECT_EQ(LibraryHealth::categoryLine({{"Jingle", 0}}), "");
}

TEST(GeneratorTexts, DecimalsInTheLocale) {
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    const QLocale c = QLocale::c();
    EXPECT_EQ(DecimalField::format(60, dutch), "60");
    EXPECT_EQ(DecimalField::format(1.5, dutch), "1,5");
    EXPECT_EQ(DecimalField::format(1.5, c), "1.5");
    // No group separator: a Dutch "100.000" would put a point in a field where the comma marks the
    // decimals.
    EXPECT_EQ(DecimalField::format(100000, dutch), "100000");
    EXPECT_EQ(DecimalField::format(-2.25, dutch), "-2,25");
    EXPECT_EQ(DecimalField::parse("1,5", dutch), 1.5);
    EXPECT_EQ(DecimalField::parse(" 90 ", dutch), 90);
    EXPECT_EQ(DecimalField::parse("-3", dutch), -3);
    EXPECT_EQ(DecimalField::parse("1.5", c), 1.5);
    // Parsing takes the whole text or nothing. "1,5x" has a rest that is no number, 1e999 is too
    // large for a double, and "nan" and "inf" must not get through as values even though number
    // parsers often know them.
    for (const char* bad : {"abc", "nan", "inf", "-inf", "", "1,5x", "1e999"})
        EXPECT_EQ(DecimalField::parse(bad, dutch), std::nullopt) << bad;
}

// MARK: options

using GeneratorOptionsCase = GeneratorSettingsCase;

TEST_F(GeneratorOptionsCase, FreshInstallTypedNumbersAndBadText) {
    Settings::setText(GeneratorSettings::titleSepKey, QStringLiteral("veel")); // not a number: the default
    GeneratorOptions options;
    options.show();
    options.activateWindow();
    // The later check on leaving a field depends on real focus changes, and those reach the fields
    // only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    EXPECT_EQ(options.hoursStepper()->text(), "1 uur");
    EXPECT_EQ(options.artistSepField()->text(), "60");
    // The stored "veel" is no number, so the field falls back to 24 instead of showing 0 or the
    // bad text.
    EXPECT_EQ(options.titleSepField()->text(), "24");
    EXPECT_EQ(options.slowBelowField()->text(), "95");
    EXPECT_EQ(options.upFromField()->text(), "120");
    EXPECT_TRUE(options.fillHourBox()->isChecked());
    EXPECT_FALSE(options.replaceBox()->isChecked());

    // Each step is stored at once; there is no separate confirmation to wait for.
    options.hoursStepper()->stepUp();
    EXPECT_EQ(options.hoursStepper()->text(), "2 uur");
    EXPECT_EQ(Settings::integer(GeneratorPreferences::hoursKey), 2);
    // Values outside the range are held to its nearest end, so 30 becomes 24 and 0 becomes 1.
    options.hoursStepper()->setValue(30);
    EXPECT_EQ(options.hoursStepper()->value(), 24);
    options.hoursStepper()->setValue(0);
    EXPECT_EQ(options.hoursStepper()->value(), 1);

    // The comma is how the field reads and writes the number in Dutch; the setting itself holds
    // the plain number 1.5.
    type(options.titleSepField(), "1,5");
    EXPECT_EQ(Settings::number(GeneratorSettings::titleSepKey), 1.5);
    EXPECT_EQ(options.titleSepField()->text(), "1,5");
    type(options.artistSepField(), "90");
    EXPECT_EQ(Settings::number(GeneratorSettings::artistSepKey), 90);
    // Refused text changes nothing in the settings, and the field goes back to the stored 90, so
    // what is shown and what is stored cannot drift apart.
    for (const char* bad : {"abc", "nan", "inf"}) {
        type(options.artistSepField(), bad);
        EXPECT_EQ(Settings::number(GeneratorSettings::artistSepKey), 90) << bad;
        EXPECT_EQ(options.artistSepField()->text(), "90") << bad;
    }
    // Leaving the field commits too.
    options.artistSepField()->setFocus();
    options.artistSepField()->selectAll();
    QTest::keyClicks(options.artistSepField(), "-5");
    // Moving the focus to another field stands in for Return here. The -5 is stored as typed: the
    // field checks that it is a number, not that it is positive.
    options.titleSepField()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Settings::number(GeneratorSettings::artistSepKey), -5);

    // Each click turns a box away from its starting state, checked for filling and unchecked for
    // replacing, so the stored flags must come out as false and true.
    options.fillHourBox()->click();
    options.replaceBox()->click();
    EXPECT_EQ(Settings::flag(GeneratorPreferences::fillHourKey), false);
    EXPECT_EQ(Settings::flag(GeneratorPreferences::replaceKey), true);
}

TEST_F(GeneratorOptionsCase, TheTempoThresholdReachesTheNextMatchCount) {
    SongSpec song{"Kalm"};
    // At 97 the song lies just above the default slow limit of 95 and below the 100 typed later,
    // so the same song goes from no match to one match.
    song.bpm = 97;
    ClockSlot slow = musicSlot();
    slow.tempo = TempoClass::slow;
    EXPECT_EQ(PlaylistGenerator::matchCount(slow, {track(song)}), 0);
    GeneratorOptions options;
    options.show();
    type(options.slowBelowField(), "100");
    EXPECT_EQ(Settings::number(Tempo::slowBelowKey), 100);
    // Neither the slot nor the song has changed. The count differs because the limit is looked up
    // in the settings again at each call.
    EXPECT_EQ(PlaylistGenerator::matchCount(slow, {track(song)}), 1);
}

// MARK: the window

namespace {

class GeneratorWindow : public GeneratorViewRig {
protected:
    // The order matters: the view was built on the week plan, the station and the clocks, so it
    // goes first, then the plan, and the rig that owns the rest comes last.
    void TearDown() override {
        view.reset();
        weekPlan.reset();
        GeneratorViewRig::TearDown();
    }

    // The fixed seed makes the picks the same on every run. The week plan is made only once, so a
    // test can prepare one beforehand or open a second window on the same plan. That second window
    // is built before the assignment destroys the old one, so a test that wants just one at a time
    // resets view first.
    GeneratorView& open() {
        GeneratorView::Options options;
        options.random = PlaylistGenerator::RandomSource(7);
        if (!weekPlan) weekPlan = makeWeekPlan();
        view = std::make_unique<GeneratorView>(*rig->station, clocks, *weekPlan, Library::shared(), options);
        view->resize(1400, 820);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // A: a playing item with 100 s left; B: a loaded 200 s item; then two pending 180 s.
    void playlistWithTimeLeft() {
        // The item lasts 60 s at half speed. After the seek to 10 there are 50 s of audio left,
        // which take 100 s to play.
        PlaylistItem playing = rig->item(QStringLiteral("speelt"), 60);
        playing.speed = 0.5;
        PlaylistItem loaded = rig->item(QStringLiteral("klaar"), 1);
        // The file itself is only a second long. The duration is overwritten because the time left
        // in the playlist is worked out from that field, as with the two pending items below.
        loaded.duration = 200;
        PlaylistItem first = rig->item(QStringLiteral("wacht1"), 1);
        PlaylistItem second = rig->item(QStringLiteral("wacht2"), 1);
        first.duration = second.duration = 180;
        station().setPlaylist({playing, loaded, first, second});
        // Loading runs on its own time, so both players have to report ready before the seek and
        // the start can count on their items. The assertions need a function that returns void,
        // and a failure leaves only this helper, not the test that called it.
        ASSERT_TRUE(rig->ready(station().playerA()));
        ASSERT_TRUE(rig->ready(station().playerB()));
        station().playerA().seek(10);
        station().start(station().playerA(), false, 0);
        ASSERT_EQ(station().playerA().state(), DeckPlayer::State::playing);
    }

    // Declared before the view so that, even without TearDown, the view is destroyed first:
    // members go in reverse order of declaration.
    std::unique_ptr<WeekPlanStore> weekPlan;
    std::unique_ptr<GeneratorView> view;
};

} // namespace

TEST_F(GeneratorWindow, NoClocksAndTheFirstOfThree) {
    clocks.setClocks({});
    GeneratorView& window = open();
    EXPECT_EQ(window.modePicker()->chosen(), 0);
    EXPECT_EQ(window.clockIndex(), std::nullopt);
    EXPECT_EQ(window.editorPane()->currentWidget()->objectName(), "noClock");
    EXPECT_EQ(label(window, "noClock")->text(), "Maak links een klok aan.");
    EXPECT_FALSE(window.generateButton()->isEnabled());
    EXPECT_EQ(window.generateButton()->text(), "Genereer");
    EXPECT_EQ(window.applyButton()->text(), "Zet in playlist");
    EXPECT_FALSE(window.applyButton()->isEnabled());
    // Called directly, past the disabled button, to show that generating itself also does nothing
    // without a clock.
    window.generate();
    EXPECT_FALSE(window.result());

    // Three clocks, none chosen: the first is worked on; the appear action chooses it.
    addSongs(3);
    clocks.setClocks({clockOf({categorySlot("Jingle")}, "Eerste"), clockOf({musicSlot()}, "Tweede"),
                      clockOf({musicSlot()}, "Derde")});
    view.reset();
    // Only 0 and 1 stand for a mode, so a stored 2 has to fall back to the clocks instead of
    // leaving the stack on no page.
    Settings::setInteger(GeneratorPreferences::modeKey, 2); // no mode of its own: the clocks
    // With filling off a clock is run through once, so the number of entries can be read straight
    // from the counts in its slots.
    Settings::setFlag(GeneratorPreferences::fillHourKey, false);
    GeneratorView& three = open();
    EXPECT_EQ(three.modes()->currentIndex(), 0);
    EXPECT_EQ(three.clockIndex(), 0);
    // Opening the window really chooses the first clock, so the list and the editor point at the
    // same one, and not just clockIndex().
    EXPECT_EQ(three.selectedID(), clocks.clocks()[0].id);
    EXPECT_EQ(three.clockList()->list()->currentIndex().row(), 0);
    EXPECT_EQ(three.clockEditor()->nameField()->text(), "Eerste");
    ASSERT_TRUE(three.generateButton()->isEnabled());
    three.generateButton()->click();
    ASSERT_TRUE(three.result());
    EXPECT_TRUE(three.result()->entries.isEmpty()) << "the first clock wants a jingle, and there is none";
    EXPECT_FALSE(three.result()->warnings.isEmpty());
    // The label follows from there being a result, even one without entries, while the apply
    // button also wants something to put in.
    EXPECT_EQ(three.generateButton()->text(), "Opnieuw");
    EXPECT_FALSE(three.applyButton()->isEnabled()) << "a preview without entries";
    EXPECT_FALSE(texts(three, "warningText").isEmpty());
    // The hints and a result exclude each other: the hints come back only once the result is gone.
    EXPECT_EQ(three.findChildren<QWidget*>("hints").size(), 0);

    three.clockList()->list()->setCurrentIndex(three.clockList()->model()->index(1, 0));
    EXPECT_EQ(three.selectedID(), clocks.clocks()[1].id);
    three.generate();
    EXPECT_EQ(three.result()->entries.size(), 1);
    // A chosen clock that is deleted leaves nothing to work on.
    clocks.setClocks({clocks.clocks()[0]});
    // Falling back to the first clock happens only when none has been chosen. Here a chosen one
    // disappeared, and the window does not quietly move on to the clock that is left.
    EXPECT_EQ(three.clockIndex(), std::nullopt);
    EXPECT_FALSE(three.generateButton()->isEnabled());
    EXPECT_EQ(three.editorPane()->currentWidget()->objectName(), "noClock");
}

TEST_F(GeneratorWindow, TheBlockStartsWhereThePlaylistEndsAndGoesIn) {
    // Twenty songs for fourteen places, so the generator does not have to reach for the files
    // already in the playlist.
    addSongs(20);
    clocks.setClocks({clockOf({musicSlot(14)}, "Pop")});
    Settings::setFlag(GeneratorPreferences::fillHourKey, false);
    playlistWithTimeLeft();
    GeneratorView& window = open();
    const QDateTime pressed = Clock::now();
    window.generateButton()->click();
    ASSERT_TRUE(window.result());
    ASSERT_EQ(window.result()->entries.size(), 14);
    // The start is compared to the second with the time read just before the click. The header
    // agrees: 12:00 plus 660 s is 12:11.
    EXPECT_EQ(window.resultStart(), pressed.addSecs(660)) << "100 s on A, 200 s on B, two pending of 180 s";
    EXPECT_EQ(texts(window, "hourTitle").value(0).section(QString::fromUtf8(" · "), 1, 1), "vanaf 12:11");
    // Fourteen songs of 200 s make 2800 s, or 46:40.
    EXPECT_EQ(texts(window, "summary"), QStringList{QString::fromUtf8("14 items · 46:40")});
    for (const GeneratedEntry& made : window.result()->entries)
        EXPECT_FALSE(made.track.path().contains("wacht")) << "the playlist's files are not picked again";

    // Putting the block in uses up the preview: the result is cleared, the button goes back to its
    // first label, the hints return and the message tells what happened.
    window.applyButton()->click();
    EXPECT_EQ(window.message(), "14 items in de playlist gezet");
    EXPECT_EQ(label(window, "message")->text(), "14 items in de playlist gezet");
    EXPECT_FALSE(window.result());
    EXPECT_EQ(window.generateButton()->text(), "Genereer");
    EXPECT_EQ(window.findChildren<QWidget*>("hints").size(), 1);
    EXPECT_FALSE(window.applyButton()->isEnabled());
    // The new items arrive in the playlist after the click has returned, so the test waits for 4 +
    // 14 = 18 before it looks at the order.
    ASSERT_TRUE(rig->settleUntil([&] { return station().playlist().size() == 18; }));
    EXPECT_EQ(playlistTitles().mid(0, 4), (QStringList{"speelt", "klaar", "wacht1", "wacht2"}));

    window.generate();
    EXPECT_EQ(window.message(), std::nullopt);
    // The label stays in the window and is only hidden, which is why it can still be found by
    // name.
    EXPECT_TRUE(label(window, "message")->isHidden());
}

TEST_F(GeneratorWindow, ReplacingStartsAfterWhatIsLoadedAndTakesThePendingOut) {
    addSongs(6);
    clocks.setClocks({clockOf({musicSlot(3)}, "Pop")});
    Settings::setFlag(GeneratorPreferences::fillHourKey, false);
    playlistWithTimeLeft();
    GeneratorView& window = open();
    window.options()->replaceBox()->click();
    // The apply button takes over the changed setting a little later, not within the click itself,
    // hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.applyButton()->text() == "Vervang in playlist"; }, 2000));
    const QDateTime pressed = Clock::now();
    window.generate();
    // The pending items will be taken out, so only the 100 s on A and the 200 s on B count: 300 s,
    // five minutes after 12:00.
    EXPECT_EQ(window.resultStart(), pressed.addSecs(300));
    EXPECT_EQ(texts(window, "hourTitle").value(0).section(QString::fromUtf8(" · "), 1, 1), "vanaf 12:05");
    QStringList block;
    // The titles are noted now because applying clears the result.
    for (const GeneratedEntry& made : window.result()->entries) block << made.track.title();
    window.applyButton()->click();
    EXPECT_EQ(window.message(), "3 items in de playlist gezet");
    EXPECT_EQ(playlistTitles(), (QStringList{"speelt", "klaar"})) << "the pending items go at once";
    // Taking out is immediate but putting in is not: first two items are left, then the three new
    // ones follow, in the order of the preview.
    ASSERT_TRUE(rig->settleUntil([&] { return station().playlist().size() == 5; }));
    EXPECT_EQ(playlistTitles(), QStringList({"speelt", "klaar"}) + block);
}

TEST_F(GeneratorWindow, SwitchingToTheWeekPlanKeepsTheClockModeAndReloadsOnReturn) {
    addSongs(4);
    clocks.setClocks({clockOf({musicSlot()}, "Een"), clockOf({musicSlot(2)}, "Twee")});
    Settings::setFlag(GeneratorPreferences::fillHourKey, false);
    GeneratorView& window = open();
    window.clockList()->list()->setCurrentIndex(window.clockList()->model()->index(1, 0));
    window.generate();
    ASSERT_EQ(window.result()->entries.size(), 2);
    // The spy starts after the songs were added and the preview was made, so that reading the
    // library at those moments is less likely to be taken for the reload on return.
    QSignalSpy reloaded(&Library::shared(), &Library::filesChecked);
    window.modePicker()->segment(1)->click();
    EXPECT_EQ(window.modes()->currentWidget(), window.weekPlan());
    EXPECT_TRUE(window.weekPlan()->isVisible());
    EXPECT_EQ(Settings::integer(GeneratorPreferences::modeKey), 1);
    window.modePicker()->segment(0)->click();
    EXPECT_EQ(window.modes()->currentIndex(), 0);
    EXPECT_EQ(Settings::integer(GeneratorPreferences::modeKey), 0);
    // The choice and the preview belong to the window and not to the page shown, so both survive
    // going to the week plan and back.
    EXPECT_EQ(window.selectedID(), clocks.clocks()[1].id);
    ASSERT_TRUE(window.result());
    EXPECT_EQ(window.result()->entries.size(), 2);
    EXPECT_EQ(texts(window, "hourTitle").size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloaded.count() >= 1; }, 10000)) << "the library is read again";
}

TEST_F(GeneratorWindow, LibraryHealthFollowsTheLibrary) {
    addSongs(3);
    const QString jinglePath = rig->file("jingle", 0.2);
    PlaylistItem jingleItem(QUrl::fromLocalFile(jinglePath), "Jingle", "", 5);
    TrackDatabase::shared().registerItem(jingleItem);
    TrackDatabase::shared().setCategory({jinglePath}, QStringLiteral("Jingle"));
    // The path is kept because it identifies the track across reloads; the list itself is replaced
    // by new copies.
    const QString first = Library::shared().tracks().first().path();
    TrackDatabase::shared().setTagBPM(first, 120);
    // What is written to the database shows in the library only after a reload. The first wait is
    // for the fourth track, the second for the tempo on the chosen one, since the number of tracks
    // says nothing about the tempo.
    reloadUntil([] { return Library::shared().tracks().size() == 4; });
    reloadUntil([&] {
        for (const LibraryTrack& t : Library::shared().tracks())
            if (t.path() == first) return t.bpm().has_value();
        return false;
    });
    clocks.setClocks({});
    GeneratorView& window = open();
    LibraryHealth* health = window.findChild<LibraryHealth*>();
    ASSERT_NE(health, nullptr);
    // Three songs, one with a tempo, leave two to measure; the jingle stays out of both numbers.
    // The counts arrive after the window has opened, so the label is polled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return label(*health, "counts")->text() == QString::fromUtf8("3 muzieknummers · 2 zonder BPM");
        },
        5000))
        << label(*health, "counts")->text().toStdString();
    EXPECT_EQ(label(*health, "categories")->text(), "Jingle: 1") << "categories without tracks are left out";
    EXPECT_TRUE(health->measureButton()->isEnabled());
    EXPECT_TRUE(health->findChild<QWidget*>("progressRow")->isHidden());

    // The status text, not the progress, marks a job as running: while it is set the button is off
    // and the progress row shows, and clearing it alone gives the button back.
    Library::shared().setImportStatus(QStringLiteral("Importeren… 3 van 9"));
    Library::shared().setImportProgress(0.33);
    QApplication::processEvents();
    EXPECT_FALSE(health->measureButton()->isEnabled());
    EXPECT_FALSE(health->findChild<QWidget*>("progressRow")->isHidden());
    EXPECT_EQ(label(*health, "status")->text(), QString::fromUtf8("Importeren… 3 van 9"));
    Library::shared().setImportStatus(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(health->measureButton()->isEnabled());

    // The button measures the two without a tempo as the library's job.
    health->measureButton()->click();
    // Checked before any events are handled, so the job must claim the status within the click.
    // That keeps a second click from starting another one.
    EXPECT_EQ(Library::shared().importStatus(), QString::fromUtf8("Tempo meten…"));
    QApplication::processEvents();
    EXPECT_FALSE(health->measureButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return Library::shared().importStatus().value_or("").startsWith("Tempo gemeten"); }, 30000));
    // Only the total of two is fixed. How many of them got a tempo depends on the audio, so the
    // start of the text is left open.
    EXPECT_TRUE(Library::shared().importStatus()->endsWith(" van 2 nummers"))
        << Library::shared().importStatus()->toStdString();
    // The library is shared by all tests in the process, so a status left behind would block the
    // button in the next one.
    Library::shared().setImportStatus(std::nullopt);
}

// MARK: sizes

// The window at its least size and at a large one, in both languages, with the longest
// names, a preview with warnings and the lines after putting it in, in either mode, cuts
// no text off and hides nothing behind a sideways scroll bar.
TEST_F(GeneratorWindow, AtItsLeastSizeNothingIsCutOff) {
    addSongs(2);
    PlaylistItem song = rig->item(longName, 0.2, longName);
    song.duration = 200;
    TrackDatabase::shared().registerItem(song);
    reloadUntil([] { return Library::shared().tracks().size() == 3; });
    // Several genres, a custom tempo and a days limit together give the slot the longest
    // description, and the category and clock names use longName for the same reason.
    ClockSlot genres = musicSlot(2, {"Nederpop", "Singer-songwriter", "Rock"});
    genres.tempo = TempoClass::custom;
    genres.notPlayedDays = 14;
    clocks.setClocks({clockOf({genres, categorySlot(longName), musicSlot(3)}, longName),
                      clockOf({musicSlot()}, longName + "2")});
    weekPlan = makeWeekPlan();
    WeekPlan plan = weekPlan->plan();
    // The plan uses both clocks, one as the default and one in a single cell, so the week page has
    // to fit both long names.
    plan.defaultClock = clocks.clocks()[0].id;
    plan.cells[0][0] = clocks.clocks()[1].id;
    weekPlan->setPlan(plan);
    for (const char* language : {"nl", "en"}) {
        AppLanguage::shared().set(language);
        GeneratorView::Options options;
        options.random = PlaylistGenerator::RandomSource(7);
        AuxPanel panel([&](const AuxClose&) { return new GeneratorView(*rig->station, clocks, *weekPlan,
                                                                       Library::shared(), options); },
                       {}, std::nullopt);
        // The least size is set on the panel around the view, so the whole window is measured and
        // not the view alone.
        panel.setLeastSize({1150, 600});
        auto* window = panel.findChild<GeneratorView*>();
        panel.show();
        window->generate();
        window->weekPlan()->generate();
        // The preview has to come first: applying clears it, and the second round is about the
        // lines that take its place.
        for (const char* state : {"preview", "applied"}) {
            if (state == std::string("applied")) {
                // The longer label of the apply button, and the lines after putting it in.
                window->options()->replaceBox()->click();
                window->apply();
                window->weekPlan()->apply();
            }
            for (const int mode : {0, 1}) {
                window->modePicker()->segment(mode)->click();
                // Asking for 0 by 0 leaves the panel at the smallest size it allows. The name of
                // the picture uses the size it really got, so a layout that forces the window
                // wider shows up there.
                for (const QSize size : {QSize(0, 0), QSize(1920, 1200)}) {
                    ASSERT_TRUE(sizeSettled(panel, size));
                    const QString shot = QStringLiteral("generator-%1-%2-%3-%4x%5")
                                             .arg(language, state).arg(mode).arg(panel.width()).arg(panel.height());
                    shoot(panel, shot);
                    EXPECT_EQ(cutOffParts(panel), QStringList()) << shot.toStdString();
                }
            }
        }
    }
    // Later tests in the same process expect Dutch texts, and the loop ended in English.
    AppLanguage::shared().set("nl");
}
