/*
 * Runs one top-up of the week plan against a station that plays in real time on a JACK server. An
 * eight-second item is loaded and started first, then the plan store gets a clock, a library and a
 * hand-driven timer. A single check must append its block behind the playing item without
 * disturbing it.
 */
#include "Audio/Engine/CompletionThread.h"
#include "Core/AppLog.h"
#include "Core/TimeFormat.h"
#include "Playout/StationTestRig.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/WeekPlanStore.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using namespace vorn::test;

namespace {

class WeekPlanOnJack : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        // A fatal failure here keeps the test body from running without a server.
        ASSERT_TRUE(JackServer::shared().running());
        clearStationSettings();
    }
};

} // namespace

// The top-up on a station whose buses play on the server in real time: what plays is
// counted by its live position, and the block follows it at the end of the playlist.
TEST_F(WeekPlanOnJack, TopUpFollowsWhatPlays) {
    Station::Options stationOptions;
    stationOptions.rereadTags = [] {};
    stationOptions.safeStartAsked = [] { return false; };
    Station station(stationOptions);
    const QString folder = TestEnvironment::home() + QStringLiteral("/jack-files");
    QDir().mkpath(folder);
    const auto wav = [&](const QString& name, double seconds) {
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
        writeConstantWav(path, 48000, std::llround(seconds * 48000), 0.1f, 0.1f);
        return path;
    };
    PlaylistItem playing(QUrl::fromLocalFile(wav("speelt", 8)), QStringLiteral("Speelt"), QStringLiteral("A"),
                         8);
    station.setPlaylist({playing});
    // Loading runs on in the background, so the player must be ready before it is started.
    ASSERT_TRUE(settleUntil([&] {
        return station.playerA().state() == DeckPlayer::State::ready && !station.playerA().isLoading();
    }, 10000));
    station.start(station.playerA(), false, 0);
    ASSERT_EQ(station.playerA().state(), DeckPlayer::State::playing);
    const double before = station.plannedTracks(true).end;
    ASSERT_TRUE(settleUntil([&] { return station.plannedTracks(true).end < before - 0.3; }, 3000))
        << "the live position moves on";

    QList<LibraryTrack> library;
    for (int i = 0; i < 40; ++i) {
        SongSpec spec{QStringLiteral("Lied %1").arg(i)};
        LibraryTrack song = track(spec);
        // The files last only 0.2 s, which keeps writing and reading forty of them quick.
        song.setPath(wav(QStringLiteral("lied-%1").arg(i), 0.2));
        library.append(song);
    }
    ClockStore clocks;
    clocks.setClocks({clockOf({musicSlot()}, "Pop")});
    std::function<void()> check;
    WeekPlanStore::Options options;
    options.clocks = &clocks;
    options.station = &station;
    options.library = [&] { return library; };
    // Captures the store's tick instead of running a timer, so the test decides when a check
    // happens.
    options.timers = [&](int, std::function<void()> tick) {
        check = std::move(tick);
        return std::make_unique<QObject>();
    };
    // Declared after the clocks and the station it points to, so it is destroyed before them.
    WeekPlanStore store(options);
    WeekPlan plan;
    plan.defaultClock = clocks.clocks().first().id;
    plan.autoFill = true;
    store.setPlan(plan);
    station.setAutoMode(true);
    store.start();
    check();
    const auto line = lastLogContaining("Weekplanning:");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text.contains(" items aangevuld vanaf ")) << line->text.toStdString();
    // The second word of the line is the count: "Weekplanning: 23 items" gives 23.
    const int entries = line->text.section(QLatin1Char(' '), 1, 1).toInt();
    ASSERT_GT(entries, 0);
    // The log line comes before the station has made the items, so the playlist is counted only
    // once the store is no longer busy.
    ASSERT_TRUE(settleUntil([&] { return !store.busy(); }, 10000));
    // The playing item stays in the list, hence the extra one.
    ASSERT_EQ(station.playlist().size(), 1 + entries);
    EXPECT_EQ(station.playlist().first().id, playing.id);
    EXPECT_EQ(station.playerA().state(), DeckPlayer::State::playing);
    station.stopAndEject(station.playerA());
}
