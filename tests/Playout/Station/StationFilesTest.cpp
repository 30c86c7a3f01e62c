/*
 * Opens, clears and saves playlists as files, directly and through the file panels, and checks
 * what the station keeps. Tests write list files into a folder under the test home, let the
 * station open them and compare titles, ids and deck contents. Rows from the station's own format
 * are in place when openPlaylist returns, while sound files named in an M3U list arrive later and
 * are waited for. Saving runs on a queue, so flushSave has to come before a written file is read
 * back.
 */
#include "Playout/Stored/PlaylistFile.h"
#include "Playout/Station/SavedState.h"

#include "Playout/StationTestRig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using vorn::test::StationRig;
using Status = PlaylistItem::Status;

namespace {

QString listFolder() {
    const QString path = test::TestEnvironment::home() + QStringLiteral("/lijsten");
    QDir().mkpath(path);
    return path;
}

// Truncates, so writing the same name again replaces the earlier list. The full path is returned
// to allow use directly inside a call.
QString writeList(const QString& name, const QByteArray& bytes) {
    const QString path = listFolder() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList titles(const Station& s) {
    QStringList list;
    for (const auto& item : s.playlist()) list.append(item.title);
    return list;
}

struct StationFiles : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }

    // The station with a playlist of short files, A playing the first when asked.
    void start(StationRig& rig, const QStringList& names, bool playA) {
        QList<PlaylistItem> list;
        for (const QString& name : names) list.append(rig.item(name, 4));
        rig.station->setPlaylist(list);
        if (!playA) return;
        // These assertions leave only this helper; after a failure the calling test still goes on.
        ASSERT_TRUE(rig.ready(rig.station->playerA()));
        rig.station->start(rig.station->playerA(), false, 0);
        rig.render(0.1);
        ASSERT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing);
    }

    // The panel the station opened, on the window the test made active.
    static QFileDialog* openPanel() {
        // Processes events for at most 100 rounds, so a panel that never opens gives nullptr
        // instead of a hang. Only visible panels count, so one that has been closed is not
        // returned a second time.
        for (int i = 0; i < 100; ++i) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
            QCoreApplication::processEvents();
        }
        return nullptr;
    }
};

TEST_F(StationFiles, OpeningAnOwnListKeepsWhatPlaysAndGivesNewPendingItems) {
    StationRig rig;
    Station& s = *rig.station;
    const QList<PlaylistItem> saved{rig.item("uit-lijst-1", 4), rig.item("uit-lijst-2", 4)};
    const QString path = writeList("eigen.vornlist", PlaylistFile::encode(saved));
    start(rig, {"speelt", "idle-b", "weg"}, true);
    const QUuid playing = s.playerA().item()->id;
    ASSERT_EQ(s.playerB().item()->title, "idle-b");

    s.openPlaylist(QUrl::fromLocalFile(path));
    // The row loaded on B and the pending one both make way; only the playing row stays, above the
    // opened items.
    EXPECT_EQ(titles(s), (QStringList{"speelt", "uit-lijst-1", "uit-lijst-2"}));
    EXPECT_EQ(s.playerA().item()->id, playing);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::playing);
    ASSERT_TRUE(s.playerB().item());
    EXPECT_EQ(s.playerB().item()->id, s.playlist()[1].id) << "B emptied, then loaded with the first opened item";
    EXPECT_EQ(s.playlist()[1].status, Status::loaded);
    EXPECT_EQ(s.playlist()[2].status, Status::pending);
    // The ids from the file are not taken over. Opening the same list again therefore gives new
    // rows each time, as the second round below shows.
    EXPECT_NE(s.playlist()[1].id, saved[0].id);

    const QUuid firstOpen = s.playlist()[2].id;
    s.openPlaylist(QUrl::fromLocalFile(path));
    EXPECT_EQ(titles(s), (QStringList{"speelt", "uit-lijst-1", "uit-lijst-2"}));
    EXPECT_NE(s.playlist()[2].id, firstOpen) << "new ids again";
}

TEST_F(StationFiles, AFileThatCannotBeReadChangesNothing) {
    StationRig rig;
    Station& s = *rig.station;
    start(rig, {"blijft-1", "blijft-2", "blijft-3"}, false);
    const QList<PlaylistItem> before = s.playlist();
    const QString fifo = listFolder() + "/fifo.vornlist";
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    // Five ways to fail: contents that are no valid list, bytes that are not UTF-8, a last
    // extension of .txt despite proper M3U contents, a path that does not exist, and a FIFO, which
    // would block a plain read.
    for (const QString& path :
         {writeList("kapot.vornlist", "[{\"title\": 1}]"), writeList("niet-utf8.m3u", "a.mp3\n\xFF\xFE.mp3\n"),
          writeList("lijst.m3u.txt", "#EXTM3U\n"), listFolder() + "/bestaat-niet.m3u", fifo})
        s.openPlaylist(QUrl::fromLocalFile(path));
    EXPECT_EQ(s.playlist(), before);
    EXPECT_EQ(s.playerA().item()->title, "blijft-1");
    EXPECT_EQ(s.playerB().item()->title, "blijft-2");
}

TEST_F(StationFiles, AnM3UListClearsThePlaylistEvenWithoutEntries) {
    // Read as a list (an upper-case extension too), a list of comments still clears
    // the playlist, keeping what plays on A.
    StationRig rig;
    Station& s = *rig.station;
    start(rig, {"op-a", "op-b", "wacht"}, true);
    // A byte order mark, Windows line ends and an #EXTINF line without an address after it: a
    // valid list that names nothing.
    s.openPlaylist(QUrl::fromLocalFile(writeList("LEEG.M3U8", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,Niets\r\n")));
    EXPECT_EQ(titles(s), QStringList{"op-a"});
    // B is emptied along with the list, and there is no pending row to fill it again.
    EXPECT_FALSE(s.playerB().item());
}

// Streams join at once, every one before the files, which follow when they are read.
TEST_F(StationFiles, AnM3UListGivesStreamItemsThenItsFiles) {
    StationRig rig;
    Station& s = *rig.station;
    const QString song = rig.file(QStringLiteral("lied"), 3);
    // The local file stands between two streams. The second stream has its scheme in capitals and
    // no #EXTINF line, so it must be recognised regardless of case and has no title of its own.
    const QByteArray list = "#EXTM3U\n#EXTINF:123,Radio Een\nhttps://stream.example.nl/een.mp3\n" +
                            QFile::encodeName(song) + "\nHTTP://radio.example.org:8000/live\n";
    s.openPlaylist(QUrl::fromLocalFile(writeList("mix.m3u", list)));
    ASSERT_TRUE(rig.settleUntil([&] { return s.playlist().size() == 3; }));
    const PlaylistItem& een = s.playlist()[0];
    EXPECT_TRUE(een.isStream());
    EXPECT_EQ(een.title, QStringLiteral("Radio Een"));
    // The 123 seconds from the #EXTINF line are not used; the stream gets an hour.
    EXPECT_EQ(een.duration, 3600);
    EXPECT_EQ(s.playlist()[1].title, QStringLiteral("radio.example.org")) << "an empty title takes the host";
    EXPECT_TRUE(s.playlist()[1].isStream());
    // Second in the file but last on the playlist, because it had to be read first.
    EXPECT_EQ(s.playlist()[2].url, QUrl::fromLocalFile(song));
}

TEST_F(StationFiles, ClearingKeepsOnlyWhatPlaysOrPauses) {
    {
        StationRig rig;
        Station& s = *rig.station;
        start(rig, {"een", "twee", "drie"}, false);
        ASSERT_TRUE(s.playerA().item() && s.playerB().item());
        // Both decks are only loaded here, and loaded is not enough to stay: rows and decks are
        // emptied.
        s.clearPlaylist();
        EXPECT_TRUE(s.playlist().isEmpty());
        EXPECT_FALSE(s.playerA().item());
        EXPECT_FALSE(s.playerB().item());
    }
    StationRig rig;
    Station& s = *rig.station;
    start(rig, {"een", "twee", "drie"}, false);
    ASSERT_TRUE(rig.ready(s.playerB()));
    s.start(s.playerB(), false, 0);
    rig.render(0.1);
    // B is paused and A merely loaded, so what stays depends on the state of a deck, not on which
    // deck it is.
    s.playerB().pause();
    ASSERT_EQ(s.playerB().state(), DeckPlayer::State::paused);
    s.clearPlaylist();
    EXPECT_EQ(titles(s), QStringList{"twee"});
    EXPECT_FALSE(s.playerA().item());
    EXPECT_EQ(s.playerB().item()->title, "twee");
    rig.render(1.2);
    // Waits for the write, so the state file can be read on the next line.
    Station::flushSave();
    const auto state = Station::SavedState::decode(contents(Station::stateURL().toLocalFile()));
    ASSERT_TRUE(state) << "clearing asks for a save";
    EXPECT_EQ(state->playlist.size(), 1);
}

TEST_F(StationFiles, SavePanelWritesTheOwnListAllPending) {
    StationRig rig;
    Station& s = *rig.station;
    start(rig, {"speelt", "geladen", "gespeeld"}, true);
    // The list now holds a playing, a loaded and a played row, so "all pending" in the file cannot
    // come about by itself.
    s.setStatus(s.playlist()[2].id, Status::played);
    QWidget window;
    window.show();
    // The panel attaches itself to the active window, so there must be one before it is opened.
    QApplication::setActiveWindow(&window);

    const QString target = listFolder() + "/Playlist.vornlist";
    // A file of that name already exists, so the save has to replace it.
    writeList("Playlist.vornlist", "een eerdere lijst");
    s.savePlaylistWithPanel();
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(panel->nameFilters().join(";"), "Vorn-playlist (*.vornlist)");
    EXPECT_EQ(QFileInfo(panel->selectedFiles().value(0)).fileName(), "Playlist.vornlist");
    panel->setDirectory(listFolder());
    panel->selectFile(target);
    // Otherwise the existing file would bring up a question that nobody answers, and accept would
    // not finish.
    panel->setOption(QFileDialog::DontConfirmOverwrite);
    // QFileDialog declares accept as protected, while it is public in QDialog. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(panel)->accept();
    Station::flushSave(); // written on the save queue

    const auto written = PlaylistFile::decode(contents(target));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 3);
    // Reads the raw JSON, to see the status as it is stored rather than as decode returns it.
    for (const QJsonValue& element : QJsonDocument::fromJson(contents(target)).array())
        EXPECT_EQ(element.toObject()["status"], "pending");
    EXPECT_EQ(s.playlist()[0].status, Status::playing) << "the running playlist is not changed";
    EXPECT_EQ(s.playlist()[2].status, Status::played);

    s.savePlaylistWithPanel();
    panel = openPanel();
    ASSERT_TRUE(panel);
    panel->reject();
    EXPECT_TRUE(PlaylistFile::decode(contents(target))) << "a cancelled panel writes nothing";

    // Written off the main thread, as the list stood when it was asked for.
    const QString later = listFolder() + "/Later.vornlist";
    s.savePlaylist(QUrl::fromLocalFile(later));
    // Clears the list before the queue is flushed. The file must still hold all three rows, so the
    // save works from a copy made at the call.
    s.clearPlaylist();
    Station::flushSave();
    const auto snapshot = PlaylistFile::decode(contents(later));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->size(), 3);
}

TEST_F(StationFiles, OpenPanelOffersTheThreeListTypes) {
    StationRig rig;
    Station& s = *rig.station;
    const QString path = writeList("open.vornlist", PlaylistFile::encode({rig.item("geopend", 4)}));
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    s.openPlaylistWithPanel();
    QFileDialog* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(panel->nameFilters().join(";").contains("*.vornlist *.m3u *.m3u8"));
    panel->setDirectory(listFolder());
    panel->selectFile(path);
    static_cast<QDialog*>(panel)->accept();
    // The station started empty and its own format needs no waiting, so the row is there as soon
    // as the panel is accepted.
    EXPECT_EQ(titles(s), QStringList{"geopend"});
}

} // namespace
