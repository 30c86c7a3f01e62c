// The playlist's change signal with the ids of the items replaced in place: what an
// observer that followed up to a count learns of the changes since, and which of the
// station's edits are such replacements.
#include "Playout/Station/PlaylistChanges.h"

#include "Playout/StationTestRig.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

TEST(PlaylistChanges, ReplacementsSinceACountAreKnownUntilAnotherChange) {
    PlaylistChanges changes;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    using Items = std::vector<PlaylistChanges::Replaced>;
    // An empty list says nothing changed since that count; nullopt says the changes can't be
    // named. An observer has to tell the two apart.
    EXPECT_EQ(changes.itemsChangedSince(0), Items{});
    changes.notifyItem(4, a);
    changes.notifyItem(0, b);
    // The same item replaced again is recorded again, not merged with its first entry, so the
    // count stays equal to the number of notifications.
    changes.notifyItem(4, a);
    EXPECT_EQ(changes.count(), 3u);
    EXPECT_EQ(changes.itemsChangedSince(0), (Items{{4, a}, {0, b}, {4, a}}));
    EXPECT_EQ(changes.itemsChangedSince(2), (Items{{4, a}}));
    EXPECT_EQ(changes.itemsChangedSince(3), Items{});
    EXPECT_EQ(changes.itemsChangedSince(4), std::nullopt) << "a count not reached yet";

    changes.notify(); // an insert, a move, a new list
    // notify() took the count from 3 to 4 and this takes it to 5. From 2 or 3 the unnamed fourth
    // change lies in between, so the answer is nullopt; from 4 only the named fifth is left.
    changes.notifyItem(1, b);
    EXPECT_EQ(changes.itemsChangedSince(2), std::nullopt);
    EXPECT_EQ(changes.itemsChangedSince(3), std::nullopt);
    EXPECT_EQ(changes.itemsChangedSince(4), (Items{{1, b}}));
}

TEST(PlaylistChanges, AnObserverFarBehindIsToldNothing) {
    PlaylistChanges changes;
    std::vector<PlaylistChanges::Replaced> items;
    // Places repeat every seven entries but each id is new, so the comparison below also catches
    // entries that are shifted or out of order.
    for (size_t i = 0; i < 2 * PlaylistChanges::kept + 1; ++i) {
        items.push_back({qsizetype(i % 7), QUuid::createUuid()});
        changes.notifyItem(items.back().place, items.back().id);
    }
    EXPECT_EQ(changes.itemsChangedSince(0), std::nullopt);
    // The furthest count that must still be answered: exactly `kept` changes back, oldest first.
    const quint64 recent = changes.count() - PlaylistChanges::kept;
    const auto known = changes.itemsChangedSince(recent);
    ASSERT_TRUE(known);
    EXPECT_EQ(*known, std::vector<PlaylistChanges::Replaced>(items.end() - PlaylistChanges::kept, items.end()));
}

// An edit that keeps every item in its place names every item it replaced; any other is
// an unknown change, after which an observer compares the whole playlist.
TEST(PlaylistChanges, TheStationNamesTheItemsItEditsInPlace) {
    test::clearStationSettings();
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list;
    for (const char* title : {"a", "b", "c", "d", "e"}) list << rig.item(title, 1.0);
    s.setPlaylist(list);
    ASSERT_TRUE(rig.ready(s.playerB()));
    // Looks the id up when an edit runs, not when the table is built, so an index means the
    // playlist as the earlier edits left it.
    const auto id = [&](int at) { return s.playlist()[at].id; };
    struct Edit {
        const char* name;
        std::function<void()> run;
        bool inPlace;
    };
    // The order matters: "reset played" needs the items marked just before it, and id(5) exists
    // only once the stream has joined the five items. "new list" sets an identical playlist and
    // must still count as an unknown change.
    const std::vector<Edit> edits{
        {"mark played", [&] { s.markPlayed({id(3), id(4)}); }, true},
        {"reset played", [&] { s.resetPlayed(); }, true},
        {"link", [&] { s.toggleLink({id(2)}); }, true},
        {"item edit",
         [&] {
             PlaylistItem edited = s.playlist()[4];
             edited.title = "nieuw";
             s.updateItem(edited);
         },
         true},
        {"stream added", [&] { s.addStream(QUrl("https://radio.example/live"), "Stroom", 30, 5); }, false},
        {"stream edit", [&] { s.updateStream(id(5), "Andere stroom", 20, 0); }, true},
        {"move", [&] { s.move({4}, 0); }, false},
        {"remove", [&] { s.remove({id(5)}); }, false},
        {"new list", [&] { s.setPlaylist(s.playlist()); }, false},
    };
    for (const Edit& edit : edits) {
        const QList<PlaylistItem> before = s.playlist();
        const quint64 seen = s.playlistChanges().count();
        edit.run();
        // One edit may raise the count by more than one.
        EXPECT_GT(s.playlistChanges().count(), seen) << edit.name;
        const auto replaced = s.playlistChanges().itemsChangedSince(seen);
        if (!edit.inPlace) {
            EXPECT_EQ(replaced, std::nullopt) << edit.name;
            continue;
        }
        ASSERT_TRUE(replaced) << edit.name;
        ASSERT_EQ(s.playlist().size(), before.size()) << edit.name;
        // Checked one way only: an item that differs must be named, but naming an unchanged item
        // is allowed.
        for (qsizetype i = 0; i < before.size(); ++i) {
            ASSERT_EQ(s.playlist()[i].id, before[i].id) << edit.name;
            if (s.playlist()[i] == before[i]) continue;
            // Place and id must both match.
            EXPECT_NE(std::find(replaced->begin(), replaced->end(), PlaylistChanges::Replaced{i, before[i].id}),
                      replaced->end())
                << edit.name << ": item " << i << " changed unnamed";
        }
    }
}
