// The track database at station size: 100,000 tracks.
//   OpenAndLoadAll      opening the file plus the whole library read (what start-up and reload cost)
//   MergeDuplicates     opening a file with 5,000 paths stored twice and 100,000 history rows
//   SqliteCLISelectAll  the sqlite3 program printing every row of the same file to /dev/null, as a yardstick
//   PlayoutWriteCall    what one aired item (play count plus history row) costs the calling thread
//   PlayoutWriteOnDisk  the same writes until they are on disk (the queue's cost, not the caller's)
//   SearchAllRows       one free-text search over the 100,000 rows in memory, as per keystroke

#include "Library/TrackDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace vorn;

namespace {

// Sizes the fixture that every benchmark here except MergeDuplicates works on. Each row's values
// follow from its index i by modulo, so the contents repeat from run to run and a row can be found
// again by number, as airedItem does.
constexpr int trackCount = 100000;

// Builds the database once, through a raw SQLite connection rather than the class being measured.
// The folder is declared before the path because members initialise in that order and the path is
// made from the folder; the file disappears with the folder when the fixture is destroyed.
struct Fixture {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/vorn-bench-XXXXXX")};
    QString path = folder.path() + QStringLiteral("/Vorn.sqlite");

    Fixture() {
        TrackDatabase::openSeparate(path).reset(); // the schema as the program makes it
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // One transaction around all the inserts; without it SQLite would commit each of the
        // 100,000 rows separately, and set-up would take far longer.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // The 22 placeholders carry no names, so the binds below must follow this column list
        // exactly. A column added here needs its bind at the same position there.
        sqlite3_prepare_v2(
            db,
            "INSERT INTO tracks (path, filename, title, artist, album, genre, year, duration, cue_in, "
            "cue_out, intro_end, edited, added, updated, gain_db, loudness, bpm, bpm_source, category, "
            "last_played, play_count, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?)",
            -1, &insert, nullptr);
        const char* genres[] = {"Pop", "Rock", "Dance", "Nederlandstalig", "Jazz", "Soul"};
        for (int i = 0; i < trackCount; ++i) {
            // Gives each artist 20 tracks. Row 4242 becomes "Artiest 4242 - 4242.mp3" in folder
            // 42, since 4242 % 300 = 42.
            const QByteArray artist = QStringLiteral("Artiest %1").arg(i % 5000).toUtf8();
            const QByteArray title = QStringLiteral("Nummer %1 – café édition").arg(i).toUtf8();
            const QByteArray name =
                QStringLiteral("%1 - %2.mp3").arg(QString::fromUtf8(artist)).arg(i).toUtf8();
            const QByteArray file =
                (folder.path() + QStringLiteral("/Muziek/%1/").arg(i % 300)).toUtf8() + name;
            const QByteArray album = QStringLiteral("Album %1").arg(i % 9000).toUtf8();
            // SQLite numbers parameters from 1. Each bind below takes the next number, including
            // the null ones, so that later columns do not shift.
            int k = 1;
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because several
            // callers pass a temporary that is gone before sqlite3_step runs.
            const auto text = [&](const QByteArray& value) {
                sqlite3_bind_text(insert, k++, value.constData(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
            };
            text(file);
            text(name);
            text(title);
            text(artist);
            text(album);
            text(genres[i % 6]);
            text(QByteArray::number(1960 + i % 60));
            sqlite3_bind_double(insert, k++, 120 + i % 200);
            sqlite3_bind_double(insert, k++, i % 3 ? 0 : 0.4);
            // Three rows in four have no cue-out; the others end ten seconds before their
            // duration. Row 4 lasts 124 s and cues out at 114 s. The edited flag below is 1 for
            // exactly the rows that have one.
            if (i % 4) sqlite3_bind_null(insert, k++);
            else sqlite3_bind_double(insert, k++, 110 + i % 200);
            if (i % 2) sqlite3_bind_null(insert, k++);
            else sqlite3_bind_double(insert, k++, 8.5);
            sqlite3_bind_int(insert, k++, i % 4 ? 0 : 1);
            sqlite3_bind_double(insert, k++, 1.6e9 + i);
            sqlite3_bind_double(insert, k++, 1.6e9 + i);
            sqlite3_bind_null(insert, k++);
            // Runs from -14 to -9.1 in steps of 0.1, repeating every 50 rows.
            sqlite3_bind_double(insert, k++, -14 + (i % 50) / 10.0);
            sqlite3_bind_double(insert, k++, 80 + i % 100);
            text("tag");
            if (i % 20) sqlite3_bind_null(insert, k++);
            else text("Jingle");
            sqlite3_bind_double(insert, k++, 1.7e9 + i);
            sqlite3_bind_int(insert, k++, i % 40);
            if (i % 10) sqlite3_bind_null(insert, k++);
            else text("Eigen notitie; \"met\" tekens");
            sqlite3_step(insert);
            // A reset keeps the old bindings. That is why empty columns are bound to null
            // explicitly: skipping the bind would carry the previous row's value over.
            sqlite3_reset(insert);
        }
        // The statement has to go before the connection, as sqlite3_close refuses to close while a
        // statement is still open.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

// Built on the first call and shared from then on. The benchmarks call it ahead of their timed
// loops, so filling the database is not measured.
Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// Each iteration also pays for destroying the list and closing the database, as both go out of
// scope inside the loop.
void OpenAndLoadAll(benchmark::State& state) {
    const QString path = fixture().path;
    qsizetype rows = 0;
    for (auto _ : state) {
        auto database = TrackDatabase::openSeparate(path);
        const QList<LibraryTrack> tracks = database->allTracks();
        rows = tracks.size();
        benchmark::DoNotOptimize(tracks.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The temporary database is closed at the end of the statement, so this times open plus close. The
// gap to OpenAndLoadAll is roughly the cost of reading the rows.
void OpenOnly(benchmark::State& state) {
    const QString path = fixture().path;
    for (auto _ : state) benchmark::DoNotOptimize(TrackDatabase::openSeparate(path)->isOpen());
}

// The merge at opening: 5,000 files stored twice (composed and decomposed names),
// 100,000 history rows, a tenth of them under the decomposed forms.
void MergeDuplicates(benchmark::State& state) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vorn-bench-XXXXXX"));
    const QString original = folder.path() + QStringLiteral("/original.sqlite");
    const QString path = folder.path() + QStringLiteral("/Vorn.sqlite");
    TrackDatabase::openSeparate(original)->isOpen();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(original).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // ?1 appears twice, so a single bind fills both path and filename.
    sqlite3_stmt* track = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tracks (path, filename, title, artist, duration, play_count) "
                       "VALUES (?1, ?1, 'Titel', 'Artiest', 180, 1)",
                       -1, &track, nullptr);
    sqlite3_stmt* aired = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO history (started, path, title, artist) VALUES (?1, ?2, 't', 'a')", -1,
                       &aired, nullptr);
    // Both %1 marks are replaced by the same number. Form D writes é as e plus a combining accent
    // and form C as one character, so the two paths look alike but differ in bytes.
    const auto name = [](int i, QString::NormalizationForm form) {
        return (QStringLiteral("/Muziek/Café %1/Chanson %1.mp3").arg(i)).normalized(form).toUtf8();
    };
    // Files 0 to 4999 get a decomposed and a composed row, files 5000 to 9999 only a composed one:
    // 15,000 rows for 10,000 files.
    for (int i = 0; i < 10000; ++i) {
        const QByteArray file =
            name(i, i < 5000 ? QString::NormalizationForm_D : QString::NormalizationForm_C);
        sqlite3_bind_text(track, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_step(track);
        sqlite3_reset(track);
        if (i < 5000) {
            const QByteArray composed = name(i, QString::NormalizationForm_C);
            sqlite3_bind_text(track, 1, composed.constData(), int(composed.size()), SQLITE_TRANSIENT);
            sqlite3_step(track);
            sqlite3_reset(track);
        }
    }
    // Each file gets ten history rows. Because 10 divides 10,000, a file keeps one form
    // throughout: file 20 is always decomposed, file 21 always composed. For decomposed files from
    // 5000 up, no track row holds that spelling.
    for (int i = 0; i < 100000; ++i) {
        const QByteArray file =
            name(i % 10000, i % 10 == 0 ? QString::NormalizationForm_D : QString::NormalizationForm_C);
        sqlite3_bind_double(aired, 1, 1.7e9 + i);
        sqlite3_bind_text(aired, 2, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_step(aired);
        sqlite3_reset(aired);
    }
    sqlite3_finalize(track);
    sqlite3_finalize(aired);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (auto _ : state) {
        // Opening merges the duplicates in the file, so each iteration needs a fresh unmerged
        // copy, made off the clock. QFile::copy does not overwrite, hence the remove first.
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(original, path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(TrackDatabase::openSeparate(path)->isOpen());
    }
}

void SqliteCLISelectAll(benchmark::State& state) {
    const QString path = fixture().path;
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT * FROM tracks")});
        process.waitForFinished(-1);
        if (process.exitCode() != 0) state.SkipWithError("sqlite3 failed");
    }
}

// Rebuilds the path the fixture stored for row i, so that the play count lands on an existing
// track. The pattern has to stay equal to the one in Fixture.
PlaylistItem airedItem(int i) {
    PlaylistItem item(QUrl::fromLocalFile(
                          fixture().folder.path() +
                          QStringLiteral("/Muziek/%1/Artiest %2 - %3.mp3").arg(i % 300).arg(i % 5000).arg(i)),
                      QStringLiteral("Nummer %1").arg(i), QStringLiteral("Artiest %1").arg(i % 5000), 200);
    item.album = QStringLiteral("Album");
    return item;
}

void PlayoutWriteCall(benchmark::State& state) {
    auto database = TrackDatabase::openSeparate(fixture().path);
    const PlaylistItem item = airedItem(4242);
    const QString path = item.url.toLocalFile();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        database->markPlayed(path);
        database->addHistory(item, started, 180, QStringLiteral("A"));
    }
    database->waitForWrites(); // after the timed loop: only the calls were measured
}

// Waiting inside the loop charges each item with its own completed writes, where PlayoutWriteCall
// lets them pile up. It uses another row than that benchmark.
void PlayoutWriteOnDisk(benchmark::State& state) {
    auto database = TrackDatabase::openSeparate(fixture().path);
    const PlaylistItem item = airedItem(4243);
    const QString path = item.url.toLocalFile();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        database->markPlayed(path);
        database->addHistory(item, started, 180, QStringLiteral("A"));
        database->waitForWrites();
    }
}

void SearchAllRows(benchmark::State& state) {
    // Loaded once, ahead of the timed loop, and kept for all four queries; the database itself is
    // closed again right away.
    static const QList<LibraryTrack> tracks = TrackDatabase::openSeparate(fixture().path)->allTracks();
    static const QString queries[] = {QStringLiteral("b"), QStringLiteral("beatles"), QStringLiteral("4711"),
                                      QStringLiteral("artiest 4711 cafe")};
    const QString query = queries[state.range(0)];
    state.SetLabel(query.toStdString());
    qsizetype hits = 0;
    for (auto _ : state) {
        // Preparing the query belongs to the work of a keystroke, so it is timed together with the
        // scan.
        const LibraryTrack::SearchQuery words(query);
        hits = 0;
        for (const LibraryTrack& track : tracks)
            if (track.matches(words)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

} // namespace

// Benchmarks run in the order registered here by default. The playout writes therefore come after
// the loads, which meet a fixture without history rows.
BENCHMARK(OpenAndLoadAll)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(OpenOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
// The count is fixed because paused time does not count towards a minimum time, and a search for
// enough iterations would copy the file many times over.
BENCHMARK(MergeDuplicates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SqliteCLISelectAll)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(PlayoutWriteCall)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(PlayoutWriteOnDisk)->Unit(benchmark::kMicrosecond)->Iterations(300);
// DenseRange includes both ends, so the arguments 0 to 3 must match the four entries of queries.
BENCHMARK(SearchAllRows)->Unit(benchmark::kMillisecond)->MinTime(1)->DenseRange(0, 3);

BENCHMARK_MAIN();
