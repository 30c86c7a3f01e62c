// The library at station size, 100,000 rows, 30 % of them with accented file names:
// start-up (opening the file, then reading and indexing the rows, against the sqlite3
// program printing every row and against stepping over the rows alone), the memory
// the rows take against the database file (private dirty memory, after the first load and
// after ten reloads), one search per keystroke as the browser runs it, and the sidebar's
// counts per draw. Then the library window on the same rows: its sorted rows for a search
// (artist, then title) and its sidebar with every count, beside the sqlite3 program
// answering the same search. Last the library picker's rows per keystroke, beside the
// sqlite3 program answering the same search with LIKE.
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Views/Library/LibraryPickerView.h"
#include "Views/Library/LibraryRows.h"
#include "Views/Library/LibrarySidebar.h"
#include "Views/Library/LibraryTextOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace vorn;

namespace {

// A hundred thousand rows, or the number in VORN_BENCH_ROWS (a station's 10,000, say).
const int rowCount = [] {
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("VORN_BENCH_ROWS", &ok);
    return ok && asked > 0 ? asked : 100'000;
}();

// A library of the shape a station has: a few thousand artists with many titles each,
// some accented names, a handful of genres and categories.
void fillDatabase() {
    TrackDatabase::shared().isOpen(); // the schema
    sqlite3* db = nullptr;
    sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, added, "
        "category, bpm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &insert, nullptr);
    const QStringList words{"love", "night", "heart", "dance",  "zomer", "liefde", "café",
                            "blue", "fire",  "rain",  "summer", "dream", "light",  "wereld",
                            "help", "river", "moon",  "street", "gold",  "time"};
    const QStringList genres{"Pop", "Rock", "Nederpop", "Dance", "Soul", "Jazz", "", "Country"};
    std::mt19937 random(42);
    const auto pick = [&](const QStringList& list) { return list[int(random() % list.size())]; };
    for (int i = 0; i < rowCount; ++i) {
        const QString artist = QStringLiteral("Artiest %1 %2").arg(i % 3000).arg(pick(words));
        // One title in eleven starts with "the", as an English collection's do.
        const QString title = (i % 11 == 0 ? QStringLiteral("The ") : QString()) + pick(words) + " " + pick(words) +
                              (i % 7 == 0 ? QStringLiteral(" (Remix)") : QString()) + QStringLiteral(" %1").arg(i % 997);
        const QString album = QStringLiteral("Album %1").arg(i % 9000);
        // Three in ten files have accented names, as a Dutch and French collection has.
        const QString accent = i % 10 < 3 ? QStringLiteral(" Élodie à Gérard ça") : QString();
        const QString file = QStringLiteral("%1 %2 - %3%4.mp3").arg(i).arg(artist, title, accent);
        const QString path = QStringLiteral("/srv/muziek/%1/%2/%3").arg(artist, album, file);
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
        if (i % 50 == 0) sqlite3_bind_text(insert, 10, "Jingle", -1, SQLITE_STATIC);
        else sqlite3_bind_null(insert, 10);
        if (i % 3 == 0) sqlite3_bind_double(insert, 11, 90 + i % 60);
        else sqlite3_bind_null(insert, 11);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Private dirty memory of the process, in kilobytes: what it holds that no other process
// shares and the system cannot drop, as a user's process monitor counts it.
long privateDirtyKB() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:")) return line.mid(14).trimmed().split(' ').first().toLong();
    return 0;
}

// The library's reload has ended, with the work it starts afterwards.
void waitForReload(Library& library) {
    QEventLoop loop;
    QObject::connect(&library, &Library::filesChecked, &loop, [&] { loop.quit(); });
    loop.exec();
    QThreadPool::globalInstance()->waitForDone();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double sqliteCLIMilliseconds() {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("sqlite3"),
                  {TrackDatabase::filePath(), QStringLiteral("SELECT * FROM tracks")});
    process.waitForFinished(-1);
    return double(timer.elapsed());
}

// The library's own query stepped over on a connection of its own, every column
// touched: what reading the rows costs before anything is made of them.
double rawStepMilliseconds(const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(TrackDatabase::filePath().toUtf8().constData(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (pragma) sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT path, title, artist, album, genre, year, duration, edited, "
                       "(IFNULL(cue_in, 0) > 0 OR cue_out IS NOT NULL OR fade_in IS NOT NULL OR intro_end IS "
                       "NOT NULL OR start_next IS NOT NULL OR fade_out IS NOT NULL), added, loudness, bpm, "
                       "bpm_source, category, last_played, play_count, intro_end, cue_in, notes FROM tracks",
                       -1, &statement, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < 19; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                bytes += size_t(sqlite3_column_bytes(statement, c));
            } else {
                benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
            }
        }
    sqlite3_finalize(statement);
    const double elapsed = double(timer.elapsed());
    sqlite3_close(db);
    benchmark::DoNotOptimize(bytes);
    return elapsed;
}

long baselineKB = 0; // the program before the library loaded

void loadLibrary() {
    const long before = privateDirtyKB();
    baselineKB = before;
    QElapsedTimer timer;
    timer.start();
    Library& library = Library::shared(); // its first reload runs now
    QEventLoop loop;
    double shown = 0;
    QObject::connect(&library, &Library::tracksChanged, &loop, [&] {
        if (shown == 0) shown = double(timer.elapsed());
    });
    QObject::connect(&library, &Library::filesChecked, &loop, [&] { loop.quit(); });
    loop.exec();
    const double checked = double(timer.elapsed());
    QThreadPool::globalInstance()->waitForDone();
    const long after = privateDirtyKB();
    const double fileKB = double(QFileInfo(TrackDatabase::filePath()).size()) / 1024.0;
    QElapsedTimer read;
    read.start();
    const qsizetype reread = TrackDatabase::shared().allTracks(TrackDatabase::Reading::forIndex).size();
    std::printf("rows read again from the database alone: %lld in %.0f ms\n", static_cast<long long>(reread),
                double(read.elapsed()));
    // Later reloads read and index the same rows without the opening: their median.
    std::vector<double> reloads;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer again;
        again.start();
        library.reload();
        QEventLoop second;
        QObject::connect(&library, &Library::tracksChanged, &second, [&] { second.quit(); });
        second.exec();
        reloads.push_back(double(again.elapsed()));
        waitForReload(library);
    }
    for (int i = 0; i < 5; ++i) {
        library.reload();
        waitForReload(library);
    }
    const long afterReloads = privateDirtyKB();
    std::printf("the rows stepped over alone: %.0f ms (%.0f ms with a memory-mapped file)\n",
                rawStepMilliseconds(nullptr), rawStepMilliseconds("PRAGMA mmap_size=268435456"));
    // What opening the file costs at start-up (schema check, the duplicate-path check
    // over every row), measured on a copy: the live file has its one connection. The
    // copy is the library's own (VACUUM INTO): a file descriptor of the live file
    // opened and closed beside SQLite's would drop the process's POSIX locks on it, and
    // the next sqlite3 program to close would then take the database for its own and
    // delete the -wal and -shm under this process's connection.
    const QString copy = TrackDatabase::filePath() + QStringLiteral(".copy");
    TrackDatabase::shared().exportCopy(copy);
    QElapsedTimer opening;
    opening.start();
    double opened = 0;
    {
        const auto separate = TrackDatabase::openSeparate(copy);
        separate->isOpen();
        opened = double(opening.elapsed());
    }
    QFile::remove(copy);
    std::vector<double> cli;
    for (int i = 0; i < 5; ++i) cli.push_back(sqliteCLIMilliseconds());
    const double cliMedian = median(cli), reloadMedian = median(reloads);
    std::printf("library: %lld rows shown after %.0f ms, files checked after %.0f ms; later reloads show "
                "theirs after %.0f ms (median of 5)\n",
                static_cast<long long>(library.tracks().size()), shown, checked, reloadMedian);
    std::printf("opening the file %.0f ms; sqlite3 SELECT * to /dev/null %.0f ms (median of 5)\n", opened,
                cliMedian);
    std::printf("load/sqlite3 %.2f (first %.2f); open + load/sqlite3 %.2f\n", reloadMedian / cliMedian,
                shown / cliMedian, (opened + reloadMedian) / cliMedian);
    std::printf("private dirty memory added: %.1f MiB after the first load (%.2fx), %.1f MiB after ten reloads "
                "(%.2fx), for a database file of %.1f MiB\n",
                double(after - before) / 1024.0, double(after - before) / fileKB,
                double(afterReloads - before) / 1024.0, double(afterReloads - before) / fileKB, fileKB / 1024.0);
    std::fflush(stdout);
}

// Every stored file read again, as the first start after an upgrade does: how long the
// run takes, the most private memory the process held meanwhile (sampled every 20 ms)
// and the longest the main thread was kept from its timers. The benchmark's paths name
// no files, so this is the run's own cost beside the reading; every other row is given
// another title in the file first, as if the new reading found it, so that half the
// rows of every batch change in the shown library.
void rereadAllTags() {
    Library& library = Library::shared();
    const double fileKB = double(QFileInfo(TrackDatabase::filePath()).size()) / 1024.0;
    sqlite3* db = nullptr;
    sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &db);
    sqlite3_exec(db, "UPDATE tracks SET title = title || ' (nieuw)' WHERE rowid % 2 = 0", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    const long before = privateDirtyKB();
    long peak = before;
    QTimer sampler;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        peak = std::max(peak, privateDirtyKB());
        if (sinceTick.isValid()) longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.start();
    });
    sampler.start(20);
    QElapsedTimer timer;
    timer.start();
    Settings::setFlag(QStringLiteral("autoMeasureBPM"), false); // no tempo batch after it
    // Done when the run has ended and the shown library has every new title.
    const auto renamed = [&] { return library.trackIndexes(LibraryFilter::all(), QStringLiteral("nieuw")).size(); };
    const auto done = [&] { return !library.importing() && renamed() == rowCount / 2; };
    library.rereadAllTags();
    QEventLoop loop;
    QObject::connect(&library, &Library::tracksChanged, &loop, [&] { if (done()) loop.quit(); });
    QObject::connect(&library, &Library::importingChanged, &loop, [&] { if (done()) loop.quit(); });
    loop.exec();
    const double elapsed = double(timer.elapsed());
    QThreadPool::globalInstance()->waitForDone();
    const long after = privateDirtyKB();
    std::printf("all %d stored files read again in %.0f ms (%lld rows shown with their new title); private "
                "dirty memory at most %.1f MiB above the loaded library (%.1f MiB added to the program in "
                "all, %.2fx the file; %.2fx after it); the main thread's longest wait for a 20 ms timer "
                "%lld ms\n",
                rowCount, elapsed, static_cast<long long>(renamed()), double(peak - before) / 1024.0,
                double(peak - baselineKB) / 1024.0, double(peak - baselineKB) / fileKB,
                double(after - baselineKB) / fileKB, static_cast<long long>(longestGap));
    std::fflush(stdout);
}

// Every prefix of a query as it is typed, one search per keystroke.
QStringList keystrokes(const QString& query) {
    QStringList prefixes;
    for (qsizetype n = 1; n <= query.size(); ++n) prefixes.append(query.left(n));
    return prefixes;
}

// What the library table runs per keystroke: the positions of the matching rows.
QList<qsizetype> positions(const Library& library, const LibraryFilter& filter, const QString& query) {
    return library.trackIndexes(filter, query);
}

// Every matching row copied out, as tracks(filter, query) returns them.
QList<LibraryTrack> rows(const Library& library, const LibraryFilter& filter, const QString& query) {
    return library.tracks(filter, query);
}

// One search per keystroke as the query is typed.
template <auto search> void perKeystroke(benchmark::State& state, LibraryFilter filter, QString query) {
    const Library& library = Library::shared();
    const QStringList typed = keystrokes(query);
    size_t found = 0;
    qsizetype n = 0;
    for (auto _ : state) {
        const auto matches = search(library, filter, typed[n]);
        found += size_t(matches.size());
        benchmark::DoNotOptimize(matches.constData());
        n = (n + 1) % typed.size();
    }
    state.counters["found/search"] = double(found) / double(state.iterations());
}

// Searches that never narrow the one before (a pasted or replaced query).
void indexesFresh(benchmark::State& state, QStringList queries) {
    const Library& library = Library::shared();
    qsizetype n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.trackIndexes(LibraryFilter::all(), queries[n]).constData());
        n = (n + 1) % queries.size();
    }
}

void duplicateCount(benchmark::State& state) {
    const Library& library = Library::shared();
    for (auto _ : state) benchmark::DoNotOptimize(library.duplicateCount());
}

void genres(benchmark::State& state) {
    const Library& library = Library::shared();
    for (auto _ : state) benchmark::DoNotOptimize(library.genres().constData());
}

void categories(benchmark::State& state) {
    const Library& library = Library::shared();
    for (auto _ : state) benchmark::DoNotOptimize(library.categories().constData());
}

const LibrarySortOrder byArtistThenTitle{{LibraryColumn::artist, true}, {LibraryColumn::title, true}};

// The window's rows for a search as a keystroke asks them: the sort keys of this load made.
void windowRows(benchmark::State& state, QString query) {
    LibraryRows rows(Library::shared());
    rows.rows(std::nullopt, query, byArtistThenTitle);
    size_t found = 0;
    for (auto _ : state) {
        const QList<qsizetype> shown = rows.rows(std::nullopt, query, byArtistThenTitle);
        found = size_t(shown.size());
        benchmark::DoNotOptimize(shown.constData());
    }
    state.counters["rows"] = double(found);
}

// The first rows after a reload: the texts are known, each row's keys are looked up again.
void windowRowsAfterReload(benchmark::State& state) {
    Library& library = Library::shared();
    LibraryRows rows(library);
    rows.rows(std::nullopt, QString(), byArtistThenTitle);
    for (auto _ : state) {
        state.PauseTiming();
        library.reload();
        QEventLoop loop;
        QObject::connect(&library, &Library::filesChecked, &loop, [&] { loop.quit(); });
        loop.exec();
        rows.tracksChanged();
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.rows(std::nullopt, QStringLiteral("the"), byArtistThenTitle).constData());
    }
}

// What the first window of a run does once: every title and artist placed in the standard order.
void windowFirstPlacement(benchmark::State& state) {
    const QList<LibraryTrack>& tracks = Library::shared().tracks();
    for (auto _ : state) {
        for (const LibraryTrack::Text field : {LibraryTrack::Text::artist, LibraryTrack::Text::title}) {
            std::vector<std::string_view> texts;
            texts.reserve(size_t(tracks.size()));
            for (const LibraryTrack& track : tracks) texts.push_back(track.bytes(field));
            LibraryTextOrder fresh;
            benchmark::DoNotOptimize(fresh.ranks(texts).data());
        }
    }
}

// The sidebar's entries with their counts, the missing and no-tempo pass over the rows included.
void windowSidebar(benchmark::State& state) {
    const Library& library = Library::shared();
    for (auto _ : state) {
        const auto counts = LibrarySidebar::Counts::of(library.tracks());
        benchmark::DoNotOptimize(LibrarySidebar::sections(library, counts).constData());
    }
}

// The same search sorted the same way by the sqlite3 program, its rows to /dev/null.
void sqliteSearchAgainstRows() {
    std::vector<double> cli;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sqlite3"),
                      {TrackDatabase::filePath(),
                       QStringLiteral("SELECT path FROM tracks WHERE title LIKE '%the%' OR artist LIKE '%the%' ORDER BY "
                                      "artist COLLATE NOCASE, title COLLATE NOCASE")});
        process.waitForFinished(-1);
        cli.push_back(double(timer.elapsed()));
    }
    LibraryRows rows(Library::shared());
    rows.rows(std::nullopt, QString(), byArtistThenTitle);
    std::vector<double> ours;
    qsizetype found = 0;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        found = rows.rows(std::nullopt, QStringLiteral("the"), byArtistThenTitle).size();
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("window rows for \"the\" by artist, title: %lld rows in %.3f ms (median of 21); sqlite3 program "
                "%.0f ms (median of 5); ratio %.3f\n",
                static_cast<long long>(found), median(ours), median(cli), median(ours) / median(cli));
    std::fflush(stdout);
}

// Every row moved into one folder, each with an empty file of its own, and the library
// reloaded: the benchmark's paths name no files, and the picker leaves missing files out.
void placeFiles(const QString& folder) {
    QDir().mkpath(folder);
    sqlite3* db = nullptr;
    sqlite3_open(TrackDatabase::filePath().toUtf8().constData(), &db);
    const QByteArray move = QStringLiteral("UPDATE tracks SET path = '%1/' || filename").arg(folder).toUtf8();
    sqlite3_exec(db, move.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const LibraryTrack& track : Library::shared().tracks()) {
        QFile file(folder + QLatin1Char('/') + QFileInfo(track.path()).fileName());
        file.open(QIODevice::WriteOnly);
    }
    Library::shared().reload();
    waitForReload(Library::shared());
    qsizetype present = 0;
    for (const LibraryTrack& track : Library::shared().tracks()) present += track.missing() ? 0 : 1;
    std::printf("rows with a file of their own: %lld\n", static_cast<long long>(present));
    std::fflush(stdout);
}

QString pickerFolder;

void sqliteSearchAgainstPicker();

// The picker's rows per keystroke, under every category and under music alone. The
// picker lists present files only: before its first run the rows get files of their own,
// which the earlier benchmarks do without.
void pickerRows(benchmark::State& state, LibraryPickerView::Category category, QString query) {
    static const bool placed = [] {
        placeFiles(pickerFolder);
        sqliteSearchAgainstPicker();
        return true;
    }();
    benchmark::DoNotOptimize(placed);
    const Library& library = Library::shared();
    const QStringList typed = keystrokes(query);
    size_t found = 0;
    qsizetype n = 0;
    for (auto _ : state) {
        const QList<qsizetype> rows = LibraryPickerView::rows(library, typed[n], category);
        found += size_t(rows.size());
        benchmark::DoNotOptimize(rows.constData());
        n = (n + 1) % typed.size();
    }
    state.counters["found/search"] = double(found) / double(state.iterations());
}

// The picker's search for two words against the sqlite3 program running it with LIKE over
// the same tags, its rows to /dev/null: the median keystroke of the typed query beside the
// program's median.
void sqliteSearchAgainstPicker() {
    const QString query = QStringLiteral("liefde zomer");
    QString where;
    for (const QString& word : query.split(' ', Qt::SkipEmptyParts))
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) +
                 QStringLiteral("(IFNULL(title, '') || ' ' || IFNULL(artist, '') || ' ' || IFNULL(album, '') || ' ' || "
                                "IFNULL(genre, '') || ' ' || IFNULL(year, '') || ' ' || IFNULL(category, '')) LIKE '%%1%'")
                     .arg(word);
    std::vector<double> cli;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sqlite3"),
                      {TrackDatabase::filePath(), QStringLiteral("SELECT path FROM tracks WHERE ") + where});
        process.waitForFinished(-1);
        cli.push_back(double(timer.elapsed()));
    }
    std::vector<double> ours;
    qsizetype found = 0;
    const QStringList typed = keystrokes(query);
    for (int round = 0; round < 5; ++round)
        for (const QString& prefix : typed) {
            QElapsedTimer timer;
            timer.start();
            found = LibraryPickerView::rows(Library::shared(), prefix, LibraryPickerView::Category::all()).size();
            ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    std::printf("picker rows per keystroke of \"%s\": %.3f ms (median of %zu, %lld rows at the end); sqlite3 program "
                "with LIKE %.0f ms (median of 5); ratio %.3f\n",
                qPrintable(query), median(ours), ours.size(), static_cast<long long>(found), median(cli),
                median(ours) / median(cli));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.path() + "/" + variable;
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }
    QCoreApplication app(argc, argv);
    QElapsedTimer fill;
    fill.start();
    fillDatabase();
    std::printf("database of %d rows written in %.0f ms\n", rowCount, double(fill.elapsed()));
    std::fflush(stdout);
    loadLibrary();
    rereadAllTags();

    const QString title = QStringLiteral("liefde zomer"), artist = QStringLiteral("artiest 1234 cafe");
    benchmark::RegisterBenchmark("Search/indexes/all/title", perKeystroke<positions>, LibraryFilter::all(),
                                 title)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/indexes/all/artist", perKeystroke<positions>, LibraryFilter::all(),
                                 artist)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/indexes/genrePop/title", perKeystroke<positions>,
                                 LibraryFilter::genre("Pop"), title)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/indexes/all/freshWord", indexesFresh, QStringList{"zomer", "liefde"})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/indexes/all/freshLetter", indexesFresh, QStringList{"a", "e"})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/rows/all/title", perKeystroke<rows>, LibraryFilter::all(), title)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/rows/all/artist", perKeystroke<rows>, LibraryFilter::all(), artist)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/rows/all/emptyQuery", perKeystroke<rows>, LibraryFilter::all(),
                                 QString(" "))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Sidebar/duplicateCount", duplicateCount)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Sidebar/genres", genres)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Sidebar/categories", categories)->Unit(benchmark::kMicrosecond);
    sqliteSearchAgainstRows();
    benchmark::RegisterBenchmark("Window/rows/all", windowRows, QString())->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Window/rows/the", windowRows, QStringLiteral("the"))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Window/rows/the/afterReload", windowRowsAfterReload)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("Window/firstPlacement", windowFirstPlacement)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Window/sidebar", windowSidebar)->Unit(benchmark::kMillisecond);
    // Last, as they give the rows files of their own first.
    pickerFolder = home.path() + QStringLiteral("/muziek");
    benchmark::RegisterBenchmark("Picker/rows/all/title", pickerRows, LibraryPickerView::Category::all(), title)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/rows/all/artist", pickerRows, LibraryPickerView::Category::all(), artist)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/rows/music/title", pickerRows, LibraryPickerView::Category::music(), title)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Picker/rows/all/emptyQuery", pickerRows, LibraryPickerView::Category::all(),
                                 QString(" "))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
