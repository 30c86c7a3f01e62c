/*
 * Edits a station's playlist in the ways a user can (inserting, dropping, moving, linking and
 * removing rows) and checks both the list and what decks A and B hold afterwards. Tests build a
 * StationRig, fill the list with short generated files, perform the edit and compare titles, ids,
 * statuses and the number of changed signals. Inserts that start from URLs finish later, so those
 * tests wait through settleUntil or waitForSize before looking. insertAsNext, move, remove and
 * toggleLink take effect within the call and are checked straight after it.
 */
#include "Playout/Station/Station.h"

#include "Core/OnAir.h"
#include "Playout/StationTestRig.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

struct StationEditing : ::testing::Test {
    // Runs before the test body builds its rig, so the settings are cleared before any Station is
    // constructed.
    void SetUp() override { test::clearStationSettings(); }

    static QStringList titles(const Station& s) {
        QStringList list;
        for (const auto& item : s.playlist()) list << item.title;
        return list;
    }
    // The first match wins, so a file that is on the list twice is found at its upper row. A
    // missing path gives -1, which fails a comparison with an expected index instead of pointing
    // at some other row.
    static int indexOfPath(const Station& s, const QString& path) {
        for (int i = 0; i < s.playlist().size(); ++i)
            if (s.playlist()[i].url.toLocalFile() == path) return i;
        return -1;
    }
    // Looks up by id rather than by row, because edits and inserts shift the rows. An unknown id
    // records a failure, so the returned pending cannot make a test pass by accident.
    static Status statusOf(const Station& s, const QUuid& id) {
        for (const auto& item : s.playlist())
            if (item.id == id) return item.status;
        ADD_FAILURE() << "no such item";
        return Status::pending;
    }
    // A list a, b, c, … of short real files; A and B load the first two.
    static QList<PlaylistItem> letters(StationRig& rig, int count) {
        // Titles follow the index: a count of 3 gives a, b, c, and a count of 0 gives an empty
        // list, which one insertAsNext case relies on.
        QList<PlaylistItem> list;
        for (int i = 0; i < count; ++i) list << rig.item(QString(QChar('a' + i)), 1.0);
        return list;
    }
    // Waits for exactly this size, not for at least this size. The assertion returns only from
    // this helper: after a timeout the failure is recorded with the size, and the test body goes
    // on.
    static void waitForSize(StationRig& rig, qsizetype size) {
        ASSERT_TRUE(rig.settleUntil([&] { return rig.station->playlist().size() == size; })) << size;
    }
};

TEST_F(StationEditing, InsertIndexIsClampedWhenTheItemsArrive) {
    struct Case {
        std::optional<int> at;
        int expected;
    };
    // With five items on the list, -3 becomes 0 and 1000 becomes 5, the same place as no index at
    // all; 2 lies within the range and stays as it is.
    for (const Case c : {Case{-3, 0}, Case{1000, 5}, Case{std::nullopt, 5}, Case{2, 2}}) {
        StationRig rig;
        Station& s = *rig.station;
        s.setPlaylist(letters(rig, 5));
        const QString added = rig.file(QStringLiteral("Artiest - Nieuw"), 1.0);
        // Created after setPlaylist, so the changes made while filling the list and loading the
        // decks are not counted.
        QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
        s.insert({QUrl::fromLocalFile(added)}, c.at);
        waitForSize(rig, 6);
        // -99 stands for "no index" in the failure message, as -3 is a real case of its own.
        EXPECT_EQ(indexOfPath(s, added), c.expected) << c.at.value_or(-99);
        const PlaylistItem& item = s.playlist()[c.expected];
        // The file is called "Artiest - Nieuw": the part before the dash ends up as the artist,
        // the part after it as the title.
        EXPECT_EQ(item.title, "Nieuw");
        EXPECT_EQ(item.artist, "Artiest");
        EXPECT_NEAR(item.duration, 1.0, 1e-6);
        EXPECT_EQ(item.status, Status::pending);
        // Both decks already hold an item: the insertion is the only change.
        EXPECT_EQ(changes.count(), 1);
    }
}

// The end is the end of the list when the items are ready, not when they were asked for.
TEST_F(StationEditing, InsertAtTheEndCountsWhatArrivedMeanwhile) {
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 2));
    const QString added = rig.file(QStringLiteral("laat"), 1.0);
    s.insert({QUrl::fromLocalFile(added)}, std::nullopt);
    s.insert({QUrl::fromLocalFile(added)}, 1); // the same number, on the list as it is then
    // The title is left empty, so the row is named after the host of the URL.
    s.addStream(QUrl(QStringLiteral("https://radio.example.nl/")), QString(), 60, std::nullopt);
    s.addStream(QUrl(QStringLiteral("https://radio.example.nl/")), QString(), 60, 0);
    waitForSize(rig, 6);
    // Traced from a, b: the streams join without file reading, giving radio, a, b, radio. The
    // first file insert then lands behind the last stream, and the second takes index 1 of this
    // longer list, directly below the top stream. Had the positions been fixed at the time of the
    // call, the last laat would stand above the closing stream.
    EXPECT_EQ(titles(s), (QStringList{"radio.example.nl", "laat", "a", "b", "radio.example.nl", "laat"}));
}

// Folders are expanded with their sub-folders, sorted by path; hidden files,
// non-audio files, links to folders and what is no regular file stay out.
TEST_F(StationEditing, FoldersAndFilesThatAreNoAudio) {
    StationRig rig;
    Station& s = *rig.station;
    const QString root = test::TestEnvironment::home() + QStringLiteral("/drop");
    const QString outside = test::TestEnvironment::home() + QStringLiteral("/outside");
    QDir().mkpath(root + QStringLiteral("/sub"));
    QDir().mkpath(outside);
    auto wav = [&](const QString& path) {
        ASSERT_TRUE(test::writeConstantWav(path, 48000, 4800, 0.5f, 0.5f)) << qPrintable(path);
    };
    wav(root + QStringLiteral("/b.wav"));
    wav(root + QStringLiteral("/sub/a.wav"));
    wav(root + QStringLiteral("/.verborgen.wav"));
    wav(outside + QStringLiteral("/buiten.wav"));
    // The linked folder holds a valid sound file, so following the link would show up as a row
    // titled buiten.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));
    QFile text(root + QStringLiteral("/notities.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("geen audio");
    text.close();
    const QString fifo = root + QStringLiteral("/pijp.wav");
    // The name ends in .wav, so the extension alone does not give it away. Opening a FIFO for
    // reading blocks until something opens it for writing, and nothing here does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    s.setPlaylist(letters(rig, 2));
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // Only files that are no audio: nothing at all, not even a signal.
    s.insert({QUrl::fromLocalFile(root + QStringLiteral("/notities.txt"))}, std::nullopt);
    // The folder, then the FIFO named on its own: it must neither hang the reader nor be added.
    s.insert({QUrl::fromLocalFile(root), QUrl::fromLocalFile(fifo)}, std::nullopt);
    // Two letters plus b.wav and sub/a.wav make four.
    waitForSize(rig, 4);
    // The second half reads b, a because the order follows the path, not the title: /b.wav sorts
    // before /sub/a.wav.
    EXPECT_EQ(titles(s), (QStringList{"a", "b", "b", "a"}));
    EXPECT_EQ(s.playlist()[2].url.toLocalFile(), root + QStringLiteral("/b.wav"));
    EXPECT_EQ(s.playlist()[3].url.toLocalFile(), root + QStringLiteral("/sub/a.wav"));
    EXPECT_EQ(changes.count(), 1) << "the list of only non-audio files did nothing";
    // The condition is never true, so this runs for its whole time limit and gives a late,
    // unwanted insert the chance to appear before the size is checked again.
    rig.settleUntil([] { return false; }, 100);
    EXPECT_EQ(s.playlist().size(), 4);
}

TEST_F(StationEditing, FilesThatCannotBeReadAreLeftOut) {
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 3));
    const QString first = rig.file(QStringLiteral("eerste"), 1.0);
    const QString broken = test::TestEnvironment::home() + QStringLiteral("/kapot.wav");
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The extension says audio but the bytes do not, so this file can only be turned down on its
    // contents.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const QString fifo = test::TestEnvironment::home() + QStringLiteral("/pijp.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString third = rig.file(QStringLiteral("derde"), 1.0);
    // Six URLs go in and two come out. The unreadable file, the FIFO and both remote addresses
    // drop out, even the https one, since web streams join through addStream instead. What remains
    // keeps its order and goes in as one block at index 1, between a and b.
    s.insert({QUrl::fromLocalFile(first), QUrl::fromLocalFile(broken), QUrl::fromLocalFile(fifo),
              QUrl(QStringLiteral("ftp://example.nl/x.mp3")), QUrl(QStringLiteral("https://example.nl/y.mp3")),
              QUrl::fromLocalFile(third)},
             1);
    waitForSize(rig, 5);
    EXPECT_EQ(titles(s), (QStringList{"a", "eerste", "derde", "b", "c"}));
}

TEST_F(StationEditing, AddFromLibraryAsNext) {
    {
        StationRig rig;
        Station& s = *rig.station;
        QList<PlaylistItem> list = letters(rig, 6);
        // With rows 0 to 2 played, the decks load rows 3 and 4, so starting A makes row 3 the
        // playing one and leaves row 4 loaded on B.
        for (int i = 0; i < 3; ++i) list[i].status = Status::played;
        s.setPlaylist(list);
        ASSERT_TRUE(rig.ready(s.playerA()));
        s.start(s.playerA(), false, 0);
        ASSERT_EQ(s.playlist()[3].status, Status::playing);
        ASSERT_EQ(s.playlist()[4].status, Status::loaded);
        const QString added = rig.file(QStringLiteral("volgende"), 1.0);
        s.addFromLibrary({QUrl::fromLocalFile(added)}, true);
        waitForSize(rig, 7);
        // "Next" comes after the loaded row 4 too, not directly after the playing row 3, so the
        // item already waiting on B keeps its turn.
        EXPECT_EQ(indexOfPath(s, added), 5);
        const QString last = rig.file(QStringLiteral("achteraan"), 1.0);
        s.addFromLibrary({QUrl::fromLocalFile(last)}, false);
        waitForSize(rig, 8);
        // Without the "next" flag the item goes to the end: index 7 of 8.
        EXPECT_EQ(indexOfPath(s, last), 7);
    }
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = letters(rig, 3);
    for (auto& item : list) item.status = Status::played;
    s.setPlaylist(list);
    const QString added = rig.file(QStringLiteral("bovenaan"), 1.0);
    s.addFromLibrary({QUrl::fromLocalFile(added)}, true);
    waitForSize(rig, 4);
    EXPECT_EQ(indexOfPath(s, added), 0) << "nothing playing or loaded: the top, above played items";
    // The new item is the only one on the list that is not played, so the idle deck A takes it at
    // once.
    EXPECT_EQ(s.playerA().item()->url.toLocalFile(), added);
}

// The place is right after the last playing row or, when nothing plays, right after the last
// played row; otherwise it is the top. In played, playing, played, pending the playing row 1
// decides, giving 2, although a played row follows it. In pending, played, error the error row
// does not count, giving 2 as well. This differs from addFromLibrary, which goes above the played
// rows when nothing is playing or loaded.
TEST_F(StationEditing, InsertAsNextGoesAfterWhatPlaysOrPlayed) {
    using S = Status;
    const struct {
        QList<Status> before;
        int expected;
    } cases[] = {
        {{}, 0},
        {{S::pending, S::pending, S::pending}, 0},
        {{S::played, S::played, S::pending}, 2},
        {{S::played, S::playing, S::played, S::pending}, 2},
        {{S::playing, S::played, S::playing, S::error}, 3},
        {{S::pending, S::played, S::error}, 2},
    };
    for (const auto& c : cases) {
        StationRig rig;
        Station& s = *rig.station;
        QList<PlaylistItem> list = letters(rig, int(c.before.size()));
        s.setPlaylist(list);
        // Statuses are set after setPlaylist because filling the list already marks rows as loaded
        // on the decks; setting them last gives exactly the pattern in the table.
        for (int i = 0; i < list.size(); ++i) s.setStatus(list[i].id, c.before[i]);
        const QList<PlaylistItem> made{rig.item("verkeer-intro", 1.0), rig.item("verkeer", 1.0)};
        QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
        s.insertAsNext(made);
        // No waiting is needed: the items are ready-made, so they are placed within the call.
        ASSERT_EQ(s.playlist().size(), list.size() + 2);
        EXPECT_EQ(s.playlist()[c.expected].id, made[0].id) << c.expected;
        EXPECT_EQ(s.playlist()[c.expected + 1].id, made[1].id) << "one block, in its order";
        // At least one rather than exactly one, as an idle deck may load a new item and signal
        // that as well.
        EXPECT_GE(changes.count(), 1);
    }
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 2));
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    s.insertAsNext({});
    EXPECT_EQ(changes.count(), 1) << "an empty block still signals";
    EXPECT_EQ(s.playlist().size(), 2);
}

TEST_F(StationEditing, InsertAsNextFillsAnIdleMainPlayer) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem report = rig.item("verkeer", 1.0);
    // The list is empty and A holds nothing, so the inserted item goes straight onto the deck,
    // within the same call.
    s.insertAsNext({report});
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->id, report.id);
    EXPECT_EQ(s.playlist()[0].status, Status::loaded);
}

TEST_F(StationEditing, NewItemsInASilentAutomaticStationOnAirStart) {
    using Add = std::function<void(StationRig&, const QString& path)>;
    // Three routes onto the list, two that first have to read the file and one with a ready-made
    // item. Each must wake the automation in the same way.
    const struct {
        const char* name;
        Add add;
    } adds[] = {
        {"appended", [](StationRig& rig, const QString& path) { rig.station->insert({QUrl::fromLocalFile(path)}, {}); }},
        {"from the library as next",
         [](StationRig& rig, const QString& path) { rig.station->addFromLibrary({QUrl::fromLocalFile(path)}, true); }},
        {"as next", [](StationRig& rig, const QString& path) {
             rig.station->insertAsNext({PlaylistItem(QUrl::fromLocalFile(path), "nieuw", "Artiest", 3.0)});
         }}};
    for (const auto& c : adds) {
        SCOPED_TRACE(c.name);
        StationRig rig;
        Station& s = *rig.station;
        s.setAutoMode(true);
        // Only played items: the automation has nothing to start, dead air.
        QList<PlaylistItem> played = letters(rig, 2);
        for (auto& item : played) item.status = Status::played;
        s.setPlaylist(played);
        // The file lasts 3 seconds, longer than the 1 second of rendering allowed below, so A is
        // still playing when its state is checked.
        c.add(rig, rig.file("nieuw", 3.0));
        ASSERT_TRUE(rig.renderUntil([&] { return rig.firstSound(rig.outA) >= 0; }, 1.0)) << "no sound within 1 s";
        EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
        EXPECT_TRUE(test::logHas("Automatisch: er speelde niets – A start"));
    }
}

TEST_F(StationEditing, NewItemsWaitInLiveModeOffAirOrBehindAPause) {
    // Each row takes away one condition for an automatic start: automatic mode, being on air, or a
    // main player that is not paused. The paused row has the other two in place, so only the pause
    // can hold the new item back.
    const struct {
        const char* name;
        bool automatic;
        bool onAir;
        bool paused;
    } waits[] = {{"live", false, true, false}, {"off air", true, false, false}, {"paused", true, true, true}};
    for (const auto& c : waits) {
        SCOPED_TRACE(c.name);
        StationRig rig;
        Station& s = *rig.station;
        OnAir::shared().setIsOn(c.onAir);
        s.setAutoMode(c.automatic);
        // A is paused in the middle of an item before the new one arrives, so the new item can
        // only go to B, which must not start either.
        if (c.paused) {
            s.setPlaylist({rig.item("gepauzeerd", 5.0)});
            ASSERT_TRUE(rig.ready(s.playerA()));
            s.start(s.playerA(), false, 0);
            s.playerA().pause();
        }
        s.insertAsNext({rig.item("wacht", 3.0)});
        rig.render(0.5);
        // The on-air switch is shared between stations, so it is put back on before the next row
        // or test builds its own rig.
        OnAir::shared().setIsOn(true);
        EXPECT_NE(s.playerB().state(), DeckPlayer::State::playing);
        if (!c.paused) {
            EXPECT_NE(s.playerA().state(), DeckPlayer::State::playing);
        }
        EXPECT_FALSE(test::lastLogContaining("Automatisch: er speelde niets"));
    }
}

TEST_F(StationEditing, RowDraggedOutAndDroppedBack) {
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 3));
    // A copy, because the drop at the top further down shifts the rows: index 2 then holds b
    // instead of c.
    const PlaylistItem row = s.playlist()[2];

    // dragProvider hands ownership of the data to the caller, hence the unique_ptr. It also
    // remembers the row in playlistDrag, which is how a later drop is recognised as the station's
    // own.
    std::unique_ptr<QMimeData> drag(s.dragProvider(row));
    EXPECT_EQ(drag->urls(), QList<QUrl>{row.url});
    ASSERT_TRUE(s.playlistDrag());
    EXPECT_EQ(s.playlistDrag()->url, row.url);
    // The limit is 30 seconds on the rig's clock. At 29.9 the drop still counts as the dragged row
    // coming back; at exactly 30.0, below, it is treated as a new file.
    rig.clock.advance(29.9);
    s.insert(*drag, 0);
    ASSERT_TRUE(rig.settleUntil([&] { return !s.playlistDrag(); })) << "recognised and cleared";
    rig.settleUntil([] { return false; }, 200);
    EXPECT_EQ(s.playlist().size(), 3) << "its own row is not inserted again";

    // Dragging the row again starts a new period, so the 29.9 seconds from before do not count
    // towards this one.
    drag.reset(s.dragProvider(row));
    rig.clock.advance(30.0);
    s.insert(*drag, 0);
    waitForSize(rig, 4);
    EXPECT_EQ(s.playlist()[0].url, row.url);
    // The same file, but a new row with an id of its own, so the original and the copy can be
    // edited separately.
    EXPECT_NE(s.playlist()[0].id, row.id);
    EXPECT_TRUE(s.playlistDrag()) << "a late drop leaves the drag as it was";

    // Two URLs are always a drop from outside, even with the dragged row among them.
    QMimeData two;
    two.setUrls({row.url, s.playlist()[1].url});
    s.insert(two, std::nullopt);
    // Four rows plus both URLs. The drag from the late drop is still remembered at this point, yet
    // it does not swallow either of them.
    waitForSize(rig, 6);

    // A stream row hands over nothing and is not remembered.
    StationRig other;
    PlaylistItem stream(QUrl(QStringLiteral("https://radio.example.nl/live")), QStringLiteral("Live"), {}, 60);
    std::unique_ptr<QMimeData> streamDrag(other.station->dragProvider(stream));
    EXPECT_TRUE(streamDrag->urls().isEmpty());
    EXPECT_FALSE(other.station->playlistDrag());
}

TEST_F(StationEditing, DropsOfNonFileURLsInsertNothing) {
    StationRig rig;
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.nl/a.mp3"))});
    // The text looks like a local path on purpose: it must not serve as a fallback when the URLs
    // yield no file.
    data.setText(QStringLiteral("/etc/passwd"));
    // The optional tells "not called yet" apart from "called with an empty list", which is the
    // result expected first.
    std::optional<QList<QUrl>> got;
    Station::urls(data, [&](QList<QUrl> list) { got = list; });
    EXPECT_FALSE(got) << "the completion comes later, on the main thread";
    ASSERT_TRUE(rig.settleUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(got->isEmpty());

    const QString file = rig.file(QStringLiteral("los"), 1.0);
    QMimeData mixed;
    mixed.setUrls({QUrl(QStringLiteral("https://example.nl/a.mp3")), QUrl::fromLocalFile(file)});
    // Without this reset the next wait would end immediately on the result of the first call.
    got.reset();
    Station::urls(mixed, [&](QList<QUrl> list) { got = list; });
    ASSERT_TRUE(rig.settleUntil([&] { return got.has_value(); }));
    // The web address is dropped on its own; it does not make the whole drop fail.
    EXPECT_EQ(*got, QList<QUrl>{QUrl::fromLocalFile(file)});
}

TEST_F(StationEditing, MoveByOffsets) {
    struct Case {
        QSet<int> from;
        int to;
        const char* expected;
    };
    // The target counts rows as they stand before the move. Moving rows 0 and 1 to 4 puts a and b
    // in front of e: c, d, a, b, e. Rows 0 and 4 to 2 meet in front of c: b, a, e, c, d. A target
    // of 99 means the end, and selected rows keep their relative order.
    const Case cases[] = {
        {{0, 1}, 4, "cdabe"}, {{3}, 0, "dabce"}, {{0, 4}, 2, "baecd"},
        {{1}, 5, "acdeb"},    {{2}, 2, "abcde"}, {{1, 3}, 99, "acebd"},
    };
    for (const Case& c : cases) {
        StationRig rig;
        Station& s = *rig.station;
        s.setPlaylist(letters(rig, 5));
        const QUuid onA = s.playerA().item()->id;
        const QUuid onB = s.playerB().item()->id;
        QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
        s.move(c.from, c.to);
        EXPECT_EQ(titles(s).join(QString()), QString::fromLatin1(c.expected)) << c.expected;
        // One signal per move, also for row 2 to 2, where the order stays the same.
        EXPECT_EQ(changes.count(), 1);
        // In the case of row 3 to 0, d ends up above a, yet A still holds a: the order of the list
        // does not reload a deck that is already filled.
        EXPECT_EQ(s.playerA().item()->id, onA) << "a deck that holds an item keeps it";
        EXPECT_EQ(s.playerB().item()->id, onB);
        EXPECT_EQ(statusOf(s, onA), Status::loaded);
        EXPECT_EQ(statusOf(s, onB), Status::loaded);
    }
}

TEST_F(StationEditing, RemoveKeepsWhatIsOnAir) {
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 4));
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.start(s.playerA(), false, 0);
    const QUuid playing = s.playlist()[0].id;
    const QUuid loadedOnB = s.playlist()[1].id;
    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // Three kinds of id in one call: the playing item is kept, the one loaded on B is removed and
    // ejected, and the unknown one is ignored.
    s.remove({playing, loadedOnB, QUuid::createUuid()});
    EXPECT_EQ(titles(s), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(statusOf(s, playing), Status::playing);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    ASSERT_TRUE(s.playerB().item());
    EXPECT_EQ(s.playerB().item()->title, "c") << "the ejected deck loads the first pending item left";
    EXPECT_EQ(s.playlist()[1].status, Status::loaded);
    EXPECT_EQ(changes.count(), 2) << "the removal, then the load";

    QSet<QUuid> all;
    for (const auto& item : s.playlist()) all.insert(item.id);
    s.remove(all);
    EXPECT_EQ(titles(s), (QStringList{"a"}));
    // The set held the playing item as well, which stays. With c and d gone, nothing pending is
    // left for B to load.
    EXPECT_FALSE(s.playerB().item());
}

TEST_F(StationEditing, ToggleLink) {
    StationRig rig;
    Station& s = *rig.station;
    s.setPlaylist(letters(rig, 4));
    // B has to be ready first; otherwise the check below that a link change reloads nothing could
    // not tell a reload from the first load.
    ASSERT_TRUE(rig.ready(s.playerB()));
    QList<PlaylistItem> list = s.playlist();
    const QSet<QUuid> selection{list[1].id, list[2].id, list[3].id};
    // Linking c alone beforehand makes the selection b, c, d a mixed one.
    s.toggleLink({list[2].id});
    ASSERT_EQ(s.playlist()[2].linkNext, std::optional(true));

    QSignalSpy changes(&s.playlistChanges(), &ChangeNotifier::changed);
    // A mixed selection is linked as a whole: c stays linked instead of flipping to unlinked. Only
    // when every selected row is linked, as in the second call below, does the toggle remove the
    // links.
    s.toggleLink(selection | QSet<QUuid>{QUuid::createUuid()});
    EXPECT_EQ(changes.count(), 3) << "once per found item";
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.playlist()[i].linkNext, std::optional(true)) << i;
    EXPECT_EQ(s.playerB().item()->linkNext, std::optional(true)) << "the deck's copy agrees";
    EXPECT_FALSE(s.playerB().isLoading()) << "a link change reloads nothing";
    EXPECT_EQ(s.playerB().state(), DeckPlayer::State::ready);
    EXPECT_TRUE(s.isLinked(list[1].id));

    s.toggleLink(selection);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(s.playlist()[i].linkNext.has_value()) << "unset, never false";
    EXPECT_FALSE(s.playerB().item()->linkNext.has_value());
    EXPECT_FALSE(s.playlist()[0].linkNext.has_value());

    changes.clear();
    s.toggleLink({QUuid::createUuid()});
    EXPECT_EQ(changes.count(), 0);
}

// Anything but a regular local file or a web address becomes an error when a deck
// takes it, and the next pending item is loaded in its place.
TEST_F(StationEditing, ItemsThatCannotBeLoadedTurnError) {
    StationRig rig;
    Station& s = *rig.station;
    QList<PlaylistItem> list = letters(rig, 3);
    ASSERT_TRUE(QFile::remove(list[0].url.toLocalFile()));
    PlaylistItem ftp = list[1];
    // statusOf finds items by id, so the copies of b need ids of their own to be told apart from
    // it.
    ftp.id = QUuid::createUuid();
    ftp.url = QUrl(QStringLiteral("ftp://example.nl/a.wav"));
    PlaylistItem fifo = list[1];
    fifo.id = QUuid::createUuid();
    const QString pipe = test::TestEnvironment::home() + QStringLiteral("/pijp.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    fifo.url = QUrl::fromLocalFile(pipe);
    s.setPlaylist({list[0], ftp, fifo, list[1], list[2]});
    // The missing file and the ftp address fail within setPlaylist, so no waiting is needed. The
    // FIFO goes onto A and fails later, when b is already on B; that leaves c for A.
    EXPECT_EQ(statusOf(s, list[0].id), Status::error);
    EXPECT_EQ(statusOf(s, ftp.id), Status::error);
    EXPECT_EQ(s.playerB().item()->id, list[1].id);
    // The FIFO is refused by the reader (never opened for reading), then A moves on.
    ASSERT_TRUE(rig.settleUntil([&] { return statusOf(s, fifo.id) == Status::error; }));
    ASSERT_TRUE(rig.settleUntil([&] { return s.playerA().item() && s.playerA().item()->id == list[2].id; }));
    EXPECT_TRUE(rig.ready(s.playerA()));
    EXPECT_EQ(statusOf(s, list[2].id), Status::loaded);
}

} // namespace
