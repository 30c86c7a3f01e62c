#include "Playout/Station/Station.h"

#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

struct TagRereadTest : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override { rig.reset(); }

    // An item as the factory makes it, so the database knows its file.
    PlaylistItem made(const QString& name, double seconds) {
        const QString path = rig->file(name, seconds);
        auto item = PlaylistItemFactory::make(QUrl::fromLocalFile(path)).result();
        EXPECT_TRUE(item);
        return item.value_or(PlaylistItem(QUrl(), name, QString(), seconds));
    }
    // What the editor stores for the file: a new title and cue-out.
    static void edit(PlaylistItem item, const QString& title, double cueOut) {
        item.title = title;
        item.cueOut = cueOut;
        TrackDatabase::shared().saveEdited(item);
        TrackDatabase::shared().waitForWrites();
    }
    bool titled(int index, const QString& title, int milliseconds = 10000) {
        return rig->settleUntil([&] {
            const auto& list = rig->station->playlist();
            return index < list.size() && list[index].title == title;
        }, milliseconds);
    }

    std::unique_ptr<StationRig> rig;
};

// An item on player B whose file got a new cue-out has it in the playlist and on the
// deck; its id, status and link stay those of the entry.
TEST_F(TagRereadTest, FreshMarkersReachTheEntryAndTheDeck) {
    Station& s = *rig->station;
    PlaylistItem first = made("eerste", 12);
    PlaylistItem second = made("tweede", 12);
    second.linkNext = true;
    s.setPlaylist({first, second});
    ASSERT_TRUE(rig->ready(s.playerB()));
    ASSERT_EQ(s.playerB().item()->id, second.id);
    edit(second, QStringLiteral("Tweede (bewerkt)"), 9.5);

    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.rereadTags(QSet<QUuid>{second.id});
    ASSERT_TRUE(titled(1, QStringLiteral("Tweede (bewerkt)")));
    const PlaylistItem& entry = s.playlist()[1];
    EXPECT_EQ(entry.id, second.id);
    EXPECT_EQ(entry.status, PlaylistItem::Status::loaded);
    EXPECT_EQ(entry.linkNext, true);
    EXPECT_EQ(entry.cueOut, 9.5);
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(rig->settleUntil([&] { return s.playerB().item() && s.playerB().item()->cueOut == 9.5; }));
    EXPECT_EQ(s.playerB().item()->title, "Tweede (bewerkt)");
    EXPECT_EQ(s.playlist()[0].title, first.title) << "not selected";
}

// A file moved away and a stream keep their entries; an entry removed during the
// re-read stays removed. The re-read of the edited file shows when the results are in.
TEST_F(TagRereadTest, WhatCannotBeReadStaysAndWhatWasRemovedStaysGone) {
    Station& s = *rig->station;
    PlaylistItem moved = made("verhuisd", 5);
    moved.title = QStringLiteral("Oude titel");
    moved.startNext = 4.0;
    const PlaylistItem stream =
        PlaylistItemFactory::stream(QUrl(QStringLiteral("http://127.0.0.1:9/radio")), QStringLiteral("Radio"), 30);
    const PlaylistItem removed = made("weg", 5);
    const PlaylistItem edited = made("bewerkt", 5);
    s.setPlaylist({moved, stream, removed, edited});
    ASSERT_TRUE(QFile::rename(moved.url.toLocalFile(), moved.url.toLocalFile() + QStringLiteral(".oud")));
    edit(edited, QStringLiteral("Nieuw"), 4.0);

    s.rereadTags(std::nullopt);
    QList<PlaylistItem> without = s.playlist();
    without.removeAt(2);
    s.setPlaylist(without);
    ASSERT_TRUE(titled(2, QStringLiteral("Nieuw")));
    ASSERT_EQ(s.playlist().size(), 3);
    EXPECT_EQ(s.playlist()[0].title, "Oude titel");
    EXPECT_EQ(s.playlist()[0].startNext, 4.0);
    EXPECT_EQ(s.playlist()[1].id, stream.id);
    EXPECT_EQ(s.playlist()[1].title, "Radio");
    EXPECT_EQ(s.playlist()[1].duration, 1800);
    for (const PlaylistItem& item : s.playlist()) EXPECT_NE(item.id, removed.id);
}

TEST_F(TagRereadTest, NothingSelectedChangesNothing) {
    Station& s = *rig->station;
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.rereadTags(std::nullopt); // an empty playlist
    const PlaylistItem only = made("enige", 5);
    s.setPlaylist({only});
    changes.clear();
    s.rereadTags(QSet<QUuid>{QUuid::createUuid()});
    s.rereadTags(QSet<QUuid>{});
    edit(only, QStringLiteral("Zichtbaar"), 4.0);
    s.rereadTags(QSet<QUuid>{only.id}); // queued after the two above
    ASSERT_TRUE(titled(0, QStringLiteral("Zichtbaar")));
    EXPECT_EQ(changes.count(), 1);
}

// The library asks for the items of the files it edited or analysed.
TEST_F(TagRereadTest, TheLibrarysRequestSelectsByFile) {
    Station& s = *rig->station;
    const PlaylistItem a = made("a", 5);
    const PlaylistItem b = made("b", 5);
    PlaylistItem again = a; // the same file twice
    again.id = QUuid::createUuid();
    s.setPlaylist({a, b, again});
    edit(a, QStringLiteral("A bewerkt"), 4.0);
    edit(b, QStringLiteral("B bewerkt"), 4.0);
    const auto& hook = Library::shared().installedHooks().rereadPlaylistItems;
    ASSERT_TRUE(hook);
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    hook({QStringLiteral("/nergens.wav")}); // no item: no re-read
    hook({a.url.path()});
    ASSERT_TRUE(titled(2, QStringLiteral("A bewerkt")));
    EXPECT_EQ(s.playlist()[0].title, "A bewerkt");
    EXPECT_EQ(s.playlist()[1].title, b.title);
    EXPECT_EQ(changes.count(), 2);
}

// The one-time re-read after an upgrade of the tag reader takes the playlist too.
TEST_F(TagRereadTest, TheUpgradeRereadIncludesThePlaylist) {
    rig.reset();
    Settings::setInteger(Station::Keys::tagReaderVersion, 1);
    rig = std::make_unique<StationRig>([](Station::Options& options) { options.rereadTags = {}; });
    Station& s = *rig->station;
    const PlaylistItem item = made("oud", 5);
    s.setPlaylist({item});
    edit(item, QStringLiteral("Na de upgrade"), 4.0);
    rig->render(1.4);
    EXPECT_FALSE(titled(0, QStringLiteral("Na de upgrade"), 300)) << "the re-read waits 1.5 s";
    rig->render(0.2);
    ASSERT_TRUE(titled(0, QStringLiteral("Na de upgrade")));
    EXPECT_EQ(Settings::integer(Station::Keys::tagReaderVersion), 2);
}

} // namespace
