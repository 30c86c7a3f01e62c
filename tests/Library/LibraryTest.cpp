/*
 * Runs the shared library against a real SQLite file. Rows are mostly planted through a second
 * connection, a reload reads them in the background, and the tests compare what the library then
 * publishes. Edits made through the library or the track database are queued and show up with a
 * later reload, so tests wait for a signal before they look at the rows again. Two tests do
 * without the fixture, because they must prepare the database path before the library is first
 * used.
 */
#include "Library/Library.h"

#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/CategoryList.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "TrackDatabaseTestSupport.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vorn;

namespace {

QString home() { return test::TestEnvironment::home(); }

// Makes the file and its folders; the one byte is there so that the path exists, not to be played.
// A failed assert leaves only this helper, and the calling test goes on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// One row as a test writes it straight into the file, as an earlier run would have left it.
struct Row {
    QString path;
    QString title;
    QString artist;
    double duration = 180;
    QString genre;
    QString category;
    bool edited = false;
    double cueIn = 0;
    // An invalid QVariant is bound as NULL, so a row without an end marker or a tempo differs from
    // one that holds 0.
    QVariant cueOut;
    QVariant bpm;
    QVariant added;      // now when not given
    bool present = true; // a file exists at the path
};

// Holds the connection through which rows are planted and read without the library hearing of it.
// What is inserted here stays unseen until a reload.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file and its schema exist before the second connection.
        ASSERT_TRUE(TrackDatabase::shared().isOpen());
        ASSERT_EQ(sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &file), SQLITE_OK);
        // The track database writes to the same file; wait up to 5 s for its lock instead of
        // failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(file, 5000);
        // The first use of the library creates it and starts its first reload. The result can only
        // arrive once wait() runs the event loop, so loading() must still be true on the next
        // line. A test therefore needs a process in which no earlier test has used the library.
        QSignalSpy first(&Library::shared(), &Library::filesChecked);
        EXPECT_TRUE(Library::shared().loading());
        ASSERT_TRUE(first.wait(10000)); // the reload of the library's creation
        EXPECT_FALSE(Library::shared().loading());
    }
    // Runs even when SetUp stopped at a failed assert; closing a null connection does nothing.
    void TearDown() override { sqlite3_close(file); }

    // Makes the file first, unless the row is to be a missing one, so that the next reload's check
    // finds it at its path.
    void insert(const Row& row) {
        if (row.present) touch(row.path);
        // Thirteen columns, thirteen marks and thirteen values in one order. Binding goes by
        // position, so a column added here needs its value at the same place in the list below.
        const char* sql =
            "INSERT INTO tracks (path, filename, title, artist, genre, duration, category, edited, cue_in, "
            "cue_out, bpm, added, updated) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(file, sql, -1, &statement, nullptr), SQLITE_OK);
        // Unix time in seconds with a fraction: 1,500 ms becomes 1.5.
        const double now = Clock::now().toMSecsSinceEpoch() / 1000.0;
        // An empty genre or category is stored as NULL, while an empty title or artist stays an
        // empty string.
        const QVariantList values{row.path,
                                  QFileInfo(row.path).fileName(),
                                  row.title,
                                  row.artist,
                                  row.genre.isEmpty() ? QVariant() : row.genre,
                                  row.duration,
                                  row.category.isEmpty() ? QVariant() : row.category,
                                  row.edited ? 1 : 0,
                                  row.cueIn,
                                  row.cueOut,
                                  row.bpm,
                                  row.added.isValid() ? row.added : now,
                                  now};
        // SQLite numbers its parameters from 1 and the list from 0, hence i + 1. Text is bound
        // with SQLITE_TRANSIENT because the UTF-8 buffer is a temporary that is gone after the
        // statement, so SQLite has to take its own copy.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            if (!value.isValid() || value.isNull()) sqlite3_bind_null(statement, i + 1);
            else if (value.typeId() == QMetaType::QString)
                sqlite3_bind_text(statement, i + 1, value.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else sqlite3_bind_double(statement, i + 1, value.toDouble());
        }
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }

    QString text(const QString& sql) { return test::sqliteText(file, sql); }

    // Starts a reload and waits until its rows are published with their missing flags.
    static void reload() {
        // The spy listens before the reload is asked for, so the signal cannot be missed. On a
        // timeout the assert leaves only this helper, and the test goes on with the rows it had.
        QSignalSpy published(&Library::shared(), &Library::filesChecked);
        Library::shared().reload();
        ASSERT_TRUE(published.wait(10000));
    }
    // Waits for the reload an edit started by itself.
    static void published() {
        // This spy is made after the edit, so nothing between the edit and this call may run the
        // event loop; the signal could then come and go unheard, and the wait would time out.
        QSignalSpy spy(&Library::shared(), &Library::filesChecked);
        ASSERT_TRUE(spy.wait(10000));
    }

    static QStringList titles(const QList<LibraryTrack>& rows) {
        QStringList result;
        for (const LibraryTrack& row : rows) result.append(row.title());
        return result;
    }
    // Gives null when no row has the path. Tests look the row up again after a reload instead of
    // keeping the pointer, as a reload brings a new set of rows.
    static const LibraryTrack* row(const QString& path) {
        for (const LibraryTrack& track : Library::shared().tracks())
            if (track.path() == path) return &track;
        return nullptr;
    }
    // Turns counts into text such as "Rock=1, rock=1", so one comparison checks names, numbers and
    // order together.
    static QString joined(const QList<Library::Count>& counts) {
        QStringList parts;
        for (const auto& count : counts)
            parts.append(QStringLiteral("%1=%2").arg(count.name).arg(count.count));
        return parts.join(QStringLiteral(", "));
    }

    sqlite3* file = nullptr;
};

// Writes silence of the given length with a title and an artist in its tags, for tests that need a
// file which can really be decoded. It needs ffmpeg on the search path.
QString makeWav(const QString& path, double seconds) {
    QDir().mkpath(QFileInfo(path).path());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t",
                  QString::number(seconds), "-metadata", "title=Titel", "-metadata", "artist=Artiest", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    return path;
}

} // namespace

TEST_F(LibraryTest, FactoryRegistrationsPlayCountsAndHistoryReachTheLibrary) {
    const QString path = makeWav(home() + "/Muziek/Artiest - Titel.wav", 3);
    auto future = PlaylistItemFactory::make(QUrl::fromLocalFile(path));
    future.waitForFinished();
    ASSERT_TRUE(future.result());
    const PlaylistItem item = *future.result();

    // The reload follows the queued registration without anyone waiting for it.
    reload();
    ASSERT_TRUE(row(path));
    EXPECT_EQ(row(path)->title(), "Titel");
    EXPECT_EQ(row(path)->artist(), "Artiest");
    EXPECT_DOUBLE_EQ(row(path)->duration(), 3.0);
    EXPECT_EQ(row(path)->playCount(), 0);
    EXPECT_FALSE(row(path)->lastPlayed());
    EXPECT_FALSE(row(path)->missing());

    Library::shared().setCategory({path}, QStringLiteral("Jingle"));
    published();
    EXPECT_EQ(row(path)->category(), "Jingle");

    const QDateTime started = Clock::now();
    TrackDatabase& database = TrackDatabase::shared();
    // Two plays around a single history entry: the play count must reach 2 while the history holds
    // one line, so neither is derived from the other.
    database.markPlayed(path);
    database.addHistory(item, started, 2.5, "A");
    database.markPlayed(path);
    reload();
    EXPECT_EQ(row(path)->playCount(), 2);
    ASSERT_TRUE(row(path)->lastPlayed());
    // markPlayed is given no time and takes its own, a little after started, hence the margin of 5
    // s.
    EXPECT_NEAR(*row(path)->lastPlayed(), started.toMSecsSinceEpoch() / 1000.0, 5);
    // The range begins at exactly the entry's start time, so its lower bound must count as inside.
    const auto history = database.history(started, started.addSecs(60));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].path, path);
    // The item was made before the category was set, so "Jingle" cannot come from the item; it is
    // the category of the library's row.
    EXPECT_EQ(history[0].category, "Jingle");
    EXPECT_EQ(history[0].player, "A");
    EXPECT_DOUBLE_EQ(history[0].played, 2.5);

    // Only the time of the last play is cleared; the count of 2 stays. A list clears the paths in
    // it, the nullopt further down clears every row, and the log has its own text for each form.
    Library::shared().resetLastPlayed(QStringList{path});
    published();
    EXPECT_FALSE(row(path)->lastPlayed());
    EXPECT_EQ(row(path)->playCount(), 2);
    database.markPlayed(path);
    Library::shared().resetLastPlayed(std::nullopt);
    published();
    EXPECT_FALSE(row(path)->lastPlayed());
    EXPECT_EQ(row(path)->playCount(), 3);
    QStringList logged;
    for (const auto& line : AppLog::shared().lines())
        if (line.kind == AppLog::Kind::info) logged.append(line.text);
    EXPECT_TRUE(logged.contains("Laatst gespeeld gewist voor 1 nummers")) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.contains("Laatst gespeeld gewist voor alle nummers"));
}

TEST_F(LibraryTest, FiltersSelectRowsInLibraryOrderAndTheQueryNarrowsThem) {
    // The clock stands still, which gives "recent" an exact border: a row added 604,800 s ago is
    // still in, one added 604,800.5 s ago is out.
    const ManualClock clock(QDateTime::fromSecsSinceEpoch(1'800'000'000));
    const double now = 1'800'000'000;
    const QString music = home() + "/Music";
    insert({music + "/help.mp3", "Help!", "The Beatles", 140, "Pop", "", false, 0, {}, 120.0, now - 604800});
    insert(
        {music + "/cafe.wav", "Café del Mar", "Energy 52", 200, "", "", true, 1.5, {}, {}, now - 604800.5});
    // This row serves several cases at once. Its folder "Music2" begins like "Music" but must stay
    // out of that folder's filter, its end marker alone makes it a row with markers, and its file
    // is never made, so it is missing.
    insert({music + "2/other.mp3", "Other", "Someone", 100, "Rock", "", false, 0, 90.0, {}, now - 10, false});
    insert(
        {home() + "/Jingles/id.wav", "Station ID", "", 5, "(geen genre)", "Jingle", false, 0, {}, {}, now});
    reload();
    ASSERT_EQ(Library::shared().tracks().size(), 4);

    struct Case {
        LibraryFilter filter;
        QString query;
        QString expected;
    };
    // The query is split at spaces and every word must match, in whatever order: "help beatles"
    // finds "Help!" by The Beatles. Case and accents do not count, so "CAFE" finds "Café", and the
    // file name is searched too, so "mp3" leaves out cafe.wav. A genre filter does compare case,
    // so "pop" selects nothing. The label for no genre selects the row without one, not the row
    // whose genre is literally that text.
    const std::vector<Case> cases{
        {LibraryFilter::all(), "", "Help!|Café del Mar|Other|Station ID"},
        {LibraryFilter::all(), "  \t ", "Help!|Café del Mar|Other|Station ID"},
        {LibraryFilter::all(), "beatles help", "Help!"},
        {LibraryFilter::all(), "help beatles", "Help!"},
        {LibraryFilter::all(), "xhelp", ""},
        {LibraryFilter::all(), "CAFE", "Café del Mar"},
        {LibraryFilter::all(), "mp3", "Help!|Other"},
        {LibraryFilter::all(), "jingle", "Station ID"},
        {LibraryFilter::all(), "mar\tenergy", ""}, // a tab stays inside the word
        {LibraryFilter::withMarkers(), "", "Café del Mar|Other"},
        {LibraryFilter::missing(), "", "Other"},
        {LibraryFilter::recent(), "", "Help!|Other|Station ID"},
        {LibraryFilter::genre("Pop"), "", "Help!"},
        {LibraryFilter::genre("pop"), "", ""},
        {LibraryFilter::genre(LibraryFilter::noGenreLabel()), "", "Café del Mar"},
        {LibraryFilter::category("Jingle"), "", "Station ID"},
        {LibraryFilter::noBPM(), "", "Café del Mar|Other"},
        {LibraryFilter::folder(music), "", "Help!|Café del Mar"},
        {LibraryFilter::folder(music + "/"), "help", "Help!"},
        {LibraryFilter::duplicates(), "", ""},
    };
    for (const Case& c : cases) {
        const QString result = titles(Library::shared().tracks(c.filter, c.query)).join('|');
        EXPECT_EQ(result.toStdString(), c.expected.toStdString())
            << LibraryFilter::toString(c.filter.kind).toStdString() << " " << c.filter.payload.toStdString()
            << " / " << c.query.toStdString();
    }
}

// The library's search keeps per-row indexes and reuses the previous result while
// the query grows; whatever is typed, it must select exactly the rows that match.
TEST_F(LibraryTest, SearchAgreesWithTheRowMatchWhileTyping) {
    const QString music = home() + "/Music";
    insert({music + "/1.mp3", "Help!", "The Beatles", 140, "Pop"});
    insert({music + "/2.mp3", "Café del Mar", "Energy 52", 200, "Chill"});
    insert({music + "/3.mp3", "Ça plane pour moi", "Plastic Bertrand", 180, "Punk"});
    insert({music + "/4.mp3", "ÆØÅ 日本語", "Ünïcödé", 100, "", "Jingle"});
    // "hel" and "p" stand in two fields of one row, so "help" must not find it: a word has to
    // match within one field.
    insert({music + "/5.mp3", "hel", "p", 90});
    reload();

    // The order matters, as each query follows the one before it. The list grows ("h" to "help!
    // b"), shrinks ("help!" to "hel") and jumps ("hp"), so it passes both the points where the
    // previous result can be narrowed and those where it cannot.
    const QStringList typed{"h",        "he",      "hel",      "help", "help!",       "help! b",
                            "help! be", "help! x", "help!",    "hel",  "hp",          "l p",
                            "el p",     "cafe",    "CAFÉ d",   "ca",   "ça",          "c",
                            "ü",        "ünï",     "日本",     "æøå",  "52",          "5",
                            "2.mp3",    "mp3 pop", "jingle ü", "s h",  "beatleshelp", "1.mp3 help"};
    // The second round repeats the queries under another filter, where a result kept from the
    // first would bring in rows of other genres.
    for (const LibraryFilter& filter : {LibraryFilter::all(), LibraryFilter::genre("Pop")}) {
        for (const QString& query : typed) {
            QStringList expected;
            // The reference is a plain walk that asks every row by itself, in library order,
            // without the previous result.
            for (const LibraryTrack& track : Library::shared().tracks())
                if ((filter.kind == LibraryFilter::Kind::all || track.genre() == filter.payload) &&
                    track.matches(query))
                    expected.append(track.title());
            EXPECT_EQ(titles(Library::shared().tracks(filter, query)).join('|').toStdString(),
                      expected.join('|').toStdString())
                << query.toStdString();
        }
    }
    // Sanity of the table itself: these match.
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::all(), "help! b")).join('|').toStdString(),
              "Help!");
    // With its accent dropped, "ça" reads as "ca", which is also how "Café" begins.
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::all(), "ça")).join('|').toStdString(),
              "Café del Mar|Ça plane pour moi");
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::all(), "日本")).join('|').toStdString(),
              "ÆØÅ 日本語");

    // A new picture of the library starts the narrowing afresh.
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::all(), "help")).join('|').toStdString(),
              "Help!");
    // The query grows from "help" to "help!" across this reload. Narrowing the earlier result
    // would give "Help!" alone, because the new row was never in it.
    insert({music + "/6.mp3", "Help! Me", "Anders", 100});
    reload();
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::all(), "help!")).join('|').toStdString(),
              "Help!|Help! Me");
}

// A search that only grows reuses the previous result, but never one taken from an
// earlier picture of the library, however many reloads came in between. The rounds run
// in a child process whose allocator hands freed blocks straight back (one arena, no
// per-thread cache), so a new picture soon sits where an old one was.
TEST_F(LibraryTest, AGrowingQueryAfterSeveralReloadsSeesTheNewRows) {
    const QByteArray tunables = "glibc.malloc.tcache_count=0:glibc.malloc.arena_max=1";
    // glibc reads this variable when a process starts, so setting it here would come too late. The
    // test starts its own program again with the variable set and reports the child's outcome; the
    // child finds the value in place, skips this block and does the rounds.
    if (qgetenv("GLIBC_TUNABLES") != tunables) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GLIBC_TUNABLES", QString::fromLatin1(tunables));
        child.setProcessEnvironment(environment);
        // Puts the child's error output with its normal output, so that a failure message below
        // shows both.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=LibraryTest.AGrowingQueryAfterSeveralReloadsSeesTheNewRows"});
        ASSERT_TRUE(child.waitForFinished(240000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    const QString music = home() + "/Music";
    insert({music + "/0.mp3", "Zoeker 0", "Iemand", 100});
    reload();
    // In round 1 "zoe" finds the one row there is, a second is added, and "zoek" must find 2. In
    // round 300 the numbers are 300 and 301. Fatal asserts stop at the first round that goes
    // wrong.
    for (int round = 1; round <= 300; ++round) {
        ASSERT_EQ(Library::shared().tracks(LibraryFilter::all(), "zoe").size(), round);
        insert({music + "/" + QString::number(round) + ".mp3", "Zoeker " + QString::number(round), "Iemand",
                100});
        // Two reloads in a row put two new pictures between "zoe" and "zoek", so the one that
        // "zoe" was answered from is no longer the latest before the current one.
        reload();
        reload();
        ASSERT_EQ(Library::shared().tracks(LibraryFilter::all(), "zoek").size(), round + 1)
            << "round " << round;
    }
}

// A station library is indexed in runs of rows; every answer must be the same as
// for one run, across the runs' borders.
TEST_F(LibraryTest, ALibraryOfSeveralIndexPartsSearchesCountsAndGroupsAcrossThem) {
    const QString music = home() + "/Groot";
    // One transaction for all the rows; otherwise each insert would be a commit of its own, which
    // is far slower.
    ASSERT_EQ(sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 9000; ++i) {
        Row row{QStringLiteral("%1/%2.mp3").arg(music).arg(i), QStringLiteral("Titel %1").arg(i),
                QStringLiteral("Artiest %1").arg(i % 50), 100.0 + i % 7, i % 3 == 0 ? "Pop" : ""};
        // No file is made on disk, which is why all 9,000 rows must count as missing further down.
        row.present = false;
        if (i == 5 || i == 8500) { // one pair of duplicates, far apart
            // The two differ in case, in an exclamation mark and by 1 s in length, and must still
            // be found as a pair.
            row.title = i == 5 ? "Dubbel" : "dubbel!";
            row.artist = i == 5 ? "Twee" : "twee";
            row.duration = i == 5 ? 100 : 101;
        }
        // Rows 999, 1999 and so on up to 8999 get this title, nine in all and spread over the
        // whole list. Rows 5 and 8500 are not among them, so the pair above keeps its titles.
        if (i % 1000 == 999) row.title = QStringLiteral("Zomer %1").arg(i);
        insert(row);
    }
    ASSERT_EQ(sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    reload();

    const Library& library = Library::shared();
    ASSERT_EQ(library.tracks().size(), 9000);
    for (const QString& query :
         {QStringLiteral("zomer"), QStringLiteral("titel 88"), QStringLiteral("artiest 4 pop"),
          QStringLiteral("8999.mp3"), QStringLiteral("dubbel")}) {
        QStringList expected;
        for (const LibraryTrack& track : library.tracks())
            if (track.matches(query)) expected.append(track.title());
        EXPECT_EQ(titles(library.tracks(LibraryFilter::all(), query)), expected) << query.toStdString();
    }
    EXPECT_EQ(library.tracks(LibraryFilter::all(), "zomer").size(), 9);
    EXPECT_EQ(library.tracks(LibraryFilter::missing(), "").size(), 9000); // the flags of every part
    ASSERT_EQ(library.duplicateGroups().size(), 1);
    EXPECT_EQ(titles(library.duplicateGroups().first()), (QStringList{"Dubbel", "dubbel!"}));
    EXPECT_EQ(library.duplicateCount(), 1);
    // Every third row has a genre: 9,000 / 3 = 3,000. The other 6,000 are counted under the label
    // for no genre.
    EXPECT_EQ(joined(library.genres()), "(geen genre)=6000, Pop=3000");
}

// A start asks for the library several times at once: one read serves every request
// its rows already answer, and a write queued meanwhile is read by a pass after it.
TEST_F(LibraryTest, ReloadsAskedTogetherReadOnceAndAWriteBetweenThemIsShown) {
    const QString music = home() + "/Groot";
    ASSERT_EQ(sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    // With this many rows a read takes some time, so a write after one of the short delays below
    // can fall in the middle of it.
    for (int i = 0; i < 9000; ++i) {
        Row row{QStringLiteral("%1/%2.mp3").arg(music).arg(i), QStringLiteral("Titel %1").arg(i), "Iemand",
                100};
        row.present = false;
        insert(row);
    }
    ASSERT_EQ(sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    reload();
    QTest::qWait(50); // the pass that published has ended

    QSignalSpy passes(&Library::shared(), &Library::filesChecked);
    for (int i = 0; i < 3; ++i) Library::shared().reload();
    ASSERT_TRUE(passes.wait(10000));
    // Leaves time for a second pass to show itself; the three requests must have been served by
    // one.
    QTest::qWait(300);
    EXPECT_EQ(passes.size(), 1);

    // The write comes before the pass reads, while it reads, or after: every time the
    // last rows published show it.
    const QString noted = music + "/8999.mp3";
    for (const int delay : {0, 2, 5, 10, 20}) {
        const QString notes = QStringLiteral("Na %1 ms").arg(delay);
        // The text differs in each round, so a row that still shows the previous round's notes
        // cannot pass for the new one.
        passes.clear();
        Library::shared().reload();
        QTest::qWait(delay);
        TrackDatabase::shared().setNotes(noted, notes);
        // The request before the write may already have read the old row. This one comes after the
        // write was queued, so the rows that answer it must hold the notes.
        Library::shared().reload();
        QElapsedTimer waited;
        waited.start();
        while ((!row(noted) || row(noted)->notes() != notes) && waited.elapsed() < 10000) QTest::qWait(5);
        QTest::qWait(300);
        ASSERT_TRUE(row(noted));
        EXPECT_EQ(row(noted)->notes(), notes) << delay << " ms"; // no older read published after it
        // One pass is enough when its read comes after the write; a second is needed when the
        // first had already read. More would mean that a request was served twice.
        EXPECT_LE(passes.size(), 2) << delay << " ms";
    }
}

TEST_F(LibraryTest, DuplicatesClusterFromTheShortestRowAndKeepTheBestFirst) {
    const QString music = home() + "/Music";
    // Every row added at the same time, so only the earlier rules decide the keeper.
    const auto add = [&](const char* name, const char* title, const char* artist, double duration,
                         double added = 1000) {
        insert({music + "/" + name, title, artist, duration, "", "", false, 0, {}, {}, added});
    };
    // Under one key: 140 and 142.5 cluster; 143.2 is 3.2 s from the anchor and stays alone.
    add("b1.mp3", "Help!", "The Beatles", 142.5, 900);
    add("b2.mp3", "help", "the beatles", 140.0, 800);
    add("b3.mp3", "Help", "The Beatles", 143.2);
    // 100, 102, 104: only the first two; then 200 and exactly 203 are no pair.
    add("k1.mp3", "Kort", "Abba", 104);
    // 104 is only 2 s from 102, but the distance is taken from the shortest row of the cluster,
    // and 104 - 100 = 4 s is too far. The pair d1 and d2 shows the border: a difference of exactly
    // 3 s is already too much.
    add("k2.mp3", "Kort", "Abba", 102);
    add("k3.mp3", "Kort", "Abba", 100);
    add("d1.mp3", "Drie", "Abba", 200);
    add("d2.mp3", "Drie", "Abba", 203);
    // No title: never duplicates. No artist: still duplicates.
    add("n1.mp3", "", "Zelfde", 50);
    add("n2.mp3", "", "Zelfde", 50);
    add("e1.mp3", "Naamloos", "", 60);
    add("e2.mp3", "Naamloos", "", 61);
    // The keeper: a present file before a missing, edited one with markers that was added earlier.
    insert({music + "/m1.mp3", "Keuze", "Zz Top", 90, "", "", true, 2, 80.0, {}, 10, false});
    add("m2.mp3", "Keuze", "Zz Top", 91);
    reload();

    const auto groups = Library::shared().duplicateGroups();
    // Commas separate the files of a group, keeper first, and slashes the groups, so one
    // comparison checks the members and both orders.
    QStringList shape;
    for (const auto& group : groups) {
        QStringList names;
        for (const LibraryTrack& track : group) names.append(QFileInfo(track.path()).baseName());
        shape.append(names.join(','));
    }
    // Ordered by the artist of the first row, by code point: "" < "Abba" < "Zz Top" < "the beatles".
    EXPECT_EQ(shape.join(" / ").toStdString(), "e1,e2 / k3,k2 / m2,m1 / b2,b1");
    EXPECT_EQ(Library::shared().duplicateCount(), 4);
    // Under this filter the rows come group by group with the keeper in front, not in the order in
    // which they were inserted: b1 went in first, yet its title is the last.
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::duplicates(), "")).join('|').toStdString(),
              "Naamloos|Naamloos|Kort|Kort|Keuze|Keuze|help|Help!");
    EXPECT_EQ(titles(Library::shared().tracks(LibraryFilter::duplicates(), "keuze")).size(), 2);

    // The surplus goes: the missing m1 without a touch of the disk, the others to the Trash.
    EXPECT_EQ(Library::shared().removeDuplicates(true), 4);
    EXPECT_TRUE(row(music + "/b1.mp3")); // still there until the reload publishes
    published();
    EXPECT_FALSE(row(music + "/b1.mp3") || row(music + "/k2.mp3") || row(music + "/e2.mp3") ||
                 row(music + "/m1.mp3"));
    // b2 and m2 stay as the keepers of their groups, b3 because it was in no group at all.
    EXPECT_TRUE(row(music + "/b2.mp3") && row(music + "/m2.mp3") && row(music + "/b3.mp3"));
    // The file has left its folder and must be found under its own name in the Trash of the test's
    // home.
    EXPECT_FALSE(QFile::exists(music + "/b1.mp3"));
    EXPECT_TRUE(QFile::exists(home() + "/.local/share/Trash/files/b1.mp3"));
    EXPECT_TRUE(QFile::exists(music + "/b2.mp3"));
    EXPECT_EQ(Library::shared().duplicateCount(), 0);
}

TEST_F(LibraryTest, GenresAndCategoriesAreCountedInNameOrder) {
    const QString music = home() + "/Music";
    insert({music + "/1.mp3", "a", "x", 1, "rock"});
    insert({music + "/2.mp3", "b", "x", 1, "Rock"});
    insert({music + "/3.mp3", "c", "x", 1, ""});
    insert({music + "/4.mp3", "d", "x", 1, "Track 10"});
    insert({music + "/5.mp3", "e", "x", 1, "Track 9", "jingle"});
    insert({music + "/6.mp3", "f", "x", 1, "", "Promo"});
    reload();
    // Numbers inside names compare by value, so "Track 9" comes before "Track 10". Names that
    // differ only in case are counted apart.
    EXPECT_EQ(joined(Library::shared().genres()).toStdString(),
              "(geen genre)=2, Rock=1, rock=1, Track 9=1, Track 10=1");
    // The listed categories appear even with a count of 0. The row's "jingle" does not add to the
    // listed "Jingle" but gets its own entry, which makes six entries from five listed names.
    EXPECT_EQ(joined(Library::shared().categories()).toStdString(),
              "Jingle=0, jingle=1, Promo=1, Reclame=0, Station-ID=0, Tune=0");
}

TEST_F(LibraryTest, CategoriesAreTrimmedAndNewNamesListed) {
    const QString a = home() + "/Music/a.mp3", b = home() + "/Music/b.mp3";
    insert({a, "A", "x"});
    insert({b, "B", "x"});
    reload();

    Library::shared().setCategory({a, b}, QStringLiteral("  Promo "));
    published();
    EXPECT_EQ(row(a)->category(), "Promo");
    EXPECT_FALSE(Settings::contains(CategoryList::settingsKey)); // already listed: nothing written

    Library::shared().setCategory({a}, QStringLiteral("Nieuws\t"));
    published();
    EXPECT_EQ(row(a)->category(), "Nieuws");
    // A new name goes to the end of the list, after trimming; this list keeps its own order,
    // unlike the sorted counts of categories().
    EXPECT_EQ(CategoryList::current(),
              (QStringList{"Jingle", "Station-ID", "Tune", "Promo", "Reclame", "Nieuws"}));

    // Nothing is left after trimming, which clears the category just as nullopt does below.
    Library::shared().setCategory({a}, QStringLiteral("   "));
    published();
    EXPECT_EQ(row(a)->category(), "");
    Library::shared().setCategory({b}, std::nullopt);
    published();
    EXPECT_EQ(row(b)->category(), "");
    // Clearing adds no name: the five from the start plus "Nieuws".
    EXPECT_EQ(CategoryList::current().size(), 6);
}

TEST_F(LibraryTest, TagEditsStoreChangedNotesAndAskForTheTagsToBeReRead) {
    const QString a = home() + "/Music/a.mp3", b = home() + "/Music/b.mp3";
    insert({a, "A", "x"});
    insert({b, "B", "x"});
    // Gives a the same notes as the edit below will set, so that the edit changes the notes of b
    // only.
    TrackDatabase::shared().setNotes(a, "Al bekend");

    QStringList changed, reread;
    Library::Hooks hooks;
    // Tells the library which notes are already held for a path, with nullopt for none. It reports
    // a change only where this answer differs from the new notes.
    hooks.storedNotes = [&](const QString& path) -> std::optional<QString> {
        if (path == a) return QStringLiteral("Al bekend");
        return std::nullopt;
    };
    hooks.notesChanged = [&](const QString& path, const QString& notes) {
        changed.append(path + "=" + notes);
    };
    hooks.rereadPlaylistItems = [&](const QStringList& paths) { reread.append(paths); };
    Library::shared().setHooks(hooks);

    TrackDatabase::TagEdit edit;
    edit.artist = "Nieuwe Artiest";
    edit.notes = "Al bekend";
    Library::shared().updateTags({a, b}, edit);
    published();
    EXPECT_EQ(changed, QStringList{b + "=Al bekend"}); // a already had these notes
    // Both paths are reread, in the order given, although the notes of a did not change.
    EXPECT_EQ(reread, (QStringList{a, b}));
    EXPECT_EQ(row(a)->artist(), "Nieuwe Artiest");
    EXPECT_TRUE(row(a)->edited());
    EXPECT_EQ(row(b)->notes(), "Al bekend");
    // The hooks refer to local variables of this test, and the shared library lives on after it,
    // so they are taken out before those variables go.
    Library::shared().setHooks({});
}

TEST_F(LibraryTest, AnEditWhileTheDatabaseIsLockedWaitsAndTheStatusSaysSo) {
    const QString a = home() + "/Music/a.mp3";
    insert({a, "A", "x"});
    reload();
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would not take it until
    // the first write. The lock stays until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(file, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    QSignalSpy status(&Library::shared(), &Library::databaseStatusChanged);
    QElapsedTimer timer;
    timer.start();
    Library::shared().setCategory({a}, QStringLiteral("Jingle"));
    EXPECT_LT(timer.elapsed(), 200); // the interface never waits for the lock
    ASSERT_TRUE(status.wait(10000));
    ASSERT_TRUE(Library::shared().databaseStatus());
    EXPECT_TRUE(Library::shared().databaseStatus()->contains("bezet"));

    ASSERT_EQ(sqlite3_exec(file, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    // The spy already holds the first change; wait() returns at the next one, when the lock is
    // free and the status has been cleared.
    ASSERT_TRUE(status.wait(10000));
    EXPECT_FALSE(Library::shared().databaseStatus());
    // The edit made under the lock was held back, not dropped, so the fresh read must show its
    // category.
    reload();
    EXPECT_EQ(row(a)->category(), "Jingle");
}

TEST_F(LibraryTest, DeletedRowsGoFromTheLibraryButTheirFilesAndHistoryStay) {
    const QString kept = home() + "/Music/kept.mp3", gone = home() + "/Music/gone.mp3";
    const QString missing = home() + "/Music/missing.mp3";
    insert({kept, "Kept", "x"});
    insert({gone, "Gone", "x"});
    insert({missing, "Missing", "x", 100, "", "", false, 0, {}, {}, {}, false});
    PlaylistItem aired(QUrl::fromLocalFile(gone), "Gone", "x", 180);
    TrackDatabase::shared().addHistory(aired, Clock::now(), 180, "B");
    reload();

    // One of the two paths has no row; that must not keep the other from being deleted.
    Library::shared().deleteFromLibrary({gone, home() + "/Music/no-row.mp3"});
    EXPECT_TRUE(row(gone)); // the main-queue step of the reload has not run yet
    published();
    EXPECT_FALSE(row(gone));
    EXPECT_TRUE(QFile::exists(gone));
    EXPECT_EQ(text("SELECT COUNT(*) FROM history WHERE path = '" + gone + "'"), "1");

    // Only the row whose file was never made is left to go: "Gone" has already been deleted, and
    // "Kept" has its file.
    Library::shared().removeMissing();
    published();
    EXPECT_EQ(titles(Library::shared().tracks()), QStringList{"Kept"});
}

TEST_F(LibraryTest, WatchedFoldersArePublishedWhenTheyChange) {
    insert({home() + "/Music/b/x.mp3", "X", "x"});
    TrackDatabase::shared().addFolder(home() + "/Music/b");
    TrackDatabase::shared().addFolder(home() + "/Music/a");
    QSignalSpy foldersChanged(&Library::shared(), &Library::foldersChanged);
    reload();
    // "b" was added before "a", but the folders are published in path order.
    EXPECT_EQ(Library::shared().folders(), (QStringList{home() + "/Music/a", home() + "/Music/b"}));
    EXPECT_EQ(foldersChanged.count(), 1);
    reload();
    EXPECT_EQ(foldersChanged.count(), 1); // the same list again: no restart of the watcher

    Library::shared().removeFolder(home() + "/Music/b");
    published();
    EXPECT_EQ(Library::shared().folders(), QStringList{home() + "/Music/a"});
    EXPECT_EQ(foldersChanged.count(), 2);
    EXPECT_EQ(Library::shared().tracks().size(), 1); // its rows stay
}

TEST_F(LibraryTest, StatusLinesArePublishedOnChange) {
    Library& library = Library::shared();
    // Each spy listens before the first setter runs, as the counts below are read without waiting
    // for the event loop.
    QSignalSpy status(&library, &Library::importStatusChanged),
        progress(&library, &Library::importProgressChanged), running(&library, &Library::importingChanged),
        maintenance(&library, &Library::maintenanceStatusChanged);
    library.setImporting(true);
    library.setImportStatus(QStringLiteral("Importeren…"));
    // The same text again must give no second signal: the count below is 1 for two calls.
    library.setImportStatus(QStringLiteral("Importeren…"));
    library.setImportProgress(0.5);
    library.setMaintenanceStatus(QStringLiteral("Database opschonen…"));
    EXPECT_EQ(status.count(), 1);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(running.count(), 1);
    EXPECT_EQ(maintenance.count(), 1);
    EXPECT_EQ(library.importStatus(), "Importeren…");
    EXPECT_TRUE(library.importing());
}

// Without a usable database file the library is empty and stays usable; the file is left alone.
TEST(LibraryWithoutDatabase, IsEmptyAndEditsChangeNothing) {
    // The path has to be taken before the library is first used, since its creation leads to the
    // opening of the database.
    const QString path = TrackDatabase::filePath();
    QDir().mkpath(path); // a folder where the database file should be
    Library& library = Library::shared();
    // The signal comes even when nothing could be read, so whoever waits for the first rows gets
    // an empty library and not an endless wait.
    QSignalSpy first(&library, &Library::tracksChanged);
    ASSERT_TRUE(first.wait(10000));
    EXPECT_TRUE(library.tracks().isEmpty());
    EXPECT_TRUE(library.folders().isEmpty());
    library.setCategory({"/x.mp3"}, QStringLiteral("Jingle"));
    library.deleteFromLibrary({"/x.mp3"});
    library.resetLastPlayed(std::nullopt);
    EXPECT_EQ(library.removeDuplicates(true), 0);
    EXPECT_TRUE(library.tracks(LibraryFilter::all(), "x").isEmpty());
    // Still a folder after all these edits: nothing put a database file in its place.
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A file still becomes an item: the database's failure does not change that.
    const QString wav = makeWav(test::TestEnvironment::home() + "/a.wav", 1);
    auto future = PlaylistItemFactory::make(QUrl::fromLocalFile(wav));
    future.waitForFinished();
    ASSERT_TRUE(future.result());
    EXPECT_EQ(future.result()->title, "Titel");
}

// A file of an older version (or of another program) with only a path and a title: the
// start gives it every column the program reads, the row keeps what it held and takes
// the defaults, and the library shows it and writes to it.
TEST(LibraryOnAnOlderFile, ATwoColumnTableGainsEveryColumnAndItsRowIsShown) {
    const QString path = TrackDatabase::filePath();
    const QString song = home() + "/Music/oud.mp3";
    // The file must exist before the first reload checks its path, or the row would be shown as
    // missing.
    touch(song);
    test::sqliteCLI(path, "CREATE TABLE tracks (path TEXT PRIMARY KEY, title TEXT);"
                          "INSERT INTO tracks VALUES ('" + song + "', 'Oud nummer');");
    // Capturing starts before the library is created, so SQL errors while the columns are being
    // added are caught as well.
    test::SystemLogCapture log;
    Library& library = Library::shared();
    QSignalSpy checked(&library, &Library::filesChecked);
    ASSERT_TRUE(checked.wait(10000));
    ASSERT_EQ(library.tracks().size(), 1);
    EXPECT_EQ(library.tracks()[0].path(), song);
    EXPECT_EQ(library.tracks()[0].title(), "Oud nummer");
    EXPECT_FALSE(library.tracks()[0].missing());
    TrackDatabase::shared().markPlayed(song);
    // markPlayed only queues its write; the log and the file are worth looking at once the queue
    // is empty.
    ASSERT_TRUE(TrackDatabase::shared().waitForWrites());
    EXPECT_TRUE(log.taken().filter("SQL-fout").isEmpty()) << log.taken().join('\n').toStdString();

    // The missing columns come after the file's own, in their usual order.
    QStringList expected = test::trackColumns;
    // The old table already had the title in second place, so it moves to index 1, right after the
    // path, and the other columns keep their order behind it.
    expected.removeOne("title");
    expected.insert(1, "title");
    EXPECT_EQ(test::columnsOf(path, "tracks"), expected.join(','));
    // The marker and the edited flag show the defaults of the added columns; the play count is the
    // one play marked above.
    EXPECT_EQ(test::sqliteCLI(path, "SELECT title, cue_in, edited, play_count FROM tracks;"), "Oud nummer|0.0|0|1");
}

TEST_F(LibraryTest, DatabaseCommandsReportThroughTheMaintenanceStatus) {
    insert({home() + "/Music/a.mp3", "A", "x"});
    Library& library = Library::shared();

    EXPECT_TRUE(library.exportDatabase(true, home() + "/export.csv"));
    EXPECT_EQ(library.maintenanceStatus(), "Geëxporteerd naar export.csv");
    EXPECT_TRUE(QFile::exists(home() + "/export.csv"));
    // The target is the database's own file, so the export must fail and say so in the status.
    EXPECT_FALSE(library.exportDatabase(false, TrackDatabase::filePath()));
    EXPECT_EQ(library.maintenanceStatus(), "Exporteren mislukt");

    QSignalSpy status(&library, &Library::maintenanceStatusChanged);
    // The first text is set before this call returns, so it can be read at once. The spy has then
    // already counted that change, and wait() returns at the next one, which brings the outcome.
    library.runMaintenance();
    EXPECT_EQ(library.maintenanceStatus(), "Database opschonen…");
    ASSERT_TRUE(status.wait(20000));
    ASSERT_TRUE(library.maintenanceStatus());
    EXPECT_TRUE(library.maintenanceStatus()->startsWith("Database in orde · "))
        << library.maintenanceStatus()->toStdString();
    EXPECT_TRUE(library.maintenanceStatus()->contains(" → "));
    EXPECT_TRUE(Settings::contains(TrackDatabase::maintenanceSettingsKey));

    // Shown for six seconds, then cleared.
    status.clear();
    // Eight seconds leave some room above those six; the next change of the status must be its
    // clearing.
    ASSERT_TRUE(status.wait(8000));
    EXPECT_FALSE(library.maintenanceStatus());
}
