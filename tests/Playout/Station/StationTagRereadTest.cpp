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

// What the editor gives an item: its own title and marks, stored for its file too.
PlaylistItem editedInTheEditor(PlaylistItem item) {
    item.title = QStringLiteral("Eigen titel");
    item.cueIn = 5;
    item.cueOut = 35;
    item.fadeIn = 2;
    item.fadeOut = 3;
    return item;
}

void expectEditorMarks(const PlaylistItem& entry) {
    EXPECT_EQ(entry.title, "Eigen titel");
    EXPECT_EQ(entry.cueIn, 5);
    EXPECT_EQ(entry.cueOut, 35);
    EXPECT_EQ(entry.fadeIn, 2);
    EXPECT_EQ(entry.fadeOut, 3);
}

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

// The one-time re-read after an upgrade of the tag reader takes the playlist too, at a
// start with the database (also the one after a start without it, which stored no
// version): the edited item gets the marks and title the database holds for it.
TEST_F(TagRereadTest, TheUpgradeRereadIncludesThePlaylist) {
    rig.reset();
    ASSERT_FALSE(Settings::contains(Station::Keys::tagReaderVersion));
    rig = std::make_unique<StationRig>([](Station::Options& options) { options.rereadTags = {}; });
    Station& s = *rig->station;
    const PlaylistItem item = made("oud", 40);
    s.setPlaylist({item});
    TrackDatabase::shared().saveEdited(editedInTheEditor(item));
    TrackDatabase::shared().waitForWrites();
    rig->render(1.4);
    EXPECT_FALSE(titled(0, QStringLiteral("Eigen titel"), 300)) << "the re-read waits 1.5 s";
    rig->render(0.2);
    ASSERT_TRUE(titled(0, QStringLiteral("Eigen titel")));
    expectEditorMarks(s.playlist()[0]);
    EXPECT_EQ(Settings::integer(Station::Keys::tagReaderVersion), 2);
}

// A start after an upgrade whose database file cannot be read as a database.
struct TagRereadWithoutDatabase : TagRereadTest {
    void SetUp() override {
        test::clearStationSettings();
        QFile file(TrackDatabase::filePath()); // before anything opens it
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("geen database, maar de enige kopie van de zender");
        file.close();
        rig = std::make_unique<StationRig>([](Station::Options& options) { options.rereadTags = {}; });
    }
};

// Without the database nothing tells which items were edited: every entry keeps its
// marks and title, and no version is stored, so the next start with the database re-reads.
TEST_F(TagRereadWithoutDatabase, EditedMarksStayAndTheRereadWaitsForTheDatabase) {
    Station& s = *rig->station;
    ASSERT_FALSE(TrackDatabase::shared().isOpen());
    const PlaylistItem edited = editedInTheEditor(rig->item("bewerkt", 40));
    PlaylistItem later = rig->item("later", 5);
    later.title = QStringLiteral("Nog niet gelezen");
    s.setPlaylist({edited, later});
    rig->render(1.6);
    // A re-read asked now is read after the start's own: once its result is in, that of
    // the start would be too.
    s.rereadTags(QSet<QUuid>{later.id});
    ASSERT_TRUE(rig->settleUntil([&] { return s.playlist()[1].title != QStringLiteral("Nog niet gelezen"); }, 10000));
    expectEditorMarks(s.playlist()[0]);
    EXPECT_EQ(s.playlist()[0].artist, edited.artist);
    EXPECT_FALSE(Settings::contains(Station::Keys::tagReaderVersion));
}

// Re-reading takes from the file what the file holds and keeps on each entry what only
// the playlist holds: a placed voice track's flag, title, artist and start-next point,
// and the start-next point the placement gave the song before it.
TEST_F(TagRereadTest, AVoiceTrackAndItsHandOversSurviveARereadOfAll) {
    Station& s = *rig->station;
    const PlaylistItem song = made("lied", 12);
    const PlaylistItem next = made("volgende", 12);
    s.setPlaylist({song, next});
    ASSERT_TRUE(rig->ready(s.playerB()));
    s.insertVoiceTrack(QUrl::fromLocalFile(rig->file(QStringLiteral("praatje"), 5)), song.id, 8.0, 3.0,
                       QStringLiteral("Praatje"));
    ASSERT_TRUE(rig->settleUntil([&] { return s.playlist().size() == 3; }, 10000));
    ASSERT_TRUE(rig->ready(s.playerB()));
    ASSERT_EQ(s.playerB().item()->id, s.playlist()[1].id) << "the idle deck took the voice track";

    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.rereadTags(std::nullopt);
    ASSERT_TRUE(rig->settleUntil([&] { return changes.count() == 3; }, 10000));
    EXPECT_EQ(s.playlist()[0].startNext, 8.0);
    const PlaylistItem& voice = s.playlist()[1];
    EXPECT_EQ(voice.voiceTrack, true);
    EXPECT_EQ(voice.title, "Praatje");
    EXPECT_EQ(voice.artist, "Voice track");
    EXPECT_EQ(voice.startNext, 3.0);
    EXPECT_FALSE(s.playlist()[2].startNext);
    ASSERT_TRUE(rig->settleUntil([&] { return s.playerB().item() && !s.playerB().isLoading(); }));
    EXPECT_EQ(s.playerB().item()->voiceTrack, true) << "the deck's copy too: the music stays ducked under it";
    EXPECT_EQ(s.playerB().item()->startNext, 3.0);
}

// What happens to the entries while the files are read counts: a link set, an item
// marked played and a start all stand when the results come in.
TEST_F(TagRereadTest, StatusesAndLinksAreThoseOfWhenTheResultsArrive) {
    Station& s = *rig->station;
    const PlaylistItem first = made("eerste", 12);
    const PlaylistItem second = made("tweede", 12);
    const PlaylistItem third = made("derde", 12);
    s.setPlaylist({first, second, third});
    ASSERT_TRUE(rig->ready(s.playerA()));
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.rereadTags(std::nullopt);
    // Before any result can arrive: they are handed over on the main thread.
    s.toggleLink({first.id});
    s.markPlayed({third.id});
    s.start(s.playerA(), false, 0);
    const int edits = int(changes.count());
    ASSERT_TRUE(rig->settleUntil([&] { return changes.count() == edits + 3; }, 10000));
    EXPECT_EQ(s.playlist()[0].status, PlaylistItem::Status::playing);
    EXPECT_EQ(s.playlist()[0].linkNext, true);
    EXPECT_TRUE(s.isLinked(first.id));
    EXPECT_EQ(s.playlist()[2].status, PlaylistItem::Status::played) << "it must not air after all";
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
}

// A long playlist takes the results a part per main-thread turn; an edit between two
// parts (entries moved, one removed) is followed, and nothing is brought back.
TEST_F(TagRereadTest, ALongPlaylistTakesItsResultsInPartsAcrossEdits) {
    // A turn's time so short that every part is one result, on any machine.
    rig.reset();
    rig = std::make_unique<StationRig>([](Station::Options& options) { options.rereadTurn = std::chrono::nanoseconds(1); });
    Station& s = *rig->station;
    const PlaylistItem file = made("kort", 0.1);
    constexpr int count = 300;
    QList<PlaylistItem> list;
    for (int i = 0; i < count; ++i) {
        PlaylistItem entry = file;
        entry.id = QUuid::createUuid();
        entry.title = QStringLiteral("n%1").arg(i);
        list.append(entry);
    }
    s.setPlaylist(list);
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // Edits between the first part and the next: queued at the first result, they run
    // right after the turn that applies the first part.
    int firstPart = -1, edits = -1;
    const QUuid gone = list.constLast().id; // not re-read yet
    QObject::connect(&s.playlistChanges(), &ChangeNotifier::changed, &s, [&] {
        if (firstPart >= 0 || edits >= 0) return;
        edits = 0;
        QMetaObject::invokeMethod(
            &s,
            [&] {
                firstPart = int(changes.count());
                QSet<int> firstHundred;
                for (int i = 0; i < 100; ++i) firstHundred.insert(i);
                s.move(firstHundred, count);
                s.remove({gone});
                edits = int(changes.count());
            },
            Qt::QueuedConnection);
    });
    s.rereadTags(std::nullopt);
    ASSERT_TRUE(rig->settleUntil([&] { return firstPart >= 0; }, 20000));
    EXPECT_EQ(firstPart, 1) << "the first part";
    ASSERT_TRUE(rig->settleUntil([&] { return changes.count() == edits + count - firstPart - 1; }, 20000));
    ASSERT_EQ(s.playlist().size(), count - 1);
    QSet<QUuid> ids;
    for (const PlaylistItem& entry : s.playlist()) {
        EXPECT_EQ(entry.title, file.title);
        ids.insert(entry.id);
    }
    EXPECT_EQ(ids.size(), count - 1);
    EXPECT_FALSE(ids.contains(gone));
    EXPECT_EQ(s.playlist().constLast().id, list[99].id) << "the moved entries stay where they were moved";
}

} // namespace
