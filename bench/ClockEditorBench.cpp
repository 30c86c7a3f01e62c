// The clock editor's match counts on a station-size library of 10,000 tracks: one count of
// each kind of slot beside the sqlite3 program's COUNT(*) with the same criteria on a track
// database holding the same rows, and the editor drawn again with 20 slots, as after each
// keystroke in the name field (a frame lasts 16 ms).
#include "QtBenchMain.h"
#include "StationLibrary.h"

#include "Scheduling/ClockStore.h"
#include "Scheduling/PlaylistGenerator.h"
#include "Views/Clocks/ClockEditor.h"
#include "Views/Kit/GenreList.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace vorn;

namespace {

QList<LibraryTrack> library;
QString databasePath;

// Slot 2 of the example clock: slow Pop and Country from 1960 to 1979.
ClockSlot genreSlot() { return ClockStore::example().clockSlots[1]; }
ClockSlot openSlot() { return ClockSlot(); }
ClockSlot jingleSlot() { return ClockStore::example().clockSlots[0]; }

void matchCount(benchmark::State& state, ClockSlot (*slot)()) {
    const ClockSlot counted = slot();
    int matches = 0;
    for (auto _ : state) benchmark::DoNotOptimize(matches = PlaylistGenerator::matchCount(counted, library));
    state.counters["matches"] = matches;
}

// The same counts as SQL: the genre words, the years and the tempo band of music without
// a category; a category compared without regard to case.
const char* const genreCount =
    "SELECT COUNT(*) FROM tracks WHERE IFNULL(category, '') = '' "
    "AND (' ' || lower(genre) || ' ' LIKE '% pop %' OR ' ' || lower(genre) || ' ' LIKE '% country %' "
    "OR lower(genre) LIKE '%pop/%' OR lower(genre) LIKE '%/pop%') "
    "AND CAST(substr(year, 1, 4) AS INTEGER) BETWEEN 1960 AND 1979 AND bpm BETWEEN 0 AND 94.99;";
const char* const openCount = "SELECT COUNT(*) FROM tracks WHERE IFNULL(category, '') = '';";
const char* const jingleCount = "SELECT COUNT(*) FROM tracks WHERE lower(category) = 'jingle';";

void genreList(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GenreList::all(library));
}

// An editor on a clock of 20 slots of both kinds and all criteria.
struct EditorRig {
    ClockStore store;
    std::unique_ptr<ClockEditor> editor;
    EditorRig() {
        ProgramClock clock = ClockStore::example();
        const QList<ClockSlot> six = clock.clockSlots;
        while (clock.clockSlots.size() < 20) {
            ClockSlot slot = six[clock.clockSlots.size() % six.size()];
            slot.id = QUuid::createUuid();
            clock.clockSlots.append(slot);
        }
        store.setClocks({clock});
        editor = std::make_unique<ClockEditor>(store);
        editor->setClockID(clock.id);
        editor->setLibrary(library);
        editor->resize(700, 800);
        editor->show();
        QApplication::processEvents();
    }
};

void redrawOnLibrary(benchmark::State& state) {
    EditorRig rig;
    for (auto _ : state) {
        rig.editor->setLibrary(library);
        if (state.range(0)) rig.editor->repaint();
    }
}

// One keystroke: the name written to the store, which saves "clocks.json", and the rows drawn.
void nameKeystroke(benchmark::State& state) {
    EditorRig rig;
    int typed = 0;
    for (auto _ : state) {
        rig.editor->nameField()->setText(QStringLiteral("Ochtend %1").arg(++typed));
        emit rig.editor->nameField()->textEdited(rig.editor->nameField()->text());
        rig.editor->repaint();
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::runInPrivateHome<QApplication>(argc, argv, [] {
        const std::vector<bench::StationRow> rows = bench::stationRows();
        library = bench::libraryOf(rows);
        databasePath = bench::writeTrackDatabase(rows);
        for (const auto& [name, query] : {std::pair{"genres, years, slow", genreCount}, std::pair{"open music", openCount},
                                          std::pair{"jingle", jingleCount}})
            if (const auto median = bench::sqliteProgramQueryMilliseconds(databasePath, query)) {
                // The program's timer counts whole milliseconds.
                if (*median > 0) std::printf("sqlite3 program, COUNT(*) of the %s slot (median of 20): %.0f ms\n", name, *median);
                else std::printf("sqlite3 program, COUNT(*) of the %s slot (median of 20): below 1 ms\n", name);
            }
        std::fflush(stdout);
        benchmark::RegisterBenchmark("MatchCount/genresYearsSlow", matchCount, genreSlot)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MatchCount/openMusic", matchCount, openSlot)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("MatchCount/jingle", matchCount, jingleSlot)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("GenreList/all", genreList)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Editor/20slots/libraryChanged/painted", redrawOnLibrary)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Editor/20slots/nameKeystroke", nameKeystroke)->Unit(benchmark::kMillisecond);
    });
}
