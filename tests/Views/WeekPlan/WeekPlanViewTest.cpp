// The week-plan grid: its colours, names, current hour, start moments and the exported
// list as functions, and the view offscreen on real clock and week-plan stores, an
// offline station and the shared library over the test's own track database.
#include "Views/WeekPlan/WeekPlanView.h"

#include "Playout/Stored/PlaylistFile.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Views/Generator/GeneratorViewRig.h"
#include "Views/Generator/ResultList.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/Theme.h"
#include "Views/WeekPlan/WeekPlanGrid.h"
#include "support/FaultMount.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Finds a menu entry by its exact text, or gives a null pointer, which callers must check before
// using it.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* entry : menu->actions())
        if (entry->text() == text) return entry;
    return nullptr;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// MARK: functions

TEST(WeekPlanTexts, ColoursNamesAndTheCurrentHour) {
    // Each hue lies 0.618 further round the colour circle, keeping only the part after the point:
    // 2 × 0.618 = 1.236 gives 0.236, and 3 × 0.618 = 1.854 gives 0.854. Neighbouring clocks thus
    // end up far apart, at equal saturation and brightness.
    const double hues[] = {0, 0.618, 0.236, 0.854};
    for (int i = 0; i < 4; ++i) {
        const QColor colour = WeekPlanGrid::colorAt(i);
        EXPECT_NEAR(colour.hsvHueF(), hues[i], 1e-3) << i;
        EXPECT_NEAR(colour.hsvSaturationF(), 0.55, 1e-3) << i;
        EXPECT_NEAR(colour.valueF(), 0.75, 1e-3) << i;
        EXPECT_EQ(colour.alphaF(), 1.0);
    }
    const QList<ProgramClock> clocks{clockOf({}, "Ochtend"), clockOf({}, "Avond")};
    EXPECT_EQ(WeekPlanGrid::name(clocks, clocks[1].id), "Avond");
    // No clock and an unknown clock are told apart in words: an empty cell has no name, while an
    // id that isn't in the list gives "?". In colour they are alike, as both give an invalid
    // colour.
    EXPECT_EQ(WeekPlanGrid::name(clocks, std::nullopt), "");
    EXPECT_EQ(WeekPlanGrid::name(clocks, QUuid::createUuid()), "?");
    EXPECT_EQ(WeekPlanGrid::color(clocks, clocks[1].id), WeekPlanGrid::colorAt(1));
    EXPECT_FALSE(WeekPlanGrid::color(clocks, QUuid::createUuid()).isValid());
    EXPECT_FALSE(WeekPlanGrid::color(clocks, std::nullopt).isValid());

    // 2027-01-03 is a Sunday, 2027-01-04 a Monday.
    EXPECT_EQ(WeekPlanGrid::currentCell(QDateTime(QDate(2027, 1, 3), QTime(23, 59))), std::pair(6, 23));
    // Days count from Monday as 0, whereas Qt's dayOfWeek() runs from 1 to 7; Sunday 23:59 is
    // therefore (6, 23).
    EXPECT_EQ(WeekPlanGrid::currentCell(QDateTime(QDate(2027, 1, 4), QTime(0, 5))), std::pair(0, 0));
    EXPECT_EQ(WeekPlanGrid::hourLabel(7), "07:00");
    EXPECT_EQ(WeekPlanGrid::dayHelp(0), "Hele maandag vullen");
}

// Qt 6.4 gives an invalid moment in the spring gap and the later of the two in autumn's
// repeated hour; the block starts at the next existing time and at the first.
TEST(WeekPlanTexts, StartMomentsAroundClockChanges) {
    // The expected moments hold only for this time zone, so the test stops at once in another one.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Amsterdam");
    // On this night the clock jumps from 2:00 to 3:00, so hour 2 doesn't exist and the block
    // starts at 3:00 summer time, still on the same date.
    const QDateTime spring = WeekPlanView::startOf(QDate(2026, 3, 29), 2);
    EXPECT_EQ(spring.toOffsetFromUtc(7200).time(), QTime(3, 0));
    EXPECT_EQ(spring.date(), QDate(2026, 3, 29));
    // Hour 2 comes twice on this night. The first one is still summer time, two hours ahead, and
    // so equals 0:00 UTC.
    const QDateTime autumn = WeekPlanView::startOf(QDate(2026, 10, 25), 2);
    EXPECT_EQ(autumn.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 0), Qt::UTC));
    const QDateTime plain = WeekPlanView::startOf(QDate(2027, 1, 2), 7);
    EXPECT_EQ(plain, QDateTime(QDate(2027, 1, 2), QTime(7, 0)));
    // Hour 3 is already winter time and equals 2:00 UTC, two hours after the start of hour 2,
    // because the repeated hour lies between them.
    EXPECT_EQ(WeekPlanView::startOf(QDate(2026, 10, 25), 3).toUTC().time(), QTime(2, 0));
    EXPECT_TRUE(WeekPlanView::suggestedName(plain).endsWith("07u.m3u8"));
    EXPECT_EQ(WeekPlanView::suggestedName(plain), "Playlist 2027-01-02 07u.m3u8");
}

// The format is read line by line, so a line break inside a title or a path would start a line of
// its own. In the text line, each such character becomes one space: "\r\n" gives two, and the
// vertical tab, the form feed and the Unicode separators give one each. A path can't be altered
// without pointing elsewhere, so the entry with a break in its path is left out altogether.
// Lengths are rounded to whole seconds: 215.5 gives 216 and 215.4 gives 215.
TEST(WeekPlanTexts, TheExportedListKeepsEveryEntryOnItsTwoLines) {
    const QList<PlaylistFile::M3UEntry> entries{
        {215.5, "Artist", "Title", "/muziek/a.mp3"},
        {215.4, "Ann", "Song", "/muziek/Café b.flac"},
        {180, "", "Title", "/muziek/c.mp3"},
        {200, "Fake\n/etc/passwd", "Line\r\n#EXTINF:1,x\vy\fz\u0085a\u2028b\u2029c", "/muziek/d.mp3"},
        {100, "Weg", "Pad", "/muziek/e\n/etc/shadow.mp3"},
    };
    const QByteArray bytes = PlaylistFile::encodeM3U8(entries);
    EXPECT_EQ(bytes,
              QString::fromUtf8("#EXTM3U\n"
                                "#EXTINF:216,Artist - Title\n/muziek/a.mp3\n"
                                "#EXTINF:215,Ann - Song\n/muziek/Café b.flac\n"
                                "#EXTINF:180, - Title\n/muziek/c.mp3\n"
                                "#EXTINF:200,Fake /etc/passwd - Line  #EXTINF:1,x y z a b c\n/muziek/d.mp3\n")
                  .toUtf8());
    // No byte order mark may come before the header, so that #EXTM3U forms the very first bytes.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // What the program's own reader finds in it: the four files, nothing injected.
    const auto read = PlaylistFile::readM3U(bytes, QStringLiteral("/"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->files.size(), 4);
    EXPECT_TRUE(read->streams.isEmpty());
}

// MARK: the view

namespace {

// Adds a real week-plan store and the view to the rig. Changes go in through the mouse, the
// pickers and the menus, and are mostly checked against the stored file.
class WeekPlanCase : public GeneratorViewRig {
protected:
    // The rig must stand before the store is made, and TearDown goes the other way: first the
    // view, which refers to the store, then the store, then the rig.
    void SetUp() override {
        GeneratorViewRig::SetUp();
        store = makeWeekPlan();
    }
    void TearDown() override {
        view.reset();
        store.reset();
        GeneratorViewRig::TearDown();
    }
    // Builds the view on whatever clocks and plan are set by then, so a test that needs a starting
    // plan stores it first. The view is shown and its events are handled, because clicks and cell
    // areas need a finished layout.
    WeekPlanView& open() {
        view = std::make_unique<WeekPlanView>(station(), *store, clocks, Library::shared(),
                                              [this](QWidget*, const QString& name) {
                                                  // Replaces the file dialog: it notes the name the
                                                  // view proposes and answers with chosenFile. As long
                                                  // as that is empty, the answer counts as cancelled.
                                                  suggested = name;
                                                  return chosenFile;
                                              });
        view->resize(1300, 800);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // Clicks the middle of the area, well away from the borders with its neighbours.
    void click(const QRect& area) { QTest::mouseClick(view->grid(), Qt::LeftButton, {}, area.center()); }
    // Reads the plan back from the file instead of asking the store, so a change that was only
    // kept in memory would show up as a difference. A file that can't be decoded counts as an
    // empty plan.
    WeekPlan savedPlan() {
        const auto decoded = WeekPlan::decode(QJsonDocument::fromJson(readFile(WeekPlanStore::fileName)));
        return decoded.value_or(WeekPlan{});
    }
    // Walks the menu as a user would: first the source day, then the target in its submenu. It
    // returns void for the ASSERT macros, which leave this helper but not the test that called it.
    void copy(const QString& day, const QString& target) {
        QMenu* days = view->copyMenu()->menu();
        QAction* sub = action(days, day);
        ASSERT_NE(sub, nullptr) << day.toStdString();
        QAction* entry = action(sub->menu(), target);
        ASSERT_NE(entry, nullptr) << target.toStdString();
        entry->trigger();
    }

    std::unique_ptr<WeekPlanStore> store;
    std::unique_ptr<WeekPlanView> view;
    std::optional<QString> chosenFile;
    QString suggested;
};

} // namespace

TEST_F(WeekPlanCase, PaintingFillingAndCopyingAreSaved) {
    clocks.setClocks({clockOf({}, "Ochtend"), clockOf({}, "Avond")});
    const QUuid morning = clocks.clocks()[0].id, evening = clocks.clocks()[1].id;
    WeekPlanView& plan = open();
    EXPECT_EQ(plan.brush(), morning) << "the first clock is the brush";
    // The picker starts with the eraser, so a clock stands one place further than in the list:
    // index 1 is the morning, index 2 the evening.
    EXPECT_EQ(plan.brushPicker()->count(), 3);
    EXPECT_EQ(plan.brushPicker()->itemText(0), "Leegmaken");

    click(plan.grid()->hourRect(7)); // hour 7 on every day
    for (int day = 0; day < 7; ++day) EXPECT_EQ(savedPlan().cells[size_t(day)][7], morning) << day;
    plan.brushPicker()->setCurrentIndex(2);
    click(plan.grid()->cellRect(5, 9)); // Saturday 9:00
    EXPECT_EQ(savedPlan().cells[5][9], evening);
    EXPECT_EQ(plan.grid()->cellHelp(1, 7), QString::fromUtf8("Dinsdag 7:00 – Ochtend"));
    EXPECT_EQ(plan.grid()->cellHelp(1, 8), QString::fromUtf8("Dinsdag 8:00 – geen eigen klok"));
    EXPECT_EQ(plan.grid()->cellText(1, 8), QString::fromUtf8("—"));

    // Saturday has the morning at 7 and the evening at 9, and its whole row replaces those of
    // Monday to Friday. Sunday still has just its morning at 7.
    copy("Zaterdag", "naar alle werkdagen");
    WeekPlan saved = savedPlan();
    for (int day = 0; day < 5; ++day) EXPECT_EQ(saved.cells[size_t(day)], saved.cells[5]) << day;
    EXPECT_EQ(saved.cells[6][9], std::nullopt) << "Sunday stays";
    EXPECT_EQ(saved.cells[5][9], evening);

    // From Wednesday onto every workday: Wednesday itself stays as it was.
    plan.brushPicker()->setCurrentIndex(1);
    // Gives Wednesday a cell at 20:00 that Saturday lacks. After the copy, the workdays have it
    // and Saturday doesn't, which shows that the weekend was left alone.
    click(plan.grid()->cellRect(2, 20));
    const WeekPlan::Row wednesday = savedPlan().cells[2];
    copy("Woensdag", "naar alle werkdagen");
    saved = savedPlan();
    EXPECT_EQ(saved.cells[2], wednesday);
    EXPECT_EQ(saved.cells[4], wednesday);
    EXPECT_NE(saved.cells[5], wednesday);
    // Monday took over Wednesday's row in the previous copy, so Sunday must now equal Wednesday
    // too.
    copy("Maandag", "naar Zondag");
    EXPECT_EQ(savedPlan().cells[6], wednesday);

    // The Tuesday header with the eraser empties the day.
    plan.brushPicker()->setCurrentIndex(0);
    EXPECT_EQ(plan.brush(), std::nullopt);
    click(plan.grid()->dayRect(1));
    const WeekPlan emptied = savedPlan();
    for (const auto& cell : emptied.cells[1]) EXPECT_EQ(cell, std::nullopt);
    // What the store holds in memory and what is in the file must agree after all these steps.
    EXPECT_EQ(store->plan(), savedPlan());
}

TEST_F(WeekPlanCase, DefaultClockDeletedClocksAndTheCurrentHour) {
    clocks.setClocks({clockOf({}, "Ochtend"), clockOf({}, "Weg")});
    WeekPlan start;
    // This clock is deleted further on, while its id stays behind in the cell for Thursday 10:00.
    start.cells[3][10] = clocks.clocks()[1].id;
    start.defaultClock = clocks.clocks()[0].id;
    store->setPlan(start);
    WeekPlanView& plan = open();
    // A cell without a clock of its own falls back to the default clock and says so; without a
    // default it shows a dash.
    EXPECT_EQ(plan.grid()->cellText(0, 0), "standaard");
    EXPECT_EQ(plan.defaultClockPicker()->currentText(), "Ochtend");
    // Removes the second clock while the view is open. The cell isn't emptied but turns into "?",
    // so the user can see that something was planned there. The remaining clock keeps its id,
    // which leaves the default intact.
    clocks.setClocks({clocks.clocks()[0]});
    EXPECT_EQ(plan.grid()->cellText(3, 10), "?");
    EXPECT_TRUE(plan.grid()->cellHelp(3, 10).endsWith(QString::fromUtf8("– ?")));
    plan.defaultClockPicker()->setCurrentIndex(0);
    EXPECT_EQ(savedPlan().defaultClock, std::nullopt);
    EXPECT_EQ(plan.grid()->cellText(0, 0), QString::fromUtf8("—"));

    // The rig's clock stands on Monday 1 June 2026, 12:00: that cell is framed.
    QImage image(plan.grid()->size(), QImage::Format_ARGB32);
    plan.grid()->render(&image);
    const QRect current = plan.grid()->cellRect(0, 12);
    // One pixel inside the left edge, halfway down, lies on the frame. The same spot one day later
    // serves as the comparison, because it has no frame.
    EXPECT_EQ(QColor(image.pixel(current.left() + 1, current.center().y())).red(), Theme::onAir().red());
    const QRect other = plan.grid()->cellRect(1, 12);
    EXPECT_NE(QColor(image.pixel(other.left() + 1, other.center().y())),
              QColor(image.pixel(current.left() + 1, current.center().y())));

    // No clocks at all: the brush only empties.
    clocks.setClocks({});
    // What remains in each picker is its first entry, the one that stands for no clock.
    EXPECT_EQ(plan.brushPicker()->count(), 1);
    EXPECT_EQ(plan.defaultClockPicker()->count(), 1);
    EXPECT_EQ(plan.defaultClockPicker()->itemText(0), "Geen (uur overslaan)");
}

// The lead time can be changed only while automatic filling is on. Both settings are stored at
// once, and one step up takes the lead from 30 to 35 minutes.
TEST_F(WeekPlanCase, TheTopUpSettings) {
    WeekPlanView& plan = open();
    EXPECT_EQ(plan.leadStepper()->text(), "Minstens 30 minuten vooruit");
    EXPECT_FALSE(plan.leadStepper()->isEnabled());
    plan.autoFillBox()->click();
    EXPECT_TRUE(savedPlan().autoFill);
    EXPECT_TRUE(plan.leadStepper()->isEnabled());
    plan.leadStepper()->stepUp();
    EXPECT_EQ(savedPlan().leadMinutes, 35);
    EXPECT_EQ(plan.leadStepper()->text(), "Minstens 35 minuten vooruit");
}

// The rig's clock stands at 12:00; the one song of the library is also still to play.
TEST_F(WeekPlanCase, ScheduledTracksOnlyNearThePlaylistsEnd) {
    addSongs(1);
    clocks.setClocks({clockOf({musicSlot()}, "Pop")});
    WeekPlan plan;
    // With a default clock, every hour has something to generate, whichever day and hour the test
    // picks.
    plan.defaultClock = clocks.clocks()[0].id;
    store->setPlan(plan);
    const LibraryTrack song = Library::shared().tracks().first();
    PlaylistItem planned(QUrl::fromLocalFile(song.path()), song.title(), song.artist(), 200);
    // The only song in the library is also the one already planned, so its presence in the
    // playlist can decide the outcome.
    station().setPlaylist({planned});
    WeekPlanView& view = open();
    EXPECT_EQ(view.hoursStepper()->text(), "3 uur");
    view.hoursStepper()->setValue(1);

    view.dayPicker()->setDate(QDate(2026, 6, 2));
    // The index of the hour picker is the hour itself. From Monday 12:00 to Tuesday 7:00 is 19
    // hours, too far from the planned song for it to count, so the song comes out without a note.
    view.hourPicker()->setCurrentIndex(7); // 19 hours from now
    view.generateButton()->click();
    ASSERT_TRUE(view.result());
    ASSERT_FALSE(view.result()->entries.isEmpty());
    EXPECT_EQ(view.result()->entries[0].note, std::nullopt) << "generated without what is planned";
    EXPECT_EQ(view.generateButton()->text(), "Opnieuw");
    EXPECT_TRUE(view.useMenu()->isEnabled());
    EXPECT_EQ(
        view.findChildren<QLabel*>("hourTitle").value(0)->text().section(QString::fromUtf8(" · "), 1, 1),
        "vanaf 07:00");

    view.dayPicker()->setDate(QDate(2026, 6, 1));
    view.hourPicker()->setCurrentIndex(14); // two hours from now: the song is planned
    view.generate();
    ASSERT_TRUE(view.result());
    // Depending on the generator, a song that sits too close to its planned play is either left
    // out or chosen with a note; both show that the playlist was taken into account.
    const bool heldBack = view.result()->entries.isEmpty() || view.result()->entries[0].note.has_value();
    EXPECT_TRUE(heldBack) << "the planned song counts for the separations";

    // 8:00 lies four hours back. The distance becomes 0 rather than a negative number, so the
    // planned song counts here as well.
    view.hourPicker()->setCurrentIndex(8); // in the past: offset 0, still near the end
    view.generate();
    ASSERT_TRUE(view.result());
    EXPECT_TRUE(view.result()->entries.isEmpty() || view.result()->entries[0].note.has_value());
}

TEST_F(WeekPlanCase, TheBlockGoesIntoThePlaylistOrAFile) {
    addSongs(8);
    clocks.setClocks({clockOf({musicSlot(2)}, "Pop")});
    WeekPlan plan;
    plan.defaultClock = clocks.clocks()[0].id;
    store->setPlan(plan);
    WeekPlanView& view = open();
    view.hoursStepper()->setValue(1);
    view.hourPicker()->setCurrentIndex(7);
    view.dayPicker()->setDate(QDate(2026, 6, 2));
    view.generate();
    ASSERT_TRUE(view.result());
    // A copy, because apply() clears the view's result while the block is still needed for
    // comparison at the end.
    const GeneratorResult block = *view.result();
    ASSERT_FALSE(block.entries.isEmpty());

    // Cancelled: nothing changes.
    view.saveM3U();
    EXPECT_EQ(suggested, "Playlist 2026-06-02 07u.m3u8");
    EXPECT_TRUE(view.result());
    EXPECT_EQ(view.message(), std::nullopt);

    const QString folder = FreshStationCase::folder() + QStringLiteral("/lijsten");
    QDir().mkpath(folder);
    chosenFile = folder + QStringLiteral("/ochtend.m3u8");
    view.saveM3U();
    EXPECT_EQ(view.message(), "Bewaard: ochtend.m3u8");
    ASSERT_TRUE(view.result()) << "the block stays after a save";
    QList<PlaylistFile::M3UEntry> expected;
    for (const GeneratedEntry& entry : block.entries)
        expected.append(
            {entry.track.duration(), entry.track.artist(), entry.track.title(), entry.track.path()});
    // The file must hold exactly the bytes the encoder gives for the block, in the same order.
    EXPECT_EQ(readAll(*chosenFile).toUtf8(), PlaylistFile::encodeM3U8(expected));
    EXPECT_TRUE(readAll(*chosenFile).contains("#EXTINF:200,Artiest "));

    // The two disk failures can be tried only where such mounts are possible; elsewhere the test
    // goes on with the playlist.
    if (FaultMount::available()) {
        const QString locked = folder + QStringLiteral("/dicht");
        QDir().mkpath(locked);
        {
            // Its own scope ends this mount before the second one is made.
            FaultMount mount;
            ASSERT_TRUE(mount.readOnly(locked));
            chosenFile = locked + QStringLiteral("/blok.m3u8");
            view.saveM3U();
            EXPECT_TRUE(view.message()->startsWith("Bewaren mislukt: ")) << view.message()->toStdString();
            EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        const QString small = folder + QStringLiteral("/vol");
        QDir().mkpath(small);
        FaultMount mount;
        ASSERT_TRUE(mount.smallDisk(small, 64));
        // Uses up the space first, so that writing the list itself must fail. Hidden files are
        // listed too, as a temporary file left behind might start with a dot.
        const QString filler = fillDisk(small);
        chosenFile = small + QStringLiteral("/blok.m3u8");
        view.saveM3U();
        EXPECT_TRUE(view.message()->startsWith("Bewaren mislukt: ")) << view.message()->toStdString();
        EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"})
            << "no partial file";
        EXPECT_TRUE(view.result());
    }

    // Applying uses up the block: the result is gone, the button offers a first generation again
    // and the menu is disabled. A save, by contrast, leaves the block in place.
    view.apply();
    EXPECT_EQ(view.message(), QStringLiteral("%1 items in de playlist gezet").arg(block.entries.size()));
    EXPECT_FALSE(view.result());
    EXPECT_EQ(view.generateButton()->text(), "Genereer");
    EXPECT_FALSE(view.useMenu()->isEnabled());
    // The playlist may fill up only after apply() has returned, so the test waits for the full
    // number before comparing the order of the titles.
    ASSERT_TRUE(rig->settleUntil([&] { return station().playlist().size() == block.entries.size(); }));
    QStringList titles;
    for (const GeneratedEntry& entry : block.entries) titles << entry.track.title();
    EXPECT_EQ(playlistTitles(), titles);
}
