/*
 * Obstructs a database's writes in five ways (a lock held by another process, a full disk,
 * unwritable -wal and -shm files, a read-only mount, a trigger that refuses rows) and checks what
 * becomes of the queue. The cases queue writes, mostly through air(), then read the state from
 * writeProblem(), the pending count and the captured log. Where the writes can go through in the
 * end, writtenWithin() waits for the queue to drain, and after close() the sqlite3 program counts
 * the rows from outside.
 */
#include "TrackDatabaseTestSupport.h"

#include "Core/AppLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <optional>

using namespace vorn;
using namespace vorn::test;

namespace {

// The waiting writes are tried again every second; a test gives them a few tries.
bool writtenWithin(TrackDatabase& database, int milliseconds) {
    // Asks for an empty queue first and only then for waitForWrites() to confirm it, so a queue
    // that is still stuck costs a 50 ms sleep per round. At one retry a second, the 5000 ms used
    // below leaves room for about five tries.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (database.pendingWriteCount() == 0 && database.waitForWrites()) return true;
        QThread::msleep(50);
    }
    return false;
}

// Counts lines, not occurrences: a line that has the text twice counts once. The match is
// case-sensitive.
int linesWith(const QStringList& lines, const QString& text) {
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QString& line) { return line.contains(text); }));
}

} // namespace

// air() and expectAired() belong together: expectAired(count) holds only if air() ran once for
// each n from 0 to count - 1, in rising order. A repeated n would bring that file's play count to
// 2 and drop it from the first check.
class TrackDatabaseFailingWrites : public TrackDatabaseFile {
protected:
    // One airing of a file as playout reports it: registered, counted, in the history.
    static void air(TrackDatabase& database, int n) {
        // Padded to four digits: n = 7 gives /Music/0007.mp3. One airing queues three writes
        // (register, mark, history), the number the closing message further down counts on.
        const QString file = QStringLiteral("/Music/%1.mp3").arg(n, 4, 10, QLatin1Char('0'));
        database.registerItem(item(file, QStringLiteral("Titel %1").arg(n)));
        database.markPlayed(file);
        database.addHistory(item(file, QStringLiteral("Titel %1").arg(n)),
                            QDateTime::fromSecsSinceEpoch(1'700'000'000 + n, Qt::UTC), 100, "A");
    }
    // Every airing stored: one row per file counted once, the history complete and in order.
    void expectAired(int count) {
        // The filter leaves out rows that were registered but not played, such as jingle.mp3 in
        // the lock case.
        EXPECT_EQ(cli("SELECT count(*) FROM tracks WHERE play_count = 1;"), QString::number(count));
        EXPECT_EQ(cli("SELECT count(*) FROM history;"), QString::number(count));
        // Pairs each history row with the next id and counts pairs that do not move forward in
        // time. air() starts airing n at 1'700'000'000 + n, so writes stored out of order, or two
        // equal times, give a count above 0.
        EXPECT_EQ(cli("SELECT count(*) FROM history h JOIN history g ON g.id = h.id + 1 "
                      "WHERE g.started <= h.started;"),
                  "0");
    }
};

TEST_F(TrackDatabaseFailingWrites, AHeldWriteLockKeepsWritesQueuedLogsOnceAndWritesThemWhenReleased) {
    // Creates the file and its tables before the lock is taken: the locking process inserts into
    // `folders`, which must exist by then.
    open().registerItem(item("/Music/jingle.mp3"));
    close();
    std::optional<LockingProcess> holder;
    holder.emplace(path, "BEGIN IMMEDIATE");
    // Installed before open(), so that messages from opening the file under the lock are counted
    // too.
    SystemLogCapture log;
    TrackDatabase& database = open();
    ASSERT_TRUE(database.isOpen());

    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < 3; ++n) air(database, n);
    database.setCategory({"/Music/jingle.mp3"}, QStringLiteral("Jingle"));
    // The interface's edits are queued like playout's writes: the caller never waits.
    EXPECT_LT(timer.elapsed(), 200);

    EXPECT_FALSE(database.waitForWrites()); // not reported as done
    EXPECT_GT(database.pendingWriteCount(), 0);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(database.writeProblem());
    EXPECT_TRUE(database.writeProblem()->contains("bezet"));
    QThread::msleep(2500); // several retries against the held lock
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "FOUT"), 1)
        << SystemLogCapture::taken().join('\n').toStdString();
    EXPECT_TRUE(SystemLogCapture::taken().filter("FOUT").first().contains("locked"));

    // Ends the other process, which rolls back its own insert and gives up the lock; the next
    // retry can then get through.
    holder.reset();
    ASSERT_TRUE(writtenWithin(database, 5000));
    EXPECT_FALSE(database.writeProblem());
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "Database schrijft weer"), 1);
    close();
    expectAired(3);
    EXPECT_EQ(cli("SELECT category FROM tracks WHERE path = '/Music/jingle.mp3';"), "Jingle");
}

TEST_F(TrackDatabaseFailingWrites, AFullDiskLosesNoAiringAndTheyAreWrittenOnceSpaceIsFreed) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root in a private mount namespace";
    FaultMount mounts;
    const QString folder = QDir::homePath() + "/small";
    QDir().mkpath(folder);
    ASSERT_TRUE(mounts.smallDisk(folder, 512));
    path = folder + "/Vorn.sqlite";
    TrackDatabase& database = open();
    ASSERT_TRUE(database.isOpen());
    // Stored while there is still room, so the tables and a first airing are on the disk before it
    // fills up.
    air(database, 0);
    ASSERT_TRUE(database.waitForWrites());

    SystemLogCapture log;
    const QString filler = fillDisk(folder);
    // 199 airings on top of number 0, which makes the 200 expected at the end.
    for (int n = 1; n < 200; ++n) air(database, n);
    EXPECT_FALSE(database.waitForWrites());
    ASSERT_TRUE(database.writeProblem());
    EXPECT_TRUE(database.writeProblem()->contains("vol")) << database.writeProblem()->toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "FOUT"), 1)
        << SystemLogCapture::taken().join('\n').toStdString();

    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(writtenWithin(database, 5000));
    EXPECT_FALSE(database.writeProblem());
    close();
    expectAired(200);
}

// A crash while the folder was read-only leaves companions nobody can write; SQLite
// opens such a file and calls it writable, but every write fails.
TEST_F(TrackDatabaseFailingWrites, CompanionsThatCannotBeWrittenAreFoundAtOpening) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root in a private mount namespace";
    open().registerItem(item("/Music/a.mp3"));
    close();
    // Leave the -wal and -shm behind as a stopped program does.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // SQLite normally deletes the -wal and -shm files when the last connection closes. Setting
    // this to 1 keeps them, and the insert that follows makes sure there is something in the log.
    int persist = 1;
    sqlite3_file_control(other, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_exec(other, "INSERT INTO folders VALUES ('/Music', 1);", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(QFileInfo::exists(path + "-wal"));
    ASSERT_TRUE(QFileInfo::exists(path + "-shm"));
    FaultMount mounts;
    ASSERT_TRUE(mounts.readOnly(path + "-wal"));
    ASSERT_TRUE(mounts.readOnly(path + "-shm"));

    SystemLogCapture log;
    TrackDatabase& database = open();
    EXPECT_EQ(database.allTracks().size(), 1); // reading still works
    ASSERT_TRUE(database.writeProblem());
    EXPECT_TRUE(database.writeProblem()->contains("alleen-lezen"));
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "alleen-lezen geopend"), 1);
    air(database, 1);
    EXPECT_FALSE(database.waitForWrites());
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "FOUT"), 1);
    EXPECT_EQ(database.allTracks().size(), 1);
    close(); // what never got written is said at closing
    // Three changes for one airing: the registration, the play count and the history row.
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "gesloten met 3 niet bewaarde wijzigingen"), 1)
        << SystemLogCapture::taken().join('\n').toStdString();
}

TEST_F(TrackDatabaseFailingWrites, AReadOnlyMountedFileReadsAndKeepsItsWritesWaiting) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root in a private mount namespace";
    open().registerItem(item("/Music/a.mp3"));
    close();
    // Read after close(), since closing the last connection can still move pages from the -wal
    // file into the main one.
    const QByteArray before = contents(path);
    FaultMount mounts;
    ASSERT_TRUE(mounts.readOnly(QDir::homePath()));
    SystemLogCapture log;
    TrackDatabase& database = open();
    EXPECT_EQ(database.allTracks().size(), 1);
    ASSERT_TRUE(database.writeProblem());
    database.registerItem(item("/Music/b.mp3"));
    EXPECT_FALSE(database.waitForWrites());
    EXPECT_EQ(database.pendingWriteCount(), 1);
    EXPECT_EQ(database.allTracks().size(), 1);
    close();
    EXPECT_EQ(contents(path), before);
}

TEST_F(TrackDatabaseFailingWrites, AWriteThatCanNeverSucceedIsLoggedAndDroppedAlone) {
    TrackDatabase& database = open();
    air(database, 0);
    ASSERT_TRUE(database.waitForWrites());
    close();
    // A rule of another program's making that refuses one kind of row for good.
    cli("CREATE TRIGGER no_news BEFORE INSERT ON folders BEGIN SELECT RAISE(ABORT, 'geweigerd'); END;");
    SystemLogCapture log;
    TrackDatabase& again = open();
    std::optional<LockingProcess> holder;
    // Holds the writes back so that the refused folder is queued together with the three writes of
    // an airing. The trigger also refuses this process's own insert, but ABORT undoes just that
    // statement: the transaction stays open and keeps the lock.
    holder.emplace(path, "BEGIN IMMEDIATE");
    again.addFolder("/Music");
    air(again, 1);
    QThread::msleep(300);
    holder.reset();
    // An empty queue shows that the refused write was given up; if it were retried forever, this
    // would time out.
    ASSERT_TRUE(writtenWithin(again, 5000));
    close();
    expectAired(2);
    EXPECT_EQ(cli("SELECT count(*) FROM folders;"), "0");
    EXPECT_EQ(linesWith(SystemLogCapture::taken(), "geweigerd"), 1);
}
