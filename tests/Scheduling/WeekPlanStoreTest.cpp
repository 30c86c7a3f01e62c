#include "Scheduling/WeekPlanStore.h"
#include "Core/AppLog.h"
#include "Playout/StationTestRig.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/SchedulingTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using namespace vorn::test;

namespace {

// Tuesday 2 June 2026 in Amsterdam.
QDateTime tuesday(int h, int m, int s = 0) { return QDateTime(QDate(2026, 6, 2), QTime(h, m, s)); }

// The log lines since `mark` (the id of the last line before), that pass the test.
template <typename Test> int linesSince(const QUuid& mark, Test test) {
    const auto& lines = AppLog::shared().lines();
    int count = 0;
    for (auto line = lines.rbegin(); line != lines.rend() && line->id != mark; ++line)
        count += test(line->text);
    return count;
}

class WeekPlanBlocks : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        if (!AppLog::shared().lines().isEmpty()) mark = AppLog::shared().lines().back().id;
        clearStationSettings();
        Settings::remove(GeneratorSettings::artistSepKey);
        Settings::remove(GeneratorSettings::titleSepKey);
        clocks = std::make_unique<ClockStore>();
        clocks->setClocks({clockOf({musicSlot()}, "Pop")});
        WeekPlanStore::Options options;
        options.clocks = clocks.get();
        options.station = rig.station.get();
        options.library = [this] { return library; };
        options.timers = [this](int ms, std::function<void()> tick) {
            interval = ms;
            check = std::move(tick);
            return std::make_unique<QObject>();
        };
        options.random = PlaylistGenerator::RandomSource(7);
        store = std::make_unique<WeekPlanStore>(options);
        rig.clock.set(tuesday(14, 40));
    }
    void TearDown() override {
        store.reset();
        SchedulingFolder::TearDown();
    }

    // Songs of 200 s by the library's account, each a short real file the station reads.
    void songs(int count) {
        for (int i = 0; i < count; ++i) {
            SongSpec spec{QStringLiteral("Lied %1").arg(i)};
            LibraryTrack song = track(spec);
            song.setPath(rig.file(QStringLiteral("lied-%1").arg(i), 0.2));
            library.append(song);
        }
    }
    void planWithDefaultClock(bool autoFill = true) {
        WeekPlan plan;
        plan.defaultClock = clocks->clocks().first().id;
        plan.autoFill = autoFill;
        store->setPlan(plan);
    }
    // What the playlist holds before the check: an item the plan counts as 300 s.
    void playlistOf300Seconds() {
        PlaylistItem item = rig.item(QStringLiteral("voor"), 0.2);
        item.duration = 300;
        rig.station->setPlaylist({item});
    }

    int logCount(const QString& text) const {
        return linesSince(mark, [&](const QString& line) { return line == text; });
    }
    int topUps() const {
        return linesSince(mark, [](const QString& line) { return line.startsWith("Weekplanning"); });
    }

    QUuid mark;
    StationRig rig;
    std::unique_ptr<ClockStore> clocks;
    QList<LibraryTrack> library;
    std::unique_ptr<WeekPlanStore> store;
    int interval = 0;
    std::function<void()> check;
};

} // namespace

TEST_F(WeekPlanBlocks, HourByHourFromEachHoursClock) {
    songs(60);
    WeekPlan plan;
    plan.cells[1][14] = clocks->clocks().first().id;
    ProgramClock other = clockOf({musicSlot(2), categorySlot()}, "Avond");
    clocks->setClocks({clocks->clocks().first(), other});
    plan.cells[1][15] = other.id;
    store->setPlan(plan);
    // 14:50 for an hour: the first call starts 3000 s into its hour.
    const auto result = store->generate(tuesday(14, 50), 1, library, GeneratorSettings(), {}, 120);
    ASSERT_FALSE(result.entries.isEmpty());
    double first = 0;
    int firstCount = 0;
    for (const auto& entry : result.entries)
        if (entry.hour == 0) {
            first += entry.track.duration();
            ++firstCount;
            EXPECT_EQ(entry.slot, "Pop: alle genres");
        }
    EXPECT_EQ(first, 600) << "three 200 s songs fill the 600 s";
    ASSERT_GT(result.entries.size(), firstCount);
    const auto& second = result.entries[firstCount];
    EXPECT_EQ(second.hour, 1);
    EXPECT_EQ(second.start, first) << "the second hour starts where the first block ends";
    EXPECT_EQ(second.slot, "Avond: alle genres");
    EXPECT_TRUE(
        result.warnings.contains("Geen nummers in rubriek “Jingle”. Ken die rubriek in de bibliotheek toe."));
    EXPECT_GE(result.duration(), 3600 - 30);
    EXPECT_TRUE(
        store->generate(tuesday(14, 50), 30.0 / 3600, library, GeneratorSettings(), {}, 0).entries.isEmpty());
    EXPECT_TRUE(store->generate(tuesday(14, 50), 0, library, GeneratorSettings(), {}, 0).warnings.isEmpty());
}

TEST_F(WeekPlanBlocks, EachHourWithoutAClockIsWarnedOnce) {
    songs(3);
    WeekPlan plan;
    plan.cells[1][15] = QUuid::createUuid(); // a deleted clock
    store->setPlan(plan);
    const auto two = store->generate(tuesday(14, 30), 1.5, library, GeneratorSettings(), {}, 0);
    EXPECT_TRUE(two.entries.isEmpty());
    EXPECT_EQ(two.warnings, (QStringList{"Dinsdag 14:00 heeft geen klok – overgeslagen.",
                                         "Dinsdag 15:00 heeft geen klok – overgeslagen."}));
    // More than a week, within the 400 passes: each day and hour once.
    const auto week = store->generate(tuesday(0, 0), 24 * 9, library, GeneratorSettings(), {}, 0);
    EXPECT_EQ(week.warnings.size(), 7 * 24);
    EXPECT_EQ(week.warnings.first(), "Dinsdag 0:00 heeft geen klok – overgeslagen.");
}

TEST_F(WeekPlanBlocks, TopUpAppendsOneBlockPerShortage) {
    songs(60);
    planWithDefaultClock();
    playlistOf300Seconds();
    rig.station->setAutoMode(true);
    store->start();
    ASSERT_EQ(interval, 20000);
    ASSERT_TRUE(check);
    // The playlist ends at 14:45:00: to 16:00, 1.25 h less 30 s, filled by 1000 s in the
    // 14:00 hour and 3600 s in the next.
    check();
    const QString line = "Weekplanning: 23 items aangevuld vanaf 14:45:00";
    EXPECT_EQ(logCount(line), 1);
    EXPECT_TRUE(store->busy());
    // The station is still making the items twenty seconds later: no second block.
    rig.clock.advance(20);
    check();
    EXPECT_EQ(logCount(line), 1);
    EXPECT_EQ(lastLogContaining("Weekplanning")->text, line);
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
    EXPECT_EQ(rig.station->playlist().size(), 24);
    for (int i = 1; i < 24; ++i) EXPECT_TRUE(rig.station->playlist()[i].url.path().contains("/lied-"));
}

TEST_F(WeekPlanBlocks, ATopUpOfAnEmptyPlaylistStartsPlaying) {
    songs(20);
    planWithDefaultClock();
    rig.station->setAutoMode(true);
    store->start();
    check();
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
    ASSERT_FALSE(rig.station->playlist().isEmpty());
    EXPECT_TRUE(rig.renderUntil([&] { return rig.firstSound(rig.outA) >= 0; }, 1.0)) << "dead air on a full playlist";
}

TEST_F(WeekPlanBlocks, TopUpFromHalfPastAsksForHalfAnHour) {
    songs(60);
    planWithDefaultClock();
    playlistOf300Seconds();
    rig.station->setAutoMode(true);
    rig.clock.set(tuesday(14, 25));
    store->start();
    check();
    // 14:30 to 15:00 less 30 s: 1800 s of 200 s songs, stopping once 1770 s are filled.
    EXPECT_EQ(logCount("Weekplanning: 9 items aangevuld vanaf 14:30:00"), 1);
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
}

TEST_F(WeekPlanBlocks, NothingToTopUpSaysWhy) {
    songs(5);
    WeekPlan plan;
    plan.autoFill = true;
    store->setPlan(plan);
    playlistOf300Seconds();
    rig.station->setAutoMode(true);
    store->start();
    check();
    EXPECT_EQ(lastLogContaining("Weekplanning")->text,
              "Weekplanning: niets om aan te vullen (Dinsdag 14:00 heeft geen klok – overgeslagen.)");
    EXPECT_EQ(lastLogContaining("Weekplanning")->kind, AppLog::Kind::warning);
    EXPECT_FALSE(store->busy());
}

// An hour that places no music, whatever the reason, gets one pass of its jingle rule
// and no more, however often the top-up asks for it.
TEST_F(WeekPlanBlocks, AnHourWithoutMusicGetsOnePassAndSaysSoOnce) {
    const struct {
        ProgramClock clock;
        const char* warning;
    } cases[] = {
        {clockOf({categorySlot(), musicSlot(1, {"Bestaat niet"})}, "Leeg"), "Geen nummer gevonden voor: "},
        {clockOf({categorySlot()}, "Jingles"), "Klok “Jingles” heeft geen muziekregel: één ronde per uur."},
    };
    songs(20);
    for (int i = 0; i < 3; ++i) {
        LibraryTrack sting = jingle(QStringLiteral("Tune %1").arg(i), "Jingle", 8);
        sting.setPath(rig.file(QStringLiteral("tune-%1").arg(i), 0.2));
        library.append(sting);
    }
    rig.station->setAutoMode(true);
    store->start();
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock.name.toStdString());
        // A day of its own for each clock, so no hour is known from the case before.
        const auto at = [&](int h, int m, int s) { return tuesday(h, m, s).addDays(day); };
        ++day;
        rig.station->setPlaylist({});
        clocks->setClocks({c.clock});
        planWithDefaultClock();
        rig.clock.set(at(12, 42, 8));
        // By hand, three hours (into the 15:00 hour): one pass in each wall-clock hour.
        const auto byHand = store->generate(at(12, 42, 8), 3, library, GeneratorSettings(), {}, 0);
        EXPECT_EQ(byHand.entries.size(), 4);
        ASSERT_EQ(byHand.warnings.size(), 1);
        const QString noMusic = byHand.warnings.first();
        EXPECT_TRUE(noMusic.startsWith(c.warning)) << noMusic.toStdString();

        // 75 minutes of checks every 20 s on an empty playlist: the hours 12, 13 and 14
        // (topped up at 12:42 and from 13:40 on, with less than 20 minutes left) each
        // give their one jingle.
        const int before = logCount(noMusic);
        for (int n = 0; n < 225; ++n) {
            check();
            ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
            rig.clock.advance(20);
        }
        int jingles = 0;
        for (const PlaylistItem& item : rig.station->playlist())
            jingles += item.url.path().contains("/tune-");
        EXPECT_EQ(jingles, 3);
        EXPECT_EQ(rig.station->playlist().size(), 3) << "no music to add";
        EXPECT_EQ(logCount("Weekplanning: 2 items aangevuld vanaf 12:42:08"), day);
        // The generator's warning once for each hour it ran for, as a warning line.
        EXPECT_EQ(logCount(noMusic) - before, 3);
        EXPECT_EQ(lastLogContaining(noMusic)->kind, AppLog::Kind::warning);
        // The hours 12 and 13 ran out of anything to add: said once each, with the reason.
        EXPECT_EQ(logCount("Weekplanning: niets om aan te vullen (" + noMusic + ")"), 2);
    }
}

TEST_F(WeekPlanBlocks, AnHourWithoutMusicBringsTheNextHourInEarly) {
    songs(30);
    LibraryTrack sting = jingle("Tune", "Jingle", 8);
    sting.setPath(rig.file("tune", 0.2));
    library.append(sting);
    const ProgramClock pop = clocks->clocks().first();
    const ProgramClock empty = clockOf({categorySlot(), musicSlot(1, {"Bestaat niet"})}, "Leeg");
    clocks->setClocks({pop, empty});
    WeekPlan plan;
    plan.autoFill = true;
    plan.cells[1][14] = empty.id;
    plan.cells[1][15] = pop.id;
    store->setPlan(plan);
    rig.station->setAutoMode(true);
    rig.clock.set(tuesday(14, 10));
    store->start();
    check();
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
    // The 14:00 hour's one jingle, then the music of 15:00 at once: no 50 minutes of silence.
    int songsAdded = 0, jingles = 0;
    for (const PlaylistItem& item : rig.station->playlist()) {
        songsAdded += item.url.path().contains("/lied-");
        jingles += item.url.path().contains("/tune");
    }
    EXPECT_EQ(jingles, 1);
    EXPECT_GE(songsAdded, 17) << "about an hour of 200 s songs";
    ASSERT_TRUE(lastLogContaining("aangevuld vanaf"));
    EXPECT_TRUE(lastLogContaining("aangevuld vanaf")->text.endsWith("vanaf 14:10:00"));
}

TEST_F(WeekPlanBlocks, AnHourWithoutAClockIsSaidOnceAnHour) {
    songs(5);
    WeekPlan plan;
    plan.autoFill = true;
    store->setPlan(plan);
    rig.station->setAutoMode(true);
    rig.clock.set(tuesday(14, 0, 10));
    store->start();
    // Every 20 s for 90 minutes: the hours 14 and 15, once each.
    for (int n = 0; n < 270; ++n) {
        check();
        rig.clock.advance(20);
    }
    EXPECT_EQ(logCount("Weekplanning: niets om aan te vullen (Dinsdag 14:00 heeft geen klok – overgeslagen.)"), 1);
    EXPECT_EQ(logCount("Weekplanning: niets om aan te vullen (Dinsdag 15:00 heeft geen klok – overgeslagen.)"), 1);
    EXPECT_EQ(topUps(), 2);
}

TEST_F(WeekPlanBlocks, NoTopUpWithoutItsConditions) {
    songs(20);
    planWithDefaultClock(false);
    playlistOf300Seconds();
    rig.station->setAutoMode(true);
    store->start();
    check(); // top-up off
    planWithDefaultClock(true);
    rig.station->setAutoMode(false);
    check(); // live mode
    rig.station->setAutoMode(true);
    WeekPlan plan = store->plan();
    plan.leadMinutes = 5;
    store->setPlan(plan);
    check(); // the 300 s planned last the lead time
    plan.leadMinutes = 30;
    store->setPlan(plan);
    const QList<LibraryTrack> kept = library;
    library.clear();
    check(); // an empty library
    EXPECT_EQ(topUps(), 0);
    EXPECT_EQ(rig.station->playlist().size(), 1);
    library = kept;
    check();
    EXPECT_EQ(topUps(), 1);
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
}

TEST_F(WeekPlanBlocks, SeparationsFromTheSettings) {
    // Separations that are no numbers count as 60 min and 24 h: with three songs by one
    // artist, the second song of a block needs the artist rule relaxed.
    for (int i = 0; i < 3; ++i) {
        SongSpec spec{QStringLiteral("Zelfde %1").arg(i), "Eén Artiest"};
        LibraryTrack song = track(spec);
        song.setPath(rig.file(QStringLiteral("zelfde-%1").arg(i), 0.2));
        library.append(song);
    }
    Settings::setText(GeneratorSettings::artistSepKey, "veel");
    Settings::setText(GeneratorSettings::titleSepKey, "");
    planWithDefaultClock();
    playlistOf300Seconds();
    rig.station->setAutoMode(true);
    store->start();
    check();
    EXPECT_EQ(logCount("Weekplanning: 3 items aangevuld vanaf 14:45:00"), 1);
    ASSERT_TRUE(rig.settleUntil([&] { return !store->busy(); }));
    Settings::setNumber(GeneratorSettings::artistSepKey, 0);
    const auto relaxed =
        store->generate(tuesday(15, 0), 1, library, GeneratorSettings{1, 60, 24, true, 0}, {}, 0);
    ASSERT_EQ(relaxed.entries.size(), 3);
    EXPECT_EQ(relaxed.entries[1].note, "artiestscheiding losgelaten");
}
