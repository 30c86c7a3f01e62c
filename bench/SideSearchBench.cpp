// The side panel's quick search over a 10,000-track library with Dutch and French tags:
// two-word queries through the search tab's own walk over the library's rows (every word,
// folded for case and accents, somewhere in the track; at most 300 kept), beside the
// nearest query the sqlite3 program can run over the same rows (LIKE, which folds ASCII
// case only) and the same statement stepped in-process.
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Views/SidePanel/FreeSearchTab.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace vorn;

namespace {

constexpr int rowCount = 10'000;

// Artists with many titles each, accented names, a handful of genres, some jingles.
void fillDatabase() {
    // Has to come before the raw connection below: the INSERT needs the tracks table, which this
    // function does not create itself.
    TrackDatabase::shared().isOpen(); // the schema
    sqlite3* db = nullptr;
    sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &db);
    // One transaction around all the inserts; without it SQLite would commit each of the 10,000
    // rows separately.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, added, "
        "category) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &insert, nullptr);
    const QStringList words{"liefde", "zomer", "nacht",  "hart",   "dans", "café",   "wereld", "blauw",
                            "regen",  "droom", "licht",  "rivier", "maan", "straat", "goud",   "tijd",
                            "été",    "cœur",  "soleil", "rêve",   "ciel", "fête",   "amour",  "mer"};
    const QStringList artists{"Frédérique", "Anouk",   "Doe Maar",      "Marco Borsato",
                              "Édith Piaf", "Stromae", "Zaz",           "Björk",
                              "Nielson",    "Maan",    "Suzan & Freek", "Typhoon",
                              "Céline",     "Angèle",  "Boudewijn",     "Ilse DeLange"};
    const QStringList genres{"Pop", "Rock", "Nederpop", "Chanson", "Dance", "Soul", "", "Kleinkunst"};
    // The fixed seed repeats the same draws, so successive runs search the same library.
    std::mt19937 random(42);
    const auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
    for (int i = 0; i < rowCount; ++i) {
        // Every fifth row has the bare name, the others a number: row 401 gets " 1", row 400 none.
        const QString artist = pick(artists) + (i % 5 == 0 ? QString() : QStringLiteral(" %1").arg(i % 400));
        const QString title =
            pick(words) + " " + pick(words) + (i % 9 == 0 ? QStringLiteral(" (Radio Edit)") : QString());
        const QString album = QStringLiteral("Album %1 %2").arg(i % 900).arg(pick(words));
        // The row number leads the file name, so paths stay unique even when artist, album and
        // title are drawn twice. The first arg() fills %1, the second call the remaining %2 and
        // %3.
        const QString file = QStringLiteral("%1 %2 - %3.mp3").arg(i).arg(artist, title);
        const QString path = QStringLiteral("/srv/muziek/%1/%2/%3").arg(artist, album, file);
        // In the order of the first seven columns of the INSERT; the loop below binds by position.
        // Years run from 1960 to 2023, so row 39 is from 1999.
        const QByteArray values[] = {path.toUtf8(),
                                     file.toUtf8(),
                                     title.toUtf8(),
                                     artist.toUtf8(),
                                     album.toUtf8(),
                                     pick(genres).toUtf8(),
                                     QByteArray::number(1960 + i % 64)};
        for (int c = 0; c < 7; ++c)
            sqlite3_bind_text(insert, c + 1, values[c].constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 8, 120 + i % 200);
        sqlite3_bind_double(insert, 9, 1'700'000'000 + i);
        // The null must be bound explicitly: sqlite3_reset keeps the bindings, so "Jingle" from
        // row 50 would otherwise stay on rows 51 to 99.
        if (i % 50 == 0) sqlite3_bind_text(insert, 10, "Jingle", -1, SQLITE_STATIC);
        else sqlite3_bind_null(insert, 10);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // A connection with an unfinalized statement is not closed by sqlite3_close, so the statement
    // goes first.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The rows of the library; the files do not exist, so every row is marked missing after
// the file check: the search reads them as present, as a station's library is.
QList<LibraryTrack> loadRows() {
    Library& library = Library::shared();
    QEventLoop loop;
    // Connected before reload() so the signal finds a listener; exec() then delivers events until
    // the file check reports back.
    QObject::connect(&library, &Library::filesChecked, &loop, [&] { loop.quit(); });
    library.reload();
    loop.exec();
    QList<LibraryTrack> rows = library.tracks();
    for (LibraryTrack& row : rows) row.setMissing(false);
    return rows;
}

// The two words of each query, in the order they are tried: many matches (the walk stops
// at 300), a few, and none (the whole library walked).
const std::vector<std::pair<QString, QString>>& queries() {
    // The words vary in case and accents on purpose of comparison: LIKE does not match "CAFE" with
    // "café", because it leaves é unfolded, so its count can differ from the search's.
    static const std::vector<std::pair<QString, QString>> list{
        {QStringLiteral("liefde"), QStringLiteral("pop")},
        {QStringLiteral("CAFE"), QStringLiteral("zomer")},
        {QStringLiteral("piaf"), QStringLiteral("coeur")},
        {QStringLiteral("angele"), QStringLiteral("fete")},
        {QStringLiteral("stromae"), QStringLiteral("1999")},
        {QStringLiteral("björk"), QStringLiteral("kleinkunst")},
        {QStringLiteral("typhoon"), QStringLiteral("zzz")},
    };
    return list;
}

QString likeQuery(const std::pair<QString, QString>& words) {
    // IFNULL is needed because joining a NULL makes the whole text NULL, and the row would then
    // never match; category is NULL in 49 of 50 rows. The spaces keep a word from matching across
    // the end of one column and the start of the next.
    const QString haystack = QStringLiteral(
        "(IFNULL(title,'')||' '||IFNULL(artist,'')||' '||IFNULL(album,'')||' '||IFNULL(genre,'')||' '||"
        "IFNULL(year,'')||' '||IFNULL(category,'')||' '||IFNULL(filename,''))");
    // The three-argument arg() replaces all markers in one pass and leaves the other percent signs
    // as LIKE wildcards: "liefde" turns '%%2%' into '%liefde%'.
    return QStringLiteral("SELECT path FROM tracks WHERE %1 LIKE '%%2%' AND %1 LIKE '%%3%' LIMIT 300")
        .arg(haystack, words.first, words.second);
}

// Takes a copy, so sorting leaves the caller's order alone. Seven timings give the fourth
// smallest; an even count gives the upper of the middle two, an empty list 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The sqlite3 program, from its start to its end, printing to nowhere.
double cliMilliseconds(const QString& sql) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    // The arguments go to the program without a shell, so the quotes and percent signs of the
    // statement arrive unchanged. The timer already runs, so the cost of starting the process
    // counts.
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), TrackDatabase::filePath(), sql});
    process.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same statement on a connection in this process: prepared once, stepped per search.
double inProcessMilliseconds(sqlite3* db, const QString& sql, int& found) {
    sqlite3_stmt* statement = nullptr;
    // Preparing stays outside the timer, unlike in the sqlite3 program's figure, which includes
    // start, opening and parsing.
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    QElapsedTimer timer;
    timer.start();
    found = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Fetching the path makes SQLite hand over the column's text, so the time covers reading
        // the result as well as finding the row.
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        ++found;
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    sqlite3_finalize(statement);
    return elapsed;
}

void compareWithSQLite(const QList<LibraryTrack>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TrackDatabase::filePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const auto& words : queries()) {
        const QString sql = likeQuery(words);
        std::vector<double> cli, inProcess, ours;
        int likeFound = 0;
        // The three ways take turns within each round, so a slow moment of the machine does not
        // fall on one of them alone.
        for (int i = 0; i < 7; ++i) {
            cli.push_back(cliMilliseconds(sql));
            inProcess.push_back(inProcessMilliseconds(db, sql, likeFound));
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(
                FreeSearchTab::results(rows, words.first + QStringLiteral("  ") + words.second));
            ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Counted in a separate call, outside the timers.
        const qsizetype found =
            FreeSearchTab::results(rows, words.first + QStringLiteral(" ") + words.second).size();
        std::printf(
            "\"%s %s\": search %.2f ms (%lld found); sqlite3 program %.1f ms, in process %.2f ms (%d found "
            "by LIKE)\n",
            qPrintable(words.first), qPrintable(words.second), median(ours), static_cast<long long>(found),
            median(cli), median(inProcess), likeFound);
    }
    sqlite3_close(db);
    // Pushes the buffered lines out before the benchmarks print theirs.
    std::fflush(stdout);
}

// Takes the rows by pointer, so registering a benchmark does not copy the library; the list must
// outlive the run. The counter holds the size of the last result, which is the same query each
// time.
void search(benchmark::State& state, const QList<LibraryTrack>* rows, std::pair<QString, QString> words) {
    const QString query = words.first + QStringLiteral(" ") + words.second;
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<LibraryTrack> results = FreeSearchTab::results(*rows, query);
        found = results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["found"] = double(found);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // The variables must be set before the application and the first use of the database, since
    // they decide where user data goes. Each gets its own folder, named after the variable, inside
    // the temporary one.
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.path() + "/" + variable;
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }
    QCoreApplication app(argc, argv);
    fillDatabase();
    const QList<LibraryTrack> rows = loadRows();
    std::printf("library of %lld rows\n", static_cast<long long>(rows.size()));
    compareWithSQLite(rows);
    // Registered at run time because the rows exist only now, and before RunSpecifiedBenchmarks,
    // which picks from what is registered. The comparison above runs whatever filter is given.
    for (const auto& words : queries())
        benchmark::RegisterBenchmark(
            qPrintable(QStringLiteral("SideSearch/%1 %2").arg(words.first, words.second)), search, &rows,
            words)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
