// The playlist generator on a station-size library of 10,000 tracks (realistic genres,
// years and tempos, half of them played in the last month): 24 hours from the example
// clock, one hour as the week plan's top-up asks for it, and one pick's music filter,
// beside the sqlite3 program running the same filter-and-order query on a track
// database holding the same rows.
#include "QtBenchMain.h"
#include "StationLibrary.h"

#include "Library/LibraryTrack.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/PlaylistGenerator.h"

#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace vorn;

namespace {

QList<LibraryTrack> library;
QString databasePath;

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

void sqliteProgramQueryTime() {
    if (const auto median = bench::sqliteProgramQueryMilliseconds(databasePath, pickQuery))
        std::printf("sqlite3 program, the pick query alone (median of 20): %.2f ms\n", *median);
}

} // namespace

int main(int argc, char** argv) {
    return vorn::bench::runInPrivateHome(argc, argv, [] {
        const std::vector<bench::StationRow> rows = bench::stationRows();
        library = bench::libraryOf(rows);
        databasePath = bench::writeTrackDatabase(rows);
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
