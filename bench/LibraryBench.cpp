// One library search as the browser runs it per keystroke, over 100,000 rows.
#include "Library/Library.h"
#include "Library/TrackDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr int rowCount = 100'000;

// A library of the shape a station has: a few thousand artists with many titles each,
// some accented names, a handful of genres and categories.
void fillDatabase() {
    TrackDatabase::shared(); // the schema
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
        const QString title =
            pick(words) + " " + pick(words) + (i % 7 == 0 ? QStringLiteral(" (Remix)") : QString());
        const QString album = QStringLiteral("Album %1").arg(i % 9000);
        const QString file = QStringLiteral("%1 %2 - %3.mp3").arg(i).arg(artist, title);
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

void loadLibrary() {
    QElapsedTimer timer;
    timer.start();
    Library& library = Library::shared(); // its first reload runs now
    QEventLoop loop;
    QObject::connect(&library, &Library::tracksChanged, &loop, [&] { loop.quit(); });
    loop.exec();
    std::printf("library: %lld rows loaded in %.0f ms\n", static_cast<long long>(library.tracks().size()),
                double(timer.elapsed()));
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
