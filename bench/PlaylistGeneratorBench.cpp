// The playlist generator on a station-size library of 10,000 tracks (realistic genres,
// years and tempos, half of them played in the last month): 24 hours from the example
// clock, one hour as the week plan's top-up asks for it, and one pick's music filter,
// beside the sqlite3 program running the same filter-and-order query on a track
// database holding the same rows.
#include "QtBenchMain.h"

#include "Library/LibraryTrack.h"
#include "Library/TrackDatabase.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/PlaylistGenerator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace vorn;

namespace {

constexpr int trackCount = 10'000;

QList<LibraryTrack> library;
QString databasePath;

struct Row {
    QString path, title, artist, genre, year, category;
    double duration;
    std::optional<double> bpm, lastPlayed;
};

std::vector<Row> makeRows() {
    const QStringList genres{"Pop",  "Rock",      "Nederpop",          "Dance",
                             "Soul", "Country",   "Pop/Rock",          "Dutch Pop",
                             "Jazz", "Hard Rock", "Singer-Songwriter", ""};
    std::mt19937 random(42);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    std::vector<Row> rows;
    rows.reserve(trackCount);
    for (int i = 0; i < trackCount; ++i) {
        Row row;
        const bool isJingle = i % 50 == 0;
        row.artist = QStringLiteral("Artiest %1").arg(int(random() % 2500));
        row.title = QStringLiteral("Titel %1").arg(i);
        row.path = QStringLiteral("/srv/muziek/%1/%2.mp3").arg(row.artist, row.title);
        row.genre = isJingle ? QString() : genres[int(random() % genres.size())];
        row.year = QString::number(1960 + int(random() % 64));
        row.category = isJingle ? QStringLiteral("Jingle") : QString();
        row.duration = isJingle ? 5 + random() % 20 : 150 + random() % 210;
        if (random() % 10 != 0) row.bpm = 60 + double(random() % 12000) / 100;
        if (random() % 2 == 0) row.lastPlayed = now - double(random() % (30 * 86400));
        rows.push_back(row);
    }
    return rows;
}

void fill(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        LibraryTrack track;
        track.setPath(row.path);
        track.setTitle(row.title);
        track.setArtist(row.artist);
        track.setGenre(row.genre);
        track.setYear(row.year);
        track.setCategory(row.category);
        track.setDuration(row.duration);
        track.setBPM(row.bpm);
        track.setLastPlayed(row.lastPlayed);
        library.append(track);
    }
    databasePath = TrackDatabase::filePath();
    TrackDatabase::shared().isOpen(); // the schema
    sqlite3* db = nullptr;
    sqlite3_open(databasePath.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO tracks (path, title, artist, genre, year, category, duration, bpm, last_played) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &insert, nullptr);
    for (const Row& row : rows) {
        const QByteArray texts[] = {row.path.toUtf8(), row.title.toUtf8(), row.artist.toUtf8(),
                                    row.genre.toUtf8(), row.year.toUtf8()};
        for (int c = 0; c < 5; ++c)
            sqlite3_bind_text(insert, c + 1, texts[c].constData(), -1, SQLITE_TRANSIENT);
        if (row.category.isEmpty()) sqlite3_bind_null(insert, 6);
        else sqlite3_bind_text(insert, 6, "Jingle", -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 7, row.duration);
        if (row.bpm) sqlite3_bind_double(insert, 8, *row.bpm);
        else sqlite3_bind_null(insert, 8);
        if (row.lastPlayed) sqlite3_bind_double(insert, 9, *row.lastPlayed);
        else sqlite3_bind_null(insert, 9);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Slot 2 of the example clock: slow Pop and Country from 1960 to 1979.
ClockSlot exampleMusicSlot() { return ClockStore::example().clockSlots[1]; }

void generateHours(benchmark::State& state) {
    const ProgramClock clock = ClockStore::example();
    PlaylistGenerator::RandomSource random(1);
    GeneratorSettings settings;
    settings.hours = int(state.range(0));
    qsizetype entries = 0;
    for (auto _ : state) {
        const GeneratorResult result = PlaylistGenerator::generate(clock, library, settings, {}, 0, random);
        entries = result.entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

void buildState(benchmark::State& state) {
    PlaylistGenerator::RandomSource random(2);
    for (auto _ : state) {
        PlaylistGenerator::State working(library, GeneratorSettings(), {}, random);
        benchmark::DoNotOptimize(&working);
    }
}

void onePick(benchmark::State& state) {
    PlaylistGenerator::RandomSource random(3);
    PlaylistGenerator::State working(library, GeneratorSettings(), {}, random);
    const ClockSlot slot = exampleMusicSlot();
    for (auto _ : state) benchmark::DoNotOptimize(working.pickMusic(slot, 0, std::nullopt));
}

// The same filter and order as SQL: no category, a genre word, the years, the tempo
// band and the minimum age of the last play, least recently played first.
const char* const pickQuery =
    "SELECT path, duration FROM tracks WHERE IFNULL(category, '') = '' AND duration > 30 "
    "AND (' ' || lower(genre) || ' ' LIKE '% pop %' OR ' ' || lower(genre) || ' ' LIKE '% country %' "
    "OR lower(genre) LIKE '%pop/%' OR lower(genre) LIKE '%/pop%') "
    "AND CAST(substr(year, 1, 4) AS INTEGER) BETWEEN 1960 AND 1979 AND bpm BETWEEN 0 AND 94.99 "
    "ORDER BY IFNULL(last_played, 0);";

void sqliteProgram(benchmark::State& state) {
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sqlite3"), {databasePath, QString::fromLatin1(pickQuery)});
        process.waitForFinished(-1);
    }
}

// The query's own time as the program reports it (".timer on"), without starting it.
void sqliteProgramQueryTime() {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {databasePath});
    process.waitForStarted();
    QByteArray script = ".output /dev/null\n.timer on\n";
    for (int i = 0; i < 20; ++i) script += pickQuery + QByteArray("\n");
    process.write(script);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    std::vector<double> reals;
    for (const QByteArray& line :
         process.readAllStandardError().split('\n') + process.readAllStandardOutput().split('\n'))
        if (line.startsWith("Run Time: real "))
            reals.push_back(line.mid(15).split(' ').first().toDouble() * 1000);
    std::sort(reals.begin(), reals.end());
    if (!reals.empty())
        std::printf("sqlite3 program, the pick query alone (median of %zu): %.2f ms\n", reals.size(),
                    reals[reals.size() / 2]);
}

} // namespace

int main(int argc, char** argv) {
    return vorn::bench::runInPrivateHome(argc, argv, [] {
        fill(makeRows());
        sqliteProgramQueryTime();
        std::fflush(stdout);
        benchmark::RegisterBenchmark("Generate/exampleClock/hours", generateHours)
            ->Arg(1)
            ->Arg(24)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Generate/workingState", buildState)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Pick/musicFilter", onePick)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Pick/sqlite3Program", sqliteProgram)->Unit(benchmark::kMillisecond);
    });
}
