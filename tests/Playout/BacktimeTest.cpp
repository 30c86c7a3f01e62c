/*
 * Checks the projected start times of the playlist, its end and its offset to the top of the hour.
 * The first tests feed hand-made items and player snapshots to Backtime::compute at a fixed
 * moment: the players give a lead, the items that still have to play add their time to the
 * transition one after another, and the last one adds its tail. The station tests then do the same
 * with real decks and with BacktimeStore, which turns the projection into texts on a one-second
 * timer and has to agree with it.
 */
#include "Playout/Backtime.h"

#include "Core/Clock.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using vorn::test::StationRig;
using State = DeckPlayer::State;

namespace {

const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0));

// The path need not exist, as the projection works from the fields of the item. The items in a
// list carry different ids, by which the tests look up their starts.
PlaylistItem song(double duration, std::optional<double> startNext = std::nullopt,
                  PlaylistItem::Status status = PlaylistItem::Status::pending) {
    PlaylistItem item(QUrl::fromLocalFile(QStringLiteral("/muziek/lied.wav")), QStringLiteral("Lied"),
                      QStringLiteral("Artiest"), duration);
    item.startNext = startNext;
    item.status = status;
    return item;
}

// Counts in milliseconds, because secsTo would drop the fraction that some expectations depend on.
double secondsFrom(const QDateTime& now, const QDateTime& moment) { return double(now.msecsTo(moment)) / 1000.0; }

TEST(Backtime, NothingPlayingNothingPending) {
    const Backtime b = Backtime::compute({}, {{}, {}}, noon);
    EXPECT_TRUE(b.starts.isEmpty());
    EXPECT_EQ(b.end, noon);
    EXPECT_EQ(b.hour, noon.addSecs(3600));
    EXPECT_FALSE(b.hourOffset);
}

TEST(Backtime, PendingItemsFollowEachOtherAndSkipTheRest) {
    using S = PlaylistItem::Status;
    // Loaded counts just like pending; played, playing and error are passed over. The starts are
    // 0, then 60 after the first song, then 60 + 120 = 180.
    const QList<PlaylistItem> list{song(60),          song(99, {}, S::played), song(120, {}, S::loaded),
                                   song(50, {}, S::playing), song(70, {}, S::error), song(40, 30.0)};
    const Backtime b = Backtime::compute(list, {}, noon);
    ASSERT_EQ(b.starts.size(), 3);
    EXPECT_EQ(b.starts.value(list[0].id), noon);
    EXPECT_EQ(b.starts.value(list[2].id), noon.addSecs(60));
    EXPECT_EQ(b.starts.value(list[5].id), noon.addSecs(180));
    // C = [60, 180, 210]; the last item's 10 s after its start-next marker still sound.
    EXPECT_EQ(b.end, noon.addSecs(220));
    EXPECT_FALSE(b.hourOffset) << "the playlist ends long before the hour";
}

TEST(Backtime, TheTermsOfAnItem) {
    // toTransition is the time from the cue-in until the next item may start, tail the time that
    // still sounds after that. Both are in real seconds, so already divided by the speed.
    struct Case {
        const char* what;
        double duration, cueIn;
        std::optional<double> cueOut, startNext, speed;
        double toTransition, tail;
    };
    // Speed is held between 0.5 and 2, and the start-next marker between cue-in and end. With
    // cue-in 4, marker 44, end 60 and speed 2 the terms are (44 - 4) / 2 = 20 and (60 - 44) / 2 =
    // 8. A marker at 5 before a cue-in at 10 counts as 10, which leaves 0 and a tail of 50.
    const std::vector<Case> cases{
        {"plain", 60, 0, {}, {}, {}, 60, 0},
        {"speed 3 counts 2", 60, 0, {}, {}, 3.0, 30, 0},
        {"speed 0.25 counts 0.5", 60, 0, {}, {}, 0.25, 120, 0},
        {"start-next before the cue-in", 60, 10, {}, 5.0, {}, 0, 50},
        {"start-next past the end", 60, 0, 50.0, 55.0, {}, 50, 0},
        {"cue-out past the duration", 60, 0, 70.0, {}, {}, 60, 0},
        {"start-next inside, speed 2", 60, 4, {}, 44.0, 2.0, 20, 8},
    };
    for (const Case& c : cases) {
        PlaylistItem item = song(c.duration, c.startNext);
        item.cueIn = c.cueIn;
        item.cueOut = c.cueOut;
        item.speed = c.speed;
        EXPECT_DOUBLE_EQ(Backtime::timeToTransition(item), c.toTransition) << c.what;
        EXPECT_DOUBLE_EQ(Backtime::tail(item), c.tail) << c.what;
    }
}

TEST(Backtime, TheLeadOfThePlayers) {
    struct Case {
        const char* what;
        std::vector<Backtime::Player> players;
        double firstStart;
    };
    PlaylistItem fast = song(100, 90.0);
    fast.speed = 2;
    // A player before its marker counts up to it: 90 - 80 = 10, or 5 at speed 2. Past its marker
    // it counts to its end. So A at 95 has 5 left against 25 - 1 = 24 for B, and the lead is 24;
    // in the last case 100 - 60 = 40 beats 30 - 2 = 28.
    const std::vector<Case> cases{
        {"A 10 s before its transition", {{State::playing, false, song(100, 90.0), 80}, {}}, 10},
        {"the same at speed 2", {{State::playing, false, fast, 80}, {}}, 5},
        {"paused counts as if resumed now", {{State::paused, false, song(100, 90.0), 60}, {}}, 30},
        {"PFL, ready and empty add nothing",
         {{State::playing, true, song(100), 10}, {State::ready, false, song(100), 0}}, 0},
        {"A fading past its point, B just started: the later, not the sum",
         {{State::playing, false, song(100, 90.0), 95}, {State::playing, false, song(30, 25.0), 1}}, 24},
        {"A fading with more left than B", {{State::playing, false, song(100, 50.0), 60}, {State::playing, false, song(30), 2}}, 40},
    };
    for (const Case& c : cases) {
        const PlaylistItem next = song(60);
        const Backtime b = Backtime::compute({next}, c.players, noon);
        EXPECT_DOUBLE_EQ(secondsFrom(noon, b.starts.value(next.id)), c.firstStart) << c.what;
    }
}

TEST(Backtime, OnlyAPlayingAndNothingPending) {
    const Backtime b = Backtime::compute({}, {{State::playing, false, song(200, 180.0), 100}, {}}, noon);
    EXPECT_TRUE(b.starts.isEmpty());
    EXPECT_EQ(b.end, noon.addSecs(80)) << "A's last 20 s are not counted";
    // C = [80]; the hour is an hour away and the playlist ends long before it.
    EXPECT_FALSE(b.hourOffset);
    const QDateTime late(QDate(2026, 6, 1), QTime(12, 59));
    // The same 80 s, now from 12:59, end at 13:00:20, so the transition lies 20 s after the hour.
    const Backtime near = Backtime::compute({}, {{State::playing, false, song(200, 180.0), 100}, {}}, late);
    ASSERT_TRUE(near.hourOffset);
    EXPECT_DOUBLE_EQ(*near.hourOffset, 20);
}

TEST(Backtime, TheOffsetToTheTopOfTheHour) {
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 50)); // the hour in 600 s
    struct Case {
        const char* what;
        std::vector<double> lengths;
        std::optional<double> offset;
    };
    // The offset belongs to the transition nearest to the hour at 600 s, negative when it comes
    // earlier. Lengths 400, 205 and 300 give transitions at 400, 605 and 905, so 5. A list that
    // ends 60 s before the hour still gets an offset, one that ends 70 s before it does not. With
    // 590 and 610 both are 10 s away and the earlier one counts.
    const std::vector<Case> cases{
        {"ends 70 s before the hour", {300, 230}, std::nullopt},
        {"ends 60 s before the hour", {300, 240}, -60},
        {"545 is nearer than 300", {300, 245}, -55},
        {"a tie: the earlier one", {590, 20}, -10},
        {"after the hour", {400, 205, 300}, 5},
    };
    for (const Case& c : cases) {
        QList<PlaylistItem> list;
        for (const double length : c.lengths) list.append(song(length));
        const Backtime b = Backtime::compute(list, {}, now);
        EXPECT_EQ(b.hourOffset, c.offset) << c.what;
    }
}

TEST(Backtime, TheNextTopOfTheHour) {
    // Amsterdam (the tests' zone): summer time, and the night the clock goes back.
    EXPECT_EQ(Backtime::nextHour(QDateTime(QDate(2026, 6, 1), QTime(14, 3, 7, 500))),
              QDateTime(QDate(2026, 6, 1), QTime(15, 0)));
    // A moment exactly on the hour gives the hour after it, not itself.
    EXPECT_EQ(Backtime::nextHour(QDateTime(QDate(2026, 6, 1), QTime(15, 0))),
              QDateTime(QDate(2026, 6, 1), QTime(16, 0)));
    // Made from UTC, because 02:30 occurs twice in this night and a local time could mean either.
    // The next hour is the second 02:00, half an hour later, and the comparison is in UTC since
    // both have the same local text.
    const QDateTime firstHalfPast = QDateTime::fromSecsSinceEpoch(
        QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toSecsSinceEpoch()); // 02:30 CEST
    EXPECT_EQ(Backtime::nextHour(firstHalfPast).toUTC(), QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC));
}

// Half a second rounds up, and rounding may carry past midnight: 23:59:59.6 becomes 00:00:00.
TEST(BacktimeStore, StartTextsRoundToTheNearestSecond) {
    EXPECT_EQ(BacktimeStore::startText(QDateTime(QDate(2026, 6, 1), QTime(14, 3, 7, 500))), "14:03:08");
    EXPECT_EQ(BacktimeStore::startText(QDateTime(QDate(2026, 6, 1), QTime(14, 3, 7, 400))), "14:03:07");
    EXPECT_EQ(BacktimeStore::startText(QDateTime(QDate(2026, 6, 1), QTime(23, 59, 59, 600))), "00:00:00");
}

struct BacktimeOnStation : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }
};

// The projection of a real player, and the store on its one-second clock.
TEST_F(BacktimeOnStation, ThePlayingDeckAndThePublishedTexts) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item("eerste", 20);
    const PlaylistItem second = rig.item("tweede", 10);
    const PlaylistItem third = rig.item("derde", 10);
    s.setPlaylist({first, second, third});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));

    test::SimulatedTimers timers;
    int clocks = 0;
    BacktimeStore::Options options;
    options.station = &s;
    // Takes the place of the real timer: the tick runs when the test fires it, and the counter
    // shows how many clocks the store asks for.
    options.timer = [&](int ms, std::function<void()> tick) {
        ++clocks;
        EXPECT_EQ(ms, 1000);
        return timers.factory()(ms, std::move(tick));
    };
    BacktimeStore store(options);
    QSignalSpy published(&store, &BacktimeStore::startTextsChanged);
    EXPECT_EQ(store.startCount(), 0);
    store.start();
    // A second start must not add a second clock or publish again.
    store.start();
    EXPECT_EQ(clocks, 1);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(store.startCount(), 3);
    EXPECT_EQ(store.startText(first.id), "12:00:00");
    EXPECT_EQ(store.startText(third.id), "12:00:30");

    s.start(s.playerA(), false, 0);
    rig.letReadersFill();
    rig.render(2.0);
    const QDateTime now = Clock::now();
    const Backtime b = Backtime::compute(s, now);
    EXPECT_FALSE(b.starts.contains(first.id)) << "a playing item has no projected start";
    // Two of the 20 s have played, so 18 remain; the two songs of 10 s after it put the end at 38.
    EXPECT_NEAR(secondsFrom(now, b.starts.value(second.id)), 18.0, 0.05);
    EXPECT_NEAR(secondsFrom(now, b.end), 38.0, 0.05);

    timers.pass(1.0);
    timers.fire();
    // The first item has lost its projected start by playing, so there is something to publish.
    // The second keeps 12:00:20, as the time gone by and the time played cancel out.
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(store.startCount(), 2);
    EXPECT_EQ(store.startText(second.id), "12:00:20");
    timers.pass(1.0);
    timers.fire(); // nothing moved: nothing published
    EXPECT_EQ(published.count(), 2);
    s.stopAndEject(s.playerA());
}

// The store keeps the running order and looks again only after an edit: its texts
// are those of the whole projection, also across the night the clocks go back, and
// a playlist edit shows at the next update.
TEST_F(BacktimeOnStation, TheStoreAgreesWithTheProjectionAcrossADSTNight) {
    StationRig rig;
    rig.clock.set(QDateTime(QDate(2026, 10, 25), QTime(1, 10, 0, 400))); // CEST; 03:00 CEST becomes 02:00 CET
    Station& s = *rig.station;
    const QUrl file = QUrl::fromLocalFile(rig.file(QStringLiteral("kort"), 0.1)); // the projection reads only the items
    QList<PlaylistItem> list;
    // The odd lengths make fractions add up over the list. Item 7 starts after 7 x 1000.3 + 21 =
    // 7023.1 s; from 01:10:00.4 that is 03:07:03.5 in summer time, so 02:07:03.5 after the change,
    // rounded to 02:07:04.
    for (int i = 0; i < 12; ++i) list.append(PlaylistItem(file, QStringLiteral("%1").arg(i), {}, 1000.3 + i));
    s.setPlaylist(list);
    BacktimeStore::Options options;
    options.station = &s;
    // An empty handle, so no tick arrives and the store changes when the test calls update.
    options.timer = [](int, std::function<void()>) { return RepeatingTimer::Handle(); };
    BacktimeStore store(options);
    auto agrees = [&] {
        const Backtime b = Backtime::compute(s, Clock::now());
        // The sizes are compared first, because the loop goes through the projection and would not
        // notice a text the store still holds for an item that has left it.
        if (store.startCount() != b.starts.size()) return false;
        for (auto it = b.starts.cbegin(); it != b.starts.cend(); ++it)
            if (store.startText(it.key()) != BacktimeStore::startText(it.value())) return false;
        return true;
    };
    store.update();
    EXPECT_TRUE(agrees());
    EXPECT_EQ(store.startText(list[0].id), "01:10:00");
    EXPECT_EQ(store.startText(list[7].id), "02:07:04") << "the second 02:07 of that night";
    rig.clock.advance(1.0);
    store.update();
    EXPECT_TRUE(agrees()) << "nothing playing: every start moves on by the second";
    s.markPlayed({list[3].id});
    store.update();
    EXPECT_TRUE(agrees()) << "the edit is seen";
    // Twelve items less the one marked as played.
    EXPECT_EQ(store.startCount(), 11);
}

} // namespace
