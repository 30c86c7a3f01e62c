/*
 * Checks the plan a Station gives of what is still to play, with offsets and an end in seconds
 * from now, and the completion callback of insert. The plan runs from the item on air through the
 * loaded deck to the pending items and adds up real playing time, so speed and cue points count.
 * The insert case has to wait for its callbacks, which come later than the call.
 */
#include "Playout/Station/Station.h"

#include "Playout/StationTestRig.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

struct StationPlanned : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }
};

QList<double> offsets(const Station::PlannedTracks& planned) {
    QList<double> list;
    for (const auto& track : planned.tracks) list << track.offset;
    return list;
}

} // namespace

TEST_F(StationPlanned, WhatIsStillToPlayAndWhenItEnds) {
    StationRig rig;
    Station& s = *rig.station;
    PlaylistItem playing = rig.item(QStringLiteral("speelt"), 60);
    // At half speed a second of file takes two, so the 50 s left after the seek to 10 last 100 s.
    playing.speed = 0.5;
    PlaylistItem loaded = rig.item(QStringLiteral("klaar"), 1);
    loaded.duration = 200; // what the plan reads, not the file
    PlaylistItem first = rig.item(QStringLiteral("wacht1"), 1, QStringLiteral("Eerste"));
    PlaylistItem second = rig.item(QStringLiteral("wacht2"), 1);
    first.duration = second.duration = 180;
    PlaylistItem played = rig.item(QStringLiteral("gespeeld"), 1);
    played.status = Status::played;
    PlaylistItem failed = rig.item(QStringLiteral("fout"), 1);
    failed.status = Status::error;
    // The played and the failed item must not appear in the plan, which leaves four tracks out of
    // six items.
    s.setPlaylist({played, playing, failed, loaded, first, second}); // A: playing, B: loaded
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.playerA().seek(10);
    s.start(s.playerA(), false, 0);
    ASSERT_EQ(s.playerA().state(), DeckPlayer::State::playing);

    // (60 − 10) ÷ 0.5 left on A, then B's 200 s, then the two pending 180 s.
    const auto all = s.plannedTracks(true);
    ASSERT_EQ(all.tracks.size(), 4);
    EXPECT_NEAR(all.tracks[1].offset, 100, 1e-6);
    EXPECT_EQ(offsets(all).mid(2), (QList<double>{300, 480}));
    EXPECT_EQ(all.tracks[0].offset, 0);
    EXPECT_NEAR(all.end, 660, 1e-6);
    EXPECT_EQ(all.tracks[2].path, first.url.toLocalFile());
    EXPECT_EQ(all.tracks[2].artist, "Eerste");
    EXPECT_EQ(all.tracks[2].title, "wacht1");

    // Without the pending items the plan ends after B: 100 + 200 = 300.
    const auto loadedOnly = s.plannedTracks(false);
    EXPECT_EQ(loadedOnly.tracks.size(), 2);
    EXPECT_NEAR(loadedOnly.end, 300, 1e-6);
    rig.clock.advance(5); // 2.5 s of file at half speed
    EXPECT_NEAR(s.plannedTracks(false).end, 295, 1e-6);
}

TEST_F(StationPlanned, APlayingItemNoDeckHoldsCountsWhole) {
    StationRig rig;
    PlaylistItem playing = rig.item(QStringLiteral("los"), 1);
    // A playing status set by hand puts the item on no deck, so there is no position to read. It
    // counts from cue-in to end: 150 − 20 = 130.
    playing.status = Status::playing;
    playing.duration = 150;
    playing.cueIn = 20;
    rig.station->setPlaylist({playing});
    const auto planned = rig.station->plannedTracks(true);
    ASSERT_EQ(planned.tracks.size(), 1);
    EXPECT_EQ(planned.tracks[0].offset, 0);
    EXPECT_NEAR(planned.end, 130, 1e-6);
    EXPECT_EQ(StationRig().station->plannedTracks(true).end, 0) << "an empty playlist";
}

TEST_F(StationPlanned, InsertTellsOnceHowManyItemsItPlaced) {
    StationRig rig;
    Station& s = *rig.station;
    QList<int> counts;
    const auto count = [&](int n) { counts << n; };
    const QUrl one = QUrl::fromLocalFile(rig.file(QStringLiteral("een"), 0.5));
    const QUrl two = QUrl::fromLocalFile(rig.file(QStringLiteral("twee"), 0.5));
    // Nothing is written at this path, so of the three addresses it is the one that gives no item.
    const QUrl gone = QUrl::fromLocalFile(test::TestEnvironment::home() + QStringLiteral("/weg.wav"));
    s.insert({one, gone, two}, std::nullopt, count);
    ASSERT_TRUE(rig.settleUntil([&] { return counts.size() == 1; }));
    EXPECT_EQ(counts, QList<int>{2});
    EXPECT_EQ(s.playlist().size(), 2);
    // No audio file at all: the list stays as it was, and the completion still comes.
    s.insert({QUrl::fromLocalFile(test::TestEnvironment::home() + QStringLiteral("/tekst.txt"))}, 0, count);
    s.insert({gone}, 0, count);
    ASSERT_TRUE(rig.settleUntil([&] { return counts.size() == 3; }));
    EXPECT_EQ(counts, (QList<int>{2, 0, 0}));
    EXPECT_EQ(s.playlist().size(), 2);
    // The condition cannot hold, so this waits out its limit and gives an unwanted second callback
    // time to arrive.
    rig.settleUntil([] { return false; }, 50);
    EXPECT_EQ(counts.size(), 3) << "once each";
}
