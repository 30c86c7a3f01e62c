/*
 * Checks the opening of the database file and what may happen to it on the way: creating the
 * schema, adding columns to an older layout, merging rows whose paths name the same file, and
 * refusing files that cannot be used. Most tests build a file with the sqlite3 program, let open
 * and close run over it, and then compare rows, bytes and log lines with what was there before.
 * Opening runs on the database's own queue, so close comes before the file is inspected. Several
 * tests hold a lock from a second process to show that callers do not wait and that a refused file
 * stays unchanged.
 */
#include "TrackDatabaseTestSupport.h"

#include "Core/AppLog.h"
#include "Core/PathRoots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <optional>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Ends in a semicolon, so tests can append further statements directly. The later columns are
// absent; a test that needs one adds it with ALTER TABLE.
const char* const oldTable = "CREATE TABLE tracks (path TEXT PRIMARY KEY, filename TEXT, title TEXT, artist "
                             "TEXT, album TEXT, genre TEXT, "
                             "year TEXT, duration REAL, cue_in REAL DEFAULT 0, cue_out REAL, fade_in REAL, "
                             "intro_end REAL, start_next REAL, "
                             "fade_out REAL, edited INTEGER DEFAULT 0, added REAL, updated REAL);";

// "Café.mp3" with the é composed (U+00E9) and decomposed (e + U+0301).
const QString composedName = QString::fromUtf8("Caf\xC3\xA9.mp3");
// The two names look alike but differ in their bytes, so the primary key on path accepts both as
// separate rows until opening brings them to one spelling.
const QString decomposedName = QString::fromUtf8("Cafe\xCC\x81.mp3");

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TrackDatabaseOpening : public TrackDatabaseFile {};

TEST_F(TrackDatabaseOpening, ANewFileHasTheWholeSchemaInWALMode) {
    TrackDatabase& database = open();
    EXPECT_TRUE(database.isOpen());
    close();
    EXPECT_EQ(columnsOf(path, "tracks"), trackColumns.join(','));
    EXPECT_EQ(columnsOf(path, "folders"), "path,added");
    EXPECT_EQ(columnsOf(path, "history"),
              "id,started,path,title,artist,album,year,category,played,length,player,stream");
    // SQLite names the indexes behind its primary keys sqlite_autoindex_..., so the filter leaves
    // just the ones created by name.
    EXPECT_EQ(cli("SELECT group_concat(name || ':' || tbl_name, ',') FROM (SELECT * FROM sqlite_master "
                  "WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name);"),
              "history_started:history,tracks_category:tracks,tracks_filename:tracks");
    // WAL mode is recorded in the file itself, which is why a separate program still sees it after
    // the close.
    EXPECT_EQ(cli("PRAGMA journal_mode;"), "wal");
    const QString schema = cli(".schema tracks");
    EXPECT_TRUE(schema.contains("path TEXT PRIMARY KEY")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("play_count INTEGER DEFAULT 0")) << schema.toStdString();
    EXPECT_TRUE(cli(".schema history").contains("id INTEGER PRIMARY KEY AUTOINCREMENT"));
}

TEST_F(TrackDatabaseOpening, TheSharedDatabaseLivesInTheDataFolder) {
    const QString expected = PathRoots::applicationSupport() + "/Vorn.sqlite";
    EXPECT_EQ(TrackDatabase::filePath(), expected);
    EXPECT_EQ(TrackDatabase::fileURL(), QUrl::fromLocalFile(expected));
    TrackDatabase& shared = TrackDatabase::shared();
    // Every call must give the same object, since all users are meant to share one connection and
    // one write queue.
    EXPECT_EQ(&shared, &TrackDatabase::shared());
    EXPECT_EQ(shared.path(), expected);
    EXPECT_TRUE(shared.isOpen());
    EXPECT_TRUE(QFileInfo::exists(expected));
}

// Two of the later columns are already present. SQLite refuses to add a column that exists, so
// opening has to find out which ones are absent rather than add them all.
TEST_F(TrackDatabaseOpening, AnOldLayoutGainsExactlyTheMissingColumnsAndMergesItsDuplicates) {
    // An earlier version's file: the first 17 columns and two of the later ones,
    // the same file stored once decomposed (unedited, played later) and once composed (edited).
    cli(QString::fromUtf8(oldTable) +
        "ALTER TABLE tracks ADD COLUMN gain_db REAL;"
        "ALTER TABLE tracks ADD COLUMN speed REAL;"
        "INSERT INTO tracks (path, filename, title, artist, duration, edited, added, gain_db) VALUES "
        "('/Music/" +
        composedName + "', '" + composedName +
        "', 'Bewerkt', 'A', 200, 1, 500, -2),"
        "('/Music/" +
        decomposedName + "', '" + decomposedName +
        "', 'Tags', 'B', 201, 0, 300, NULL),"
        "('/Music/Other.mp3', 'Other.mp3', 'Other', 'C', 100, 0, 100, NULL);"
        "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL, path TEXT, title TEXT, "
        "artist TEXT, album TEXT, year TEXT, category TEXT, played REAL, length REAL, player TEXT, "
        "stream INTEGER DEFAULT 0);"
        "INSERT INTO history (started, path, title) VALUES (10, '/Music/" +
        decomposedName +
        "', 'x'), "
        "(11, '/Music/Other.mp3', 'y');");
    // Confirms the starting point: both spellings really are stored as separate rows before the
    // opening.
    ASSERT_EQ(cli("SELECT count(*) FROM tracks;"), "3");
    {
        // Must exist before open and last until close has finished, because the merge logs from
        // the queue.
        SystemLogCapture log;
        open();
        close();
        EXPECT_TRUE(
            SystemLogCapture::taken().contains("Vorn: 1 dubbele nummers in de bibliotheek samengevoegd"))
            << SystemLogCapture::taken().join('\n').toStdString();
    }
    EXPECT_EQ(columnsOf(path, "tracks"), trackColumns.join(','));
    // The edited row survives with its title and gain, but takes the earlier added time, 300, from
    // the row that was dropped.
    EXPECT_EQ(cli("SELECT path || '|' || title || '|' || IFNULL(gain_db, '') || '|' || added FROM tracks "
                  "ORDER BY path;"),
              "/Music/" + composedName + "|Bewerkt|-2.0|300.0\n/Music/Other.mp3|Other||100.0");
    // Compared as hex because the two spellings look the same as text. The entry that pointed at
    // the dropped row must now carry the kept path.
    EXPECT_EQ(cli("SELECT group_concat(hex(path), ',') FROM history ORDER BY id;"),
              QString::fromLatin1(("/Music/" + composedName).toUtf8().toHex().toUpper()) + "," +
                  QString::fromLatin1(QByteArray("/Music/Other.mp3").toHex().toUpper()));

    // A second opening finds nothing to do and leaves the file as it is.
    const QString dump = cli(".dump");
    SystemLogCapture log;
    open();
    close();
    EXPECT_EQ(cli(".dump"), dump);
    EXPECT_TRUE(SystemLogCapture::taken().isEmpty()) << SystemLogCapture::taken().join('\n').toStdString();
}

TEST_F(TrackDatabaseOpening, MergeRulesPickTheKeptRowAndCombineTheOthers) {
    // Each case: two rows of one file (composed first, decomposed second) as
    // "edited, last_played, play_count, loudness, category, added"; then the expected kept title and values.
    struct Case {
        const char* first;
        const char* second;
        const char* expected; // title|last_played|play_count|loudness|category|added
    };
    // The kept row is chosen first and its values are then combined with the other's. In the first
    // case the edited row keeps its title, takes the later play, 99, and the higher count, 5
    // rather than 3 + 5, and fills its NULL loudness and empty category from the other row. The
    // earlier added time, 40, wins. A value the kept row does have stays, such as loudness -9
    // against -7 in the third case.
    const Case cases[] = {
        // edited wins whatever the play times
        {"1, 10, 3, NULL, '', 50", "0, 99, 5, -9, 'Jingle', 40", "first|99.0|5|-9.0|Jingle|40.0"},
        {"0, 99, 5, -9, 'Jingle', NULL", "1, 10, 3, NULL, NULL, 40", "second|99.0|5|-9.0|Jingle|40.0"},
        // equal flags: the later play wins
        {"0, 10, 2, -7, 'Promo', 70", "0, 20, 1, -9, 'Jingle', NULL", "second|20.0|2|-9.0|Jingle|70.0"},
        // equal play times: the lower row id (the first inserted) wins; NULL and NULL stay NULL
        {"0, NULL, NULL, NULL, NULL, NULL", "0, NULL, 4, NULL, NULL, NULL", "first||4|||"},
    };
    int index = 0;
    QString sql = QString::fromUtf8(oldTable);
    // Added before the opening, since the cases need these columns to hold their values.
    for (const char* column :
         {"loudness REAL", "category TEXT", "last_played REAL", "play_count INTEGER DEFAULT 0"})
        sql += QStringLiteral("ALTER TABLE tracks ADD COLUMN %1;").arg(column);
    for (const Case& c : cases) {
        // A folder for each case keeps the pairs apart, and makes ORDER BY path return the results
        // in the order of the cases.
        const QString folder = QStringLiteral("/M%1/").arg(index++);
        sql += QStringLiteral(
                   "INSERT INTO tracks (path, title, edited, last_played, play_count, loudness, category, "
                   "added) VALUES ('%1', 'first', %2), ('%3', 'second', %4);")
                   .arg(folder + composedName, QString::fromUtf8(c.first), folder + decomposedName,
                        QString::fromUtf8(c.second));
    }
    cli(sql);
    SystemLogCapture log;
    open();
    close();
    EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: 4 dubbele nummers in de bibliotheek samengevoegd"));
    const QStringList rows =
        cli("SELECT title || '|' || IFNULL(last_played, '') || '|' || IFNULL(play_count, '') "
            "|| '|' || IFNULL(loudness, '') || '|' || IFNULL(category, '') || '|' || "
            "IFNULL(added, '') FROM tracks ORDER BY path;")
            .split('\n');
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i], QString::fromUtf8(cases[i].expected)) << i;
    // The inserts gave no file name, so opening has to fill it in from the last part of the path.
    EXPECT_EQ(cli("SELECT count(*) FROM tracks WHERE path = filename OR filename IS NULL;"), "0");
    EXPECT_EQ(cli("SELECT DISTINCT filename FROM tracks;"), composedName);
}

TEST_F(TrackDatabaseOpening, ASingleRowWithAnOddPathIsRewrittenWithItsHistoryAndNothingIsLogged) {
    cli(QString::fromUtf8(oldTable) +
        "INSERT INTO tracks (path, filename, title) VALUES "
        "('/Music/./Sub/../" +
        decomposedName +
        "', 'x', 't');"
        "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL, path TEXT, title TEXT, "
        "artist TEXT, album TEXT, year TEXT, category TEXT, played REAL, length REAL, player TEXT, "
        "stream INTEGER DEFAULT 0);"
        "INSERT INTO history (started, path) VALUES (1, '/Music/./Sub/../" +
        decomposedName + "');");
    SystemLogCapture log;
    open();
    close();
    // The dot parts are resolved and the name is composed: /Music/./Sub/../ becomes /Music/. The
    // old file name x is replaced as well. No row was dropped, so there is no merge to log.
    EXPECT_EQ(cli("SELECT path || '|' || filename FROM tracks;"),
              "/Music/" + composedName + "|" + composedName);
    EXPECT_EQ(cli("SELECT path FROM history;"), "/Music/" + composedName);
    EXPECT_TRUE(SystemLogCapture::taken().isEmpty()) << SystemLogCapture::taken().join('\n').toStdString();
}

// All groups have to be merged in one transaction: when the delete under /B/ is refused, the
// finished work on /A/ must be undone with it.
TEST_F(TrackDatabaseOpening, AMergeThatFailsHalfWayLeavesTheFileAsItWas) {
    // The trigger makes the second group's rewrite fail after the first group was merged.
    cli(QString::fromUtf8(oldTable) +
        "INSERT INTO tracks (path, title) VALUES "
        "('/A/" +
        composedName + "', 'a1'), ('/A/" + decomposedName +
        "', 'a2'), "
        "('/B/" +
        composedName + "', 'b1'), ('/B/" + decomposedName +
        "', 'b2');"
        "CREATE TRIGGER refuse BEFORE DELETE ON tracks WHEN OLD.path LIKE '/B/%' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The hex shows the exact spelling of each path and the rowid order shows each row in its old
    // place, so even a rewrite that dropped nothing would be noticed.
    const QString before = cli("SELECT hex(path) || title FROM tracks ORDER BY rowid;");
    SystemLogCapture log;
    open();
    close();
    EXPECT_EQ(cli("SELECT hex(path) || title FROM tracks ORDER BY rowid;"), before);
    EXPECT_FALSE(
        SystemLogCapture::taken().contains("Vorn: 2 dubbele nummers in de bibliotheek samengevoegd"));
}

// Opening, with its merge, is the database queue's first task: the thread that asks
// first (the main thread at start-up) goes on, and the merge happens behind it.
TEST_F(TrackDatabaseOpening, TheMergeRunsBehindTheCallerAndHistoryFollowsInOneStatement) {
    QString sql = QString::fromUtf8(oldTable) +
                  "ALTER TABLE tracks ADD COLUMN play_count INTEGER DEFAULT 0;" +
                  "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL, path TEXT, "
                  "title TEXT, artist TEXT, album TEXT, year TEXT, category TEXT, played REAL, length REAL, "
                  "player TEXT, stream INTEGER DEFAULT 0);";
    for (int i = 0; i < 50; ++i) {
        const QString folder = QStringLiteral("/M%1/").arg(i);
        sql += "INSERT INTO tracks (path, title, play_count) VALUES ('" + folder + composedName +
               "', 'c', 1), ('" + folder + decomposedName + "', 'd', 3);";
        sql += "INSERT INTO history (started, path) VALUES (1, '" + folder + decomposedName + "'), (2, '" +
               folder + composedName + "');";
    }
    int exitCode = -1;
    // Called directly for its exit code, so a mistake in the long script stops the test here.
    sqliteCLI(path, sql, &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_EQ(cli("SELECT count(*) FROM tracks;"), "100");
    SystemLogCapture log;
    std::optional<LockingProcess> holder;
    // Takes the write lock at once, so the merge cannot begin to write until the holder is gone.
    holder.emplace(path, "BEGIN IMMEDIATE");
    QElapsedTimer timer;
    timer.start();
    TrackDatabase& database = open();
    EXPECT_LT(timer.elapsed(), 500); // the merge waits for the lock, the caller does not
    // The lock has to go before isOpen is asked, because opening cannot succeed while its merge is
    // kept from writing.
    holder.reset();
    ASSERT_TRUE(database.isOpen());
    close();
    // Each pair has counts 1 and 3 and keeps the higher: 50 * 3 = 150. Adding them up would give
    // 200.
    EXPECT_EQ(cli("SELECT count(*), sum(play_count) FROM tracks;"), "50|150");
    EXPECT_EQ(cli("SELECT count(DISTINCT path), count(*) FROM history;"), "50|100");
    // The join finds all 100 entries only if each history path, rewritten or not, matches a row
    // that is left.
    EXPECT_EQ(cli("SELECT count(*) FROM history h JOIN tracks t ON t.path = h.path;"), "100");
    EXPECT_TRUE(
        SystemLogCapture::taken().contains("Vorn: 50 dubbele nummers in de bibliotheek samengevoegd"));
}

TEST_F(TrackDatabaseOpening, TextsRoundTripExactlyAndAreStoredComposed) {
    QString control;
    // Covers the control characters 1 to 31, line breaks and tabs among them.
    for (char16_t c = 1; c < 32; ++c) control.append(QChar(c));
    const QString tricky = QStringLiteral("It's \"quoted\"; 'single' -- ; DROP TABLE tracks; ") + control;
    const QString longText = QString(200000, QLatin1Char('x')) + tricky;
    TrackDatabase& database = open();
    const QString file = QDir::homePath() + "/" + composedName;
    database.registerItem(item(file, tricky, longText));
    database.setNotes(file, longText);
    // Reaches the same row through the other spelling and replaces its title, which must come back
    // composed too.
    database.registerItem(item(QDir::homePath() + "/" + decomposedName, QString::fromUtf8("e\xCC\x81"), "a"));
    const QList<LibraryTrack> tracks = database.allTracks();
    ASSERT_EQ(tracks.size(), 1); // the decomposed path is the composed one
    EXPECT_EQ(tracks[0].title(), QString::fromUtf8("\xC3\xA9"));
    // Puts back the tricky title and the long artist that the previous registration replaced. The
    // notes were not written again, so they also show that registering leaves them alone.
    database.registerItem(item(file, tricky, longText));
    const LibraryTrack track = database.allTracks().first();
    EXPECT_EQ(track.title(), tricky);
    EXPECT_EQ(track.artist(), longText);
    EXPECT_EQ(track.notes(), longText);
    ASSERT_TRUE(database.info(file));
    EXPECT_EQ(database.info(file)->notes, longText);
    close();
    // The DROP TABLE in the title must have been stored as plain text, with the table still there.
    EXPECT_EQ(cli("SELECT count(*) FROM sqlite_master WHERE name = 'tracks';"), "1");
}

// MARK: - Files that cannot be used

class TrackDatabaseBadFile : public TrackDatabaseFile {
protected:
    // Without a connection every call answers empty at once and nothing reaches the disk.
    void expectInert(TrackDatabase& database) {
        // The writing calls come first and the reads follow, so a write that was somehow kept in
        // memory would show up in an answer.
        EXPECT_FALSE(database.isOpen());
        database.registerItem(item("/x.mp3"));
        database.saveEdited(item("/x.mp3"));
        database.markPlayed("/x.mp3");
        database.addHistory(item("/x.mp3"), QDateTime::currentDateTimeUtc(), 1, "A");
        database.addFolder("/Music");
        database.updateTags({"/x.mp3"}, TrackDatabase::TagEdit{.title = QStringLiteral("t")});
        EXPECT_TRUE(database.allTracks().isEmpty());
        EXPECT_TRUE(database.knownPaths().isEmpty());
        EXPECT_TRUE(database.folders().isEmpty());
        EXPECT_FALSE(database.record("/x.mp3", 180));
        EXPECT_FALSE(database.info("/x.mp3"));
        EXPECT_TRUE(
            database.history(QDateTime::fromSecsSinceEpoch(0), QDateTime::currentDateTimeUtc()).isEmpty());
        // Returning false is not enough: a failed export must not leave a file at the target
        // either.
        EXPECT_FALSE(database.exportCopy(QDir::homePath() + "/copy.sqlite"));
        EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/copy.sqlite"));
        EXPECT_FALSE(database.maintenance().integrityOK);
    }
    // The station's log lines come in on the main thread.
    static bool logged(const QString& text) {
        const QList<AppLog::Line>& lines = AppLog::shared().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const AppLog::Line& line) { return line.text == text; });
    }
    // Call after close, when nothing can write any more. Equal bytes show that no page was
    // changed, and the absence of companion files shows that no write-ahead log or rollback
    // journal was left beside the file.
    void expectUntouched(const QByteArray& before) {
        EXPECT_EQ(contents(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(path + "-journal"));
    }
};

TEST_F(TrackDatabaseBadFile, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
    // Covers a short foreign file, one of 4096 bytes, and one that begins like a database but
    // stops before the 16-byte signature is complete.
    for (const QByteArray& foreign :
         {QByteArray("ID3\x03\x00 not a database at all, but a station's only copy"), QByteArray(4096, 'x'),
          QByteArray("SQLite format 3")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(foreign);
        file.close();
        SystemLogCapture log;
        expectInert(open());
        close();
        EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: database openen mislukt"));
        expectUntouched(foreign);
    }
}

// A database that cannot take the schema the program reads (the columns of `tracks`, the
// indexes) is not opened half-way: the log says why and the file stays exactly as it was.
TEST_F(TrackDatabaseBadFile, ASchemaThatCannotBeBroughtUpToDateIsReportedAndLeftAlone) {
    struct Case {
        const char* schema;
        const char* reason;
    };
    // The reasons are SQLite's own messages, and the log line has to carry them. In the last case
    // the new columns go in before the index on history fails, so the bytes stay equal only if
    // those columns are undone as well.
    for (const Case& c : {Case{"CREATE TABLE oud (path TEXT PRIMARY KEY, title TEXT);"
                               "INSERT INTO oud VALUES ('/Music/a.mp3', 'A');"
                               "CREATE VIEW tracks AS SELECT path, title FROM oud;",
                               "Cannot add a column to a view"},
                          Case{"CREATE TABLE tracks (title TEXT, artist TEXT);"
                               "INSERT INTO tracks VALUES ('A', 'B');",
                               "Cannot add a PRIMARY KEY column"},
                          // The columns could be added, but the history cannot be indexed.
                          Case{"CREATE TABLE tracks (path TEXT PRIMARY KEY, title TEXT);"
                               "INSERT INTO tracks VALUES ('/Music/a.mp3', 'A');"
                               "CREATE TABLE gespeeld (started REAL, path TEXT);"
                               "CREATE VIEW history AS SELECT started, path FROM gespeeld;",
                               "views may not be indexed"}}) {
        // The empty suffix removes the database itself. The companions must go too, or a log left
        // from the previous case could be taken for part of the new file.
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + companion);
        cli(QString::fromUtf8(c.schema));
        const QByteArray before = contents(path);
        ASSERT_FALSE(before.isEmpty());
        SystemLogCapture log;
        expectInert(open());
        close();
        EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: database openen mislukt")) << c.reason;
        const QString reported = QStringLiteral("Vorn: database openen mislukt: schema niet bij te werken: %1 (%2)")
                                     .arg(QString::fromUtf8(c.reason), path);
        // The line reaches the station's log through the main thread, so the event loop has to run
        // before it can be found. The wait ends as soon as it appears, after 5 seconds at most.
        EXPECT_TRUE(QTest::qWaitFor([&] { return logged(reported); }, 5000)) << reported.toStdString();
        expectUntouched(before);
    }
}

TEST_F(TrackDatabaseBadFile, ATruncatedDatabaseIsReportedAndLeftAlone) {
    TrackDatabase& database = open();
    for (int i = 0; i < 2000; ++i) database.registerItem(item(QStringLiteral("/Music/%1.mp3").arg(i)));
    close();
    // Brings everything into the main file and leaves WAL mode, so the bytes read next are the
    // complete database.
    cli("PRAGMA journal_mode=DELETE;");
    QByteArray whole = contents(path);
    ASSERT_GT(whole.size(), 40000);
    // The header still gives the full page count while half of the pages are gone, and no log is
    // left that could supply them.
    const QByteArray cut = whole.left(whole.size() / 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(cut);
    file.close();
    SystemLogCapture log;
    expectInert(open());
    close();
    EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: database openen mislukt"));
    expectUntouched(cut);
}

TEST_F(TrackDatabaseBadFile, AFileStoppedHalfWayThroughACheckpointStillOpens) {
    TrackDatabase& first = open();
    first.registerItem(item("/Music/first.mp3"));
    close();
    // Another program adds rows that stay in the write-ahead log; the files are taken
    // while it still holds them, as a power cut would leave them.
    const QString saved = QDir::homePath() + "/saved";
    {
        // The program stays alive while its input is open. That keeps its connection open, since
        // closing the last one would move the log into the database.
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
        ASSERT_TRUE(writer.waitForStarted());
        // Automatic checkpoints are off, so the 2000 rows stay in the log. The final SELECT prints
        // its word only after the insert has been committed.
        writer.write(
            "PRAGMA wal_autocheckpoint=0;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO tracks (path, title) SELECT '/Music/' || i || '.mp3', hex(randomblob(40)) FROM n;\n"
            "SELECT 'holding';\n");
        // Waits for that word, and gives up when no output comes for 10 seconds.
        while (!writer.readAllStandardOutput().contains("holding") && writer.waitForReadyRead(10000)) {
        }
        // Makes sure that the log really holds the rows before the copies are taken.
        ASSERT_GT(QFileInfo(path + "-wal").size(), 100000);
        ASSERT_TRUE(QFile::copy(path, saved) && QFile::copy(path + "-wal", saved + "-wal"));
        writer.write(".quit\n");
        writer.closeWriteChannel();
        writer.waitForFinished(10000);
    }
    // By now the writer has closed and may have moved its log into the file, so everything is
    // replaced by the saved pair. The -shm file goes as well: SQLite rebuilds that index from the
    // log.
    QFile::remove(path);
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    ASSERT_TRUE(QFile::copy(saved, path) && QFile::copy(saved + "-wal", path + "-wal"));
    // A checkpoint writes page 1, with the grown page count, before the pages that
    // grow the file; the log still holds every page.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(100);
        // The page size is a big-endian number in bytes 16 and 17 of the header: 0x10 and 0x00
        // give 4096.
        const quint32 pageSize = (static_cast<quint8>(header[16]) << 8) | static_cast<quint8>(header[17]);
        // Claims 200 pages more than the file has: a file of 10 pages would say 210.
        const quint32 grown = static_cast<quint32>(file.size() / pageSize) + 200;
        const char count[4] = {char(grown >> 24), char(grown >> 16), char(grown >> 8), char(grown)};
        // Offset 28 holds the page count, also big-endian, which is why the bytes above are taken
        // from the highest down.
        file.seek(28);
        file.write(count, 4);
        // SQLite trusts the page count only when the number at offset 92 equals the change counter
        // at offset 24. Without this copy the enlarged count would be ignored and the test would
        // prove nothing.
        file.seek(92);
        file.write(header.mid(24, 4));
    }
    // The file is shorter than its header says, as in the truncated case, but here the log
    // supplies the rest. A check on size alone would wrongly refuse it.
    TrackDatabase& database = open();
    ASSERT_TRUE(database.isOpen());
    // The 2000 rows from the log and the one registered at the start.
    EXPECT_EQ(database.allTracks().size(), 2001);
    close();
    EXPECT_EQ(cli("SELECT count(*) FROM tracks;"), "2001");
}

TEST_F(TrackDatabaseBadFile, AFolderInPlaceOfTheFileMakesEveryCallEmpty) {
    // Creates a folder under the database's own name, so SQLite has no file to open there.
    ASSERT_TRUE(QDir().mkpath(path));
    SystemLogCapture log;
    expectInert(open());
    close();
    EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: database openen mislukt"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(TrackDatabaseBadFile, AFileLockedByAnotherProgramIsNotOpenedNorChanged) {
    // An older file in rollback-journal mode: an exclusive lock keeps even readers out.
    cli(QString::fromUtf8(oldTable) +
        "CREATE TABLE folders (path TEXT PRIMARY KEY, added REAL);"
        "INSERT INTO tracks (path, title) VALUES ('/Music/" +
        decomposedName + "', 'x');");
    // The stored path is in the decomposed spelling, which opening would normally rewrite, so
    // equal bytes afterwards show that it did not get that far.
    const QByteArray before = contents(path);
    {
        LockingProcess holder(path, "BEGIN EXCLUSIVE");
        SystemLogCapture log;
        expectInert(open());
        close();
        EXPECT_TRUE(SystemLogCapture::taken().contains("Vorn: database openen mislukt"));
    }
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(cli("SELECT count(*) FROM tracks;"), "1");
}

TEST_F(TrackDatabaseBadFile, WhileAnotherProgramHoldsTheWriteLockReadsWorkAndPlayoutWritesNeverWait) {
    // Creates the file beforehand, with its full schema and in WAL mode. The later opening then
    // has nothing to change, and its reads can go on beside another program's write lock.
    TrackDatabase& first = open();
    first.registerItem(item("/Music/a.mp3"));
    close();
    LockingProcess holder(path, "BEGIN IMMEDIATE");
    TrackDatabase& database = open();
    ASSERT_TRUE(database.isOpen());
    EXPECT_EQ(database.allTracks().size(), 1);
    QElapsedTimer timer;
    timer.start();
    database.markPlayed("/Music/a.mp3");
    database.addHistory(item("/Music/a.mp3"), QDateTime::currentDateTimeUtc(), 10, "A");
    database.registerItem(item("/Music/b.mp3"));
    EXPECT_LT(timer.elapsed(), 100); // the caller went on while the queue waits for the lock
    // Gives the queue time to try its writes, so the count that follows does not pass merely
    // because it came too early.
    QThread::msleep(300);
    EXPECT_EQ(cli("SELECT count(*) FROM tracks;"), "1"); // the write is still waiting
}
