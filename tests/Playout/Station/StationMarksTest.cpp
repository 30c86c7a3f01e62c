/*
 * Runs a Station on the test rig's simulated clock and checks what marking, resetting, removing
 * and editing playlist items does to their statuses, the two main decks and the change signals.
 * The usual path is setPlaylist, which puts the first two pending items on A and B, then startA,
 * so that one item plays and one waits while the operation under test runs. Results are read back
 * through the playlist, the decks and signal counts. Further cases cover the remaining time and
 * the item a transition leads to.
 */
#include "Playout/Station/Station.h"

#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

struct StationMarks : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }

    static Status statusOf(const Station& s, const QUuid& id) {
        for (const auto& item : s.playlist())
            if (item.id == id) return item.status;
        // ADD_FAILURE marks the test failed and carries on. The ASSERT macros cannot be used here,
        // because they leave with a plain return and this function has to give back a value.
        ADD_FAILURE() << "no such item";
        return Status::pending;
    }
    // Each item is named after its index, so list[i] is the item called i. They start out pending,
    // until setPlaylist deals them to the decks.
    static QList<PlaylistItem> numbered(StationRig& rig, int count, double seconds = 1.0) {
        QList<PlaylistItem> list;
        for (int i = 0; i < count; ++i) list << rig.item(QString::number(i), seconds);
        return list;
    }
    // A plays the first pending item, B holds the next.
    static void startA(StationRig& rig) {
        // Loading takes a while, so the deck is waited for before it is started. A failed ASSERT
        // leaves this helper only; the calling test goes on.
        ASSERT_TRUE(rig.ready(rig.station->playerA()));
        rig.station->start(rig.station->playerA(), false, 0);
        ASSERT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing);
    }
};

TEST_F(StationMarks, MarkPendingRefillsAnEmptyDeck) {
    StationRig rig;
    Station& s = *rig.station;
    // With item 0 played, item 1 is the only pending one and goes to A, which leaves nothing for
    // B.
    QList<PlaylistItem> list = numbered(rig, 2);
    list[0].status = Status::played;
    s.setPlaylist(list);
    startA(rig);
    ASSERT_FALSE(s.playerB().item());
    // The mark makes item 0 pending and refills the empty B in the same call, so the status read
    // back is loaded, not pending.
    s.markPending({list[0].id});
    EXPECT_EQ(statusOf(s, list[0].id), Status::loaded);
    EXPECT_EQ(s.playerB().item()->id, list[0].id);
}

// Each mark changes only the statuses its rule names.
TEST_F(StationMarks, StatusRules) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 6);
    list[2].status = Status::played;
    list[3].status = Status::error;
    s.setPlaylist(list); // 0 on A, 1 on B, 4 and 5 pending
    startA(rig);
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // None of these may change: item 0 is playing, item 1 is loaded, item 4 is pending already and
    // the last id belongs to no item. An unknown id is passed over without a signal.
    s.markPending({list[0].id, list[1].id, list[4].id, QUuid::createUuid()});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(statusOf(s, list[0].id), Status::playing);
    EXPECT_EQ(statusOf(s, list[1].id), Status::loaded);
    // Items on a deck are left alone, and so are those that are done: played stays played, and an
    // error is not turned into played.
    s.markPlayed({list[0].id, list[1].id, list[2].id, list[3].id});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(statusOf(s, list[3].id), Status::error);

    // One signal comes for each item that changes, so these two pending items raise the count from
    // 0 to 2.
    s.markPlayed({list[4].id, list[5].id});
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(statusOf(s, list[4].id), Status::played);
    // Played and error both go back to pending. B still holds item 1, so neither is loaded, and
    // the two changes bring the count to 4.
    s.markPending({list[2].id, list[3].id});
    EXPECT_EQ(statusOf(s, list[2].id), Status::pending);
    EXPECT_EQ(statusOf(s, list[3].id), Status::pending);
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(StationMarks, MarkPlayedLoadsNothing) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 2);
    s.setPlaylist(list);
    startA(rig);
    // With B emptied and item 1 set to pending again, a refill at this point would put the item
    // straight back on B.
    s.playerB().eject();
    s.setStatus(list[1].id, Status::pending); // the first pending item, with B empty
    s.markPlayed({list[1].id});
    EXPECT_EQ(statusOf(s, list[1].id), Status::played);
    EXPECT_FALSE(s.playerB().item()) << "marking played never touches a deck";
    // Asking for a refill outright shows that the item's status keeps it off the deck, not just
    // the lack of a load.
    s.loadIdleDecks();
    EXPECT_FALSE(s.playerB().item()) << "the next refill skips the played item";
}

TEST_F(StationMarks, ResetPlayedEmptiesTheIdleDeck) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 9);
    // Items 0 to 4 are played and item 5 is an error, which leaves 6, 7 and 8 pending. A and B
    // take the first two of those.
    for (int i = 0; i < 6; ++i) list[i].status = i == 5 ? Status::error : Status::played;
    s.setPlaylist(list); // 6 on A, 7 on B
    startA(rig);
    ASSERT_EQ(s.playerB().item()->id, list[7].id);
    QSignalSpy status(&s.statusChanges(), &ChangeNotifier::changed);
    // The finished items become pending and B gives back item 7, so that B can be filled again
    // from the top of the list with item 0. A plays on.
    s.resetPlayed();
    EXPECT_GE(status.count(), 1);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    EXPECT_EQ(statusOf(s, list[6].id), Status::playing);
    EXPECT_EQ(s.playerB().item()->id, list[0].id);
    EXPECT_EQ(statusOf(s, list[0].id), Status::loaded);
    // Item 5 shows that errors are reset too, and item 7 that the item taken off B becomes
    // pending. Item 6 is left out because it is playing.
    for (int i = 1; i < 9; ++i) {
        if (i != 6) {
            EXPECT_EQ(statusOf(s, list[i].id), Status::pending) << i;
        }
    }
}

// The idle deck's item pre-listened on the PFL player: the pre-listening ends
// before the deck is emptied and loaded again.
TEST_F(StationMarks, ResetPlayedEndsThePreListeningOfTheIdleDeck) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 3);
    list[0].status = Status::played;
    s.setPlaylist(list); // 1 on A, 2 on B
    startA(rig);
    DeckPlayer& b = s.playerB();
    ASSERT_TRUE(rig.ready(b));
    s.togglePFL(b);
    ASSERT_EQ(s.pflSource(), &b);
    ASSERT_TRUE(rig.settleUntil([&] { return s.pflPlayer().state() == DeckPlayer::State::playing; }));
    // B swaps item 2 for item 0 here. If the pre-listening went on, it would name b as its source
    // while b holds another item.
    s.resetPlayed();
    EXPECT_EQ(s.pflSource(), nullptr);
    EXPECT_EQ(s.pflPlayer().state(), DeckPlayer::State::empty);
    ASSERT_TRUE(b.item());
    EXPECT_EQ(b.item()->id, list[0].id);
    EXPECT_EQ(statusOf(s, list[0].id), Status::loaded);
    EXPECT_EQ(statusOf(s, list[2].id), Status::pending);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
}

TEST_F(StationMarks, RemovePlayedSignalsEvenWhenNothingGoes) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 4);
    s.setPlaylist(list);
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // All four items are loaded or pending, so nothing can go, yet listeners get one signal.
    s.removePlayed();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(s.playlist().size(), 4);
    // Items 2 and 3 are on no deck, since A and B hold 0 and 1. An error goes out of the list just
    // like a played item.
    s.setStatus(list[2].id, Status::played);
    s.setStatus(list[3].id, Status::error);
    s.removePlayed();
    ASSERT_EQ(s.playlist().size(), 2);
    EXPECT_EQ(s.playlist()[1].id, list[1].id);
    EXPECT_EQ(s.playerA().item()->id, list[0].id);
}

TEST_F(StationMarks, RemainingTotal) {
    StationRig rig;
    Station& s = *rig.station;
    PlaylistItem fast = rig.item(QStringLiteral("snel"), 60);
    fast.speed = 2.0;
    QList<PlaylistItem> list{fast, rig.item(QStringLiteral("p1"), 1.0), rig.item(QStringLiteral("p2"), 1.0)};
    list[1].duration = 180; // what the sum reads, not the file
    list[2].duration = 180;
    PlaylistItem played = rig.item(QStringLiteral("gespeeld"), 1.0);
    played.status = Status::played;
    // Put in front only now, because it moves the other items up one index. A played item adds
    // nothing to the total.
    list.prepend(played);
    s.setPlaylist(list);
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.playerA().seek(20);
    s.start(s.playerA(), false, 0);
    ASSERT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    // (60 − 20) ÷ 2 on A, B's loaded 180 s and the pending 180 s.
    EXPECT_NEAR(s.remainingTotal(), 20 + 360, 1e-6);
    // The 5 s take A from 20 to 30, so 30 s of file remain and A's share falls from 20 to 15.
    rig.clock.advance(5); // 10 s of file at speed 2
    EXPECT_NEAR(s.remainingTotal(), 15 + 360, 1e-6);
    s.playerA().pause();
    // A paused deck still counts with what it has left. At position 30 the formula gives 15 + 360.
    EXPECT_NEAR(s.remainingTotal(), (60 - s.playerA().position()) / 2 + 360, 1e-6);
}

TEST_F(StationMarks, ItemAfterAndTransitionPartner) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = numbered(rig, 5);
    // Items 2 and 3 are pending and item 4 is played, which lets the checks below tell the next
    // item in the list from the next one waiting.
    list[4].status = Status::played;
    s.setPlaylist(list); // 0 on A, 1 on B
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));
    rig.render(0.05); // a tick names the next player
    ASSERT_EQ(s.nextPlayerName(), std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(s.transitionPartner(list[0].id)->id, list[1].id) << "next to start: B's waiting item";
    EXPECT_EQ(s.transitionPartner(list[1].id)->id, list[2].id) << "starts after A: the first pending item";
    startA(rig);
    // itemAfter goes by list position: item 4 is returned although it is played, and the last item
    // and an unknown id give nothing.
    EXPECT_EQ(s.itemAfter(list[3].id)->id, list[4].id);
    EXPECT_FALSE(s.itemAfter(list[4].id));
    EXPECT_FALSE(s.itemAfter(QUuid::createUuid()));

    EXPECT_EQ(s.transitionPartner(list[0].id)->id, list[1].id) << "on air: B's waiting item";
    EXPECT_EQ(s.transitionPartner(list[1].id)->id, list[2].id) << "idle under A: the first pending item";
    EXPECT_EQ(s.transitionPartner(list[2].id)->id, list[3].id) << "not on a deck: the next pending one";
    EXPECT_EQ(s.transitionPartner(list[3].id)->id, list[4].id) << "none waiting after it: the next item";
    EXPECT_FALSE(s.transitionPartner(list[4].id));
    EXPECT_FALSE(s.transitionPartner(QUuid::createUuid()));
    s.markPlayed({list[2].id, list[3].id});
    EXPECT_EQ(s.transitionPartner(list[1].id)->id, list[2].id) << "no pending item left: the fallback";
}

// The editor's result reaches every item of the same file, each keeping its own
// identity, status and link.
TEST_F(StationMarks, UpdateItemReachesEveryCopyOfTheFile) {
    StationRig rig;
    Station& s = *rig.station;
    PlaylistItem song = rig.item(QStringLiteral("lied"), 2.0);
    // A copy with the same file but its own id. song goes on A, other on B, and again stays
    // pending with a link of its own.
    PlaylistItem again = song;
    again.id = QUuid::createUuid();
    again.linkNext = true;
    PlaylistItem other = rig.item(QStringLiteral("ander"), 1.0);
    s.setPlaylist({song, other, again});
    PlaylistItem onCart = song;
    onCart.id = QUuid::createUuid();
    // A third copy sits on a cart, outside the playlist, and the edit has to reach it as well.
    ASSERT_FALSE(s.cart(1).load(onCart));

    PlaylistItem edited = song;
    // This id matches none of the copies, so the edit cannot be matched to them by id.
    edited.id = QUuid::createUuid();
    edited.status = Status::pending;
    edited.cueIn = 0.25;
    edited.cueOut = 1.5;
    edited.title = QStringLiteral("Lied (edit)");
    edited.linkNext.reset();
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.updateItem(edited);
    // One signal for each of the two playlist entries with this file; the copy on the cart adds
    // none.
    EXPECT_EQ(changes.count(), 2);

    const auto& items = s.playlist();
    EXPECT_EQ(items[0].id, song.id);
    EXPECT_EQ(items[0].status, Status::loaded);
    EXPECT_EQ(items[0].cueOut, std::optional(1.5));
    EXPECT_EQ(items[0].title, "Lied (edit)");
    EXPECT_EQ(items[2].id, again.id);
    EXPECT_EQ(items[2].status, Status::pending);
    EXPECT_EQ(items[2].linkNext, std::optional(true));
    EXPECT_EQ(items[2].cueIn, 0.25);
    EXPECT_EQ(items[1].title, "ander");
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->id, song.id);
    EXPECT_EQ(s.playerA().item()->cueOut, std::optional(1.5));
    EXPECT_EQ(s.cart(1).item()->id, onCart.id);
    EXPECT_EQ(s.cart(1).item()->cueIn, 0.25);

    // Database writes run in the background, so the record is only sure to be there after this
    // wait.
    TrackDatabase::shared().waitForWrites();
    const auto record = TrackDatabase::shared().record(song.url.toLocalFile(), 2.0);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->edited);
    EXPECT_EQ(record->cueOut, std::optional(1.5));
}

// An edit from outside the playlist (a file editor's item has an id of its own) leaves every
// entry what only the playlist knows: a voice track stays one, with its title and next
// point, and a song keeps the next point placed before a voice track.
TEST_F(StationMarks, UpdateItemKeepsWhatOnlyThePlaylistKnows) {
    StationRig rig;
    Station& s = *rig.station;
    PlaylistItem before = rig.item(QStringLiteral("lied"), 2.0);
    before.startNext = 1.5;
    PlaylistItem take = rig.item(QStringLiteral("take"), 1.0);
    take.voiceTrack = true;
    take.title = QStringLiteral("VT → volgende");
    take.artist = QStringLiteral("Voice track");
    take.startNext = 0.75;
    // The same song again, at the end of the list with no voice track behind it. That difference
    // decides which next point survives the edit.
    PlaylistItem again = before;
    again.id = QUuid::createUuid();
    again.startNext = 1.5;
    s.setPlaylist({before, take, again});

    PlaylistItem song = rig.item(QStringLiteral("lied"), 2.0);
    song.title = QStringLiteral("Lied (edit)");
    song.cueIn = 0.1;
    // Item 0 stands before the voice track and keeps its 1.5, while item 2 has nothing after it
    // and takes this 1.9.
    song.startNext = 1.9;
    s.updateItem(song);
    PlaylistItem file = rig.item(QStringLiteral("take"), 1.0);
    // This item does not set the voice track flag, so copying it over the entry whole would turn
    // the take into an ordinary song.
    file.cueIn = 0.2;
    s.updateItem(file);

    const auto& items = s.playlist();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].id, before.id);
    EXPECT_EQ(items[0].title, "Lied (edit)");
    EXPECT_EQ(items[0].cueIn, 0.1);
    EXPECT_EQ(items[0].startNext, std::optional(1.5)); // where the recording began
    EXPECT_EQ(items[1].id, take.id);
    EXPECT_EQ(items[1].voiceTrack, std::optional(true));
    EXPECT_EQ(items[1].title, "VT → volgende");
    EXPECT_EQ(items[1].artist, "Voice track");
    EXPECT_EQ(items[1].startNext, std::optional(0.75));
    EXPECT_EQ(items[1].cueIn, 0.2);
    EXPECT_EQ(items[2].id, again.id);
    EXPECT_EQ(items[2].startNext, std::optional(1.9)); // not before a voice track: the edit's
    EXPECT_EQ(items[2].cueIn, 0.1);
    ASSERT_TRUE(s.playerB().item());
    EXPECT_EQ(s.playerB().item()->id, take.id);
    EXPECT_EQ(s.playerB().item()->voiceTrack, std::optional(true));
}

} // namespace
