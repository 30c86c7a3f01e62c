#include "Library/FolderWatcher.h"

#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "ImportTestSupport.h"
#include "Library/TrackDatabase.h"
#include "TrackDatabaseTestSupport.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

const QString rescanLine = QStringLiteral("Wijziging in muziekmap: opnieuw scannen");

// The watcher over one watched folder, with its delays shortened: batches after
// 0.2 s, the rescan 1 s after the last batch.
class FolderWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl"); // the texts as shown, the forms of a count included
        DecoderFrameSource::install();
        Settings::setFlag("autoMeasureBPM", false);
        TrackDatabase::shared();
        FolderWatcher::shared().setTimings({200, 1000, 300});
        QSignalSpy first(&Library::shared(), &Library::tracksChanged);
        ASSERT_TRUE(first.wait(10000));
        root = TestEnvironment::home() + "/Muziek";
        QDir().mkpath(root);
        original = makeFile(TestEnvironment::home() + "/bron.wav", "sine=f=440:d=0.3");
    }
    void watch(const QString& folder) {
        QDir().mkpath(folder);
        TrackDatabase::shared().addFolder(folder);
        QSignalSpy folders(&Library::shared(), &Library::foldersChanged);
        Library::shared().reload();
        ASSERT_TRUE(folders.wait(10000));
        ASSERT_TRUE(FolderWatcher::shared().watching());
    }
    void put(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(original, path)) << path.toStdString();
    }
    static QString sql(const QString& query) { return sqliteCLI(TrackDatabase::filePath(), query); }
    static int rows() { return sql("SELECT COUNT(*) FROM tracks").toInt(); }
    QString root, original;
};

} // namespace

// Files dropped into a watched folder in several bursts are imported once each by
// one rescan after the last burst; a file deleted later shows as missing.
TEST_F(FolderWatcherTest, DroppedFilesAreImportedOnceAndADeletedOneShowsMissing) {
    watch(root);
    EXPECT_EQ(logCount("Mappen bewaken: 1 map(pen)"), 1);
    FolderWatcher::shared().update(); // the same list: nothing restarts
    EXPECT_EQ(logCount("Mappen bewaken: 1 map(pen)"), 1);

    QSignalSpy batches(&FolderWatcher::shared(), &FolderWatcher::batchDelivered);
    StatusRecorder recorder;
    for (int burst = 0; burst < 4; ++burst) {
        for (int i = 0; i < 5; ++i) put(QStringLiteral("%1/Artiest - Nummer %2%3.wav").arg(root).arg(burst).arg(i));
        QTest::qWait(400); // a batch per burst, each within the rescan's delay of the last
    }
    ASSERT_TRUE(waitForClosing("20 nummers verwerkt", 30000));
    EXPECT_GE(batches.size(), 2);
    EXPECT_EQ(logCount(rescanLine), 1);
    EXPECT_TRUE(recorder.texts().contains("Importeren 20 / 20"));
    EXPECT_EQ(rows(), 20);
    EXPECT_EQ(sql("SELECT COUNT(DISTINCT path) FROM tracks"), "20");

    const QString gone = root + "/Artiest - Nummer 12.wav";
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(QTest::qWaitFor([] { return logCount(rescanLine) == 2 && !Library::shared().importing(); }, 15000));
    EXPECT_EQ(rows(), 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const LibraryTrack* track = trackAt(gone);
            return track && track->missing();
        },
        15000));
    const LibraryTrack* kept = trackAt(root + "/Artiest - Nummer 11.wav");
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->missing());
}

// New sub-folders are watched as they appear, also when renamed; a link back up the
// tree is not followed; a FIFO in the folder brings nothing in and hangs nothing.
TEST_F(FolderWatcherTest, NewSubFoldersAreWatchedAndLinksAreNotFollowed) {
    QDir().mkpath(root + "/a/b");
    ASSERT_TRUE(QFile::link(root, root + "/a/lus"));        // a loop through a link
    ASSERT_TRUE(QFile::link(root + "/a", root + "/ook-a")); // a second way into a/
    watch(root);
    EXPECT_EQ(FolderWatcher::shared().watchCount(), 3); // root, a, a/b

    QSignalSpy batches(&FolderWatcher::shared(), &FolderWatcher::batchDelivered);
    ASSERT_TRUE(QDir().mkpath(root + "/nieuw/dieper"));
    QTest::qWait(100);
    put(root + "/nieuw/dieper/eerste.wav");
    ASSERT_TRUE(waitForClosing("1 nummer verwerkt", 20000));
    EXPECT_EQ(FolderWatcher::shared().watchCount(), 5);

    ASSERT_TRUE(QDir().rename(root + "/nieuw", root + "/hernoemd"));
    ASSERT_TRUE(::mkfifo(QFile::encodeName(root + "/a/pijp.wav").constData(), 0600) == 0);
    QTest::qWait(100);
    put(root + "/hernoemd/dieper/tweede.wav");
    put(root + "/a/b/derde.wav");
    ASSERT_TRUE(waitForClosing("3 nummers verwerkt", 20000)); // the rename moved the first file too
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks WHERE path = '" + root + "/hernoemd/dieper/tweede.wav'"), "1");
    EXPECT_EQ(FolderWatcher::shared().watchCount(), 5);
    put(root + "/hernoemd/vierde.wav"); // the renamed folder itself is still watched
    ASSERT_TRUE(waitForClosing("1 nummer verwerkt", 20000));

    // A sub-folder moved out of the tree is no longer watched, nor what lies below it.
    ASSERT_TRUE(QDir().rename(root + "/a/b", TestEnvironment::home() + "/buiten"));
    ASSERT_TRUE(QTest::qWaitFor([] { return FolderWatcher::shared().watchCount() == 4; }, 5000));
    ASSERT_TRUE(QDir().rename(TestEnvironment::home() + "/buiten", root + "/a/b"));
    ASSERT_TRUE(QTest::qWaitFor([] { return FolderWatcher::shared().watchCount() == 5; }, 5000));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM tracks WHERE path LIKE '%pijp.wav' OR path LIKE '%/lus/%' OR path LIKE '%/ook-a/%'"),
              "0");

    // Removing a sub-folder ends its watches.
    ASSERT_TRUE(QDir(root + "/hernoemd").removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([] { return FolderWatcher::shared().watchCount() == 3; }, 5000));
}

// A watched folder that goes away is logged and, once back, watched again.
TEST_F(FolderWatcherTest, AWatchedFolderThatGoesAwayIsWatchedAgainWhenBack) {
    const QString folder = root + "/Weg";
    watch(folder);
    ASSERT_TRUE(QDir().rename(folder, root + "/Elders"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return logCount("Muziekmap niet bereikbaar: " + folder) == 1; }, 5000));
    put(root + "/Elders/niet hier.wav"); // no longer the watched folder
    QTest::qWait(1500);
    EXPECT_EQ(logCount(rescanLine), 0);

    QDir().mkpath(folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logCount("Muziekmap weer bereikbaar: " + folder) == 1; }, 5000));
    put(folder + "/terug.wav");
    ASSERT_TRUE(waitForClosing("1 nummer verwerkt", 20000));
    EXPECT_EQ(sql("SELECT path FROM tracks"), folder + "/terug.wav");
}

// Watching off, or no folders: no watch and no line; a file the program writes
// itself into a watched folder starts no rescan.
TEST_F(FolderWatcherTest, WatchingFollowsTheSettingTheFoldersAndIgnoresOwnWrites) {
    FolderWatcher::shared().update();
    EXPECT_FALSE(FolderWatcher::shared().watching());
    EXPECT_EQ(logCount("Mappen bewaken: 0 map(pen)"), 0);

    watch(root);
    QSignalSpy batches(&FolderWatcher::shared(), &FolderWatcher::batchDelivered);
    // Written in place, as the recorder writes a take.
    FolderWatcher::shared().noteOwnWrite(root + "/eigen opname.wav");
    {
        QFile own(root + "/eigen opname.wav");
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(QByteArray(1000, '\0'));
    }
    QTest::qWait(800);
    EXPECT_EQ(batches.size(), 0);

    Settings::setFlag("library.watch", false);
    FolderWatcher::shared().update();
    EXPECT_FALSE(FolderWatcher::shared().watching());
    EXPECT_TRUE(FolderWatcher::shared().watched().isEmpty());
    put(root + "/later.wav");
    QTest::qWait(800);
    EXPECT_EQ(batches.size(), 0);

    Settings::setFlag("library.watch", true);
    FolderWatcher::shared().update();
    EXPECT_TRUE(FolderWatcher::shared().watching());
    EXPECT_EQ(FolderWatcher::shared().watched(), QStringList{root});
}
