// The library's import and analysis as the user meets them, from files on disk:
// - the four measures of a 4-minute MP3 read through the program's decoder, beside
//   ffmpeg's ebur128 filter measuring loudness alone on the same file;
// - an import run over N generated 10 s files (files per second), without and with
//   the tempo measurement that follows an import of new music.
//   ImportBench [--files=1000] --benchmark_filter=Import
#include "Audio/Analysis/AnalysisPass.h"
#include "Audio/Analysis/IntroDetector.h"
#include "Audio/Analysis/Loudness.h"
#include "Audio/Analysis/TempoDetector.h"
#include "Audio/Analysis/WaveformData.h"
#include "Audio/Decks/DecoderFrameSource.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace vorn;

namespace {

// The analysis benchmarks share one generated song, and the import benchmarks share one folder of
// copies and the program's single library. Test files are made by ffmpeg on first use and kept in
// this folder until the program ends. main() first points the home and XDG folders into a
// temporary directory, so settings and database are created there, and only then registers and
// runs the benchmarks.
QString workFolder;
// Replaced by --files before anything runs; text that is no number counts as 0.
int fileCount = 1000;

// Blocks until ffmpeg ends, for ten minutes at most. False means it could not start, ran out of
// time or exited with an error.
bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// A song-like 4-minute track: chords, a kick on every beat at 120 BPM, hi-hat noise.
QString song() {
    // Encoded on the first call only; later calls return the stored path. The work folder must be
    // set by then.
    static const QString path = [] {
        const QString file = workFolder + "/song.mp3";
        // The bar separates the left and right channels. mod(t,0.5) restarts the kick's decay
        // every half second, which makes 120 BPM, and mod(t,0.25) places the noise twice per beat.
        ffmpeg({"-f", "lavfi", "-i",
                "aevalsrc='0.2*sin(2*PI*220*t)+0.1*sin(2*PI*277*t)+0.5*exp(-mod(t,0.5)*30)*sin(2*PI*60*t)"
                "+0.05*(2*random(0)-1)*exp(-mod(t,0.25)*80)|0.2*sin(2*PI*330*t)+0.5*exp(-mod(t,0.5)*30)*sin(2*PI*60*t)'"
                ":s=44100:d=240",
                "-c:a", "libmp3lame", "-b:a", "192k", file});
        return file;
    }();
    return path;
}

void AllMeasuresThroughTheDecoder(benchmark::State& state) {
    const QUrl url = QUrl::fromLocalFile(song());
    for (auto _ : state) {
        benchmark::DoNotOptimize(Loudness::measure(url, 0, 240));
        // Measured before the intro, which takes the tempo as input.
        const auto bpm = TempoDetector::measure(url, 0, std::nullopt);
        benchmark::DoNotOptimize(IntroDetector::suggest(url, 0, 240, bpm));
        auto source = DecoderFrameSource::open(song());
        benchmark::DoNotOptimize(WaveformData::build(*source));
    }
}

// As the batch's full pass does it: one decode feeding loudness and tempo, then the
// intro on the stretch that read kept.
void AllMeasuresInOnePass(benchmark::State& state) {
    const QUrl url = QUrl::fromLocalFile(song());
    for (auto _ : state) {
        AnalysisPass::Request request;
        // Start and end in seconds, the whole length of the generated song.
        request.loudness = std::pair{0.0, 240.0};
        request.tempo = true;
        request.introCueIn = 0;
        const auto pass = AnalysisPass::run(url, request);
        // Works on the source and tempo held by the pass, so it can only follow the run and needs
        // its result kept alive.
        benchmark::DoNotOptimize(IntroDetector::suggest(*pass->introSource, 0, 240, pass->tempo));
        benchmark::DoNotOptimize(pass->loudness);
    }
}

void DecodeOnly(benchmark::State& state) {
    // Room for 8192 frames of two samples each.
    std::vector<float> buffer(8192 * 2);
    for (auto _ : state) {
        auto source = DecoderFrameSource::open(song());
        // Reads to the end and drops the samples, which gives the decoding share to set beside the
        // measures above.
        while (source->read(buffer.data(), 8192) > 0) {
        }
    }
}

void FfmpegEbur128(benchmark::State& state) {
    for (auto _ : state) ffmpeg({"-nostats", "-i", song(), "-af", "ebur128", "-f", "null", "-"});
}

void ImportRun(benchmark::State& state, bool withTempo) {
    const QString folder = workFolder + "/import";
    // The copies are made once, outside the timed loop, and serve both import benchmarks.
    if (!QFileInfo::exists(folder)) {
        const QString original = workFolder + "/klik.mp3";
        ffmpeg({"-f", "lavfi", "-i", "aevalsrc='0.8*(2*random(0)-1)*exp(-mod(t,0.5)*200)':s=44100:d=10", "-ac", "2",
                "-c:a", "libmp3lame", "-b:a", "128k", original});
        QDir().mkpath(folder);
        // The number fills both places, padded to four digits: file 7 becomes "Artiest 0007 -
        // Nummer 0007.mp3".
        for (int i = 0; i < fileCount; ++i)
            QFile::copy(original, folder + QStringLiteral("/Artiest %1 - Nummer %1.mp3").arg(i, 4, 10, QLatin1Char('0')));
    }
    // Set before the import starts, as it decides whether tempo measurement follows.
    Settings::setFlag("autoMeasureBPM", withTempo);
    Library& library = Library::shared();
    for (auto _ : state) {
        // Emptying the database is not timed. Without it, a second run would meet paths that are
        // already known.
        state.PauseTiming();
        const QSet<QString> known = TrackDatabase::shared().knownPaths();
        TrackDatabase::shared().deleteTracks(QStringList(known.begin(), known.end()));
        state.ResumeTiming();
        library.importFiles({QUrl::fromLocalFile(folder)}, false);
        // The import, then (with tempo) the measurement it starts, until neither runs.
        QElapsedTimer idle;
        idle.start();
        // The run counts as over after 300 ms without an import in progress, which bridges the gap
        // before a follow-up starts. That wait is within the measured time: 9.7 s of work is
        // reported as about 10 s.
        while (idle.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (library.importing()) idle.restart();
            else QThread::msleep(5);
        }
    }
    // The library divides this by the elapsed time: 1000 files in one 10 s run give 100 files/s.
    state.counters["files/s"] = benchmark::Counter(double(fileCount) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    // The option is picked out by hand because the benchmark library does not know it.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--files=", 8) == 0) fileCount = std::atoi(argv[i] + 8);
    QTemporaryDir home;
    // These must be set before the first use of settings, library or database, which would
    // otherwise open the user's own.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = home.path() + "/" + variable;
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }
    workFolder = home.path();
    QCoreApplication app(argc, argv);
    // Installed before any benchmark opens a file through the decoder.
    DecoderFrameSource::install();
    benchmark::RegisterBenchmark("Analysis/AllMeasuresThroughTheDecoder", AllMeasuresThroughTheDecoder)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Analysis/AllMeasuresInOnePass", AllMeasuresInOnePass)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Analysis/DecodeOnly", DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Wall-clock time matters here: ffmpeg is a separate process, whose work would not appear in
    // this one's CPU time.
    benchmark::RegisterBenchmark("Analysis/FfmpegEbur128", FfmpegEbur128)->Unit(benchmark::kMillisecond)->UseRealTime();
    // A single iteration, since one run already imports the whole folder.
    benchmark::RegisterBenchmark("Import/withoutTempo", ImportRun, false)
        ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("Import/withTempo", ImportRun, true)
        ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
