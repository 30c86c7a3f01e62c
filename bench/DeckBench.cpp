// Deck speed on a JACK dummy server of the benchmark's own:
//   DeckBench --benchmark_filter=LoadToFirstFrame   time from play() on a ready deck
//       until its first non-silent frame leaves the bus (50 starts; see the median);
//       a 44.1 kHz MP3, or with VORN_BENCH_WAV=1 a float WAV at the bus rate
//   VORN_BENCH_SECONDS=20 DeckBench --benchmark_filter=Crossfade   process CPU of
//       players A and B crossfading two MP3s, beside mpv --no-video --ao=jack playing
//       one of them on the same server for as long
#include "Audio/Decks/DeckPlayer.h"

#include "BenchJackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <jack/jack.h>
#include <sys/resource.h>

using namespace vorn;

namespace {

// Both benchmarks generate their tones with ffmpeg, wait by polling while the Qt event loop keeps
// running, and give up with an error when the server, files or sound are missing. For start
// latency one StartStage is kept across repetitions, and its Watcher stamps the first sounding
// frame on the JACK thread and passes that time to the main thread through an atomic. The
// crossfade builds a server of its own and takes CPU use as the difference of two readings from
// this function, which adds user and system time in seconds.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int benchSeconds() {
    const QByteArray value = qgetenv("VORN_BENCH_SECONDS");
    // Unset means 20 s and anything below 2 is raised to 2. Text that is no number converts to 0,
    // so "abc" also gives 2.
    return std::max(2, value.isEmpty() ? 20 : value.toInt());
}

// Watches the bus's output ports: the JACK time of the first non-silent frame after
// it was armed.
class Watcher {
public:
    // Without a running server the client stays null, which valid() reports; JackNoStartServer
    // keeps JACK from launching one.
    explicit Watcher(const QString& busLeft) {
        jack_status_t status{};
        client = jack_client_open("vorn-deck-bench-watch", JackNoStartServer, &status);
        if (!client) return;
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // The callback has to be set before activation, and JACK connects ports only for an active
        // client, so these three calls keep this order.
        jack_set_process_callback(client, process, this);
        jack_activate(client);
        jack_connect(client, busLeft.toUtf8().constData(), "vorn-deck-bench-watch:in");
    }
    ~Watcher() {
        // Closing ends the callbacks, which hold a pointer to this object.
        if (client) jack_client_close(client);
    }
    // The old time is cleared before the flag goes up. The other way round, a frame heard between
    // the two stores would be wiped and the wait would run into its timeout.
    void arm() {
        heard.store(0);
        armed.store(true);
    }
    jack_time_t heardAt() const { return heard.load(); }
    jack_time_t now() const { return jack_get_time(); }
    bool valid() const { return client != nullptr; }

private:
    // Runs on JACK's thread and shares only the two atomics with the main thread. It disarms
    // itself after the first hit, so later cycles cannot overwrite the time.
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Watcher*>(arg);
        if (!self->armed.load()) return 0;
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->in, frames));
        // Any sample other than exact zero counts as sound, so the bus must be fully silent when
        // the watcher is armed.
        for (jack_nframes_t i = 0; i < frames; ++i)
            if (samples[i] != 0) {
                // The cycle's start plus the frame's place in it.
                jack_nframes_t current = 0;
                jack_time_t start = 0, next = 0;
                float period = 0;
                jack_get_cycle_times(self->client, &current, &start, &next, &period);
                // JACK times are in microseconds: at 48000 frames per second, frame 480 of a cycle
                // adds 10,000, or 10 ms.
                self->heard.store(start + jack_time_t(double(i) * 1e6 / 48000));
                self->armed.store(false);
                break;
            }
        return 0;
    }
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<jack_time_t> heard{0};
};

bool makeMp3(const QString& path, double frequency, int seconds) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("sine=f=%1:r=44100:d=%2").arg(frequency).arg(seconds), "-ac", "2", "-c:a",
                  path.endsWith(QLatin1String(".wav")) ? "pcm_f32le" : "libmp3lame", "-ar",
                  path.endsWith(QLatin1String(".wav")) ? "48000" : "44100", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Waits without blocking Qt: queued signals and timers are still handled about every millisecond.
void settle(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

// The condition is tested before the deadline, so one that already holds returns true at once.
// Polling every 200 µs does not blur the measured latency, because the end time comes from the
// watcher and not from the moment this loop notices it.
template <typename Condition> bool settleUntil(Condition condition, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

// One server, bus and deck for all 50 starts: made at the first, dropped in main().
struct StartStage {
    // The members depend on their order: the file name needs the directory, and the tone is
    // encoded only if the server came up.
    bench::BenchJackServer server{QStringLiteral("vorn-deck-bench"), 8};
    QTemporaryDir dir;
    QString file = dir.filePath(qEnvironmentVariableIsSet("VORN_BENCH_WAV") ? QStringLiteral("song.wav")
                                                                            : QStringLiteral("song.mp3"));
    bool made = server.ready && makeMp3(file, 440, 30);
    OutputBus bus{BusID::playerA};
    std::unique_ptr<Watcher> watcher;
    std::unique_ptr<DeckPlayer> deck;
    StartStage() {
        if (!made) return;
        bus.apply(BusRoute{QStringLiteral("system"), 0});
        // Leaving here keeps deck null, and ready() turns that into a skipped benchmark.
        if (!bus.hal()) return;
        watcher = std::make_unique<Watcher>(bus.hal()->portNames().value(0));
        deck = std::make_unique<DeckPlayer>(QStringLiteral("A"), bus);
    }
    // The deck goes first, while the bus it was built on still exists.
    ~StartStage() { deck.reset(); }
    // The watcher is made before the deck, so a deck implies a watcher to ask.
    bool ready() const { return deck && watcher->valid(); }
};
// Created on demand, so a filter that selects only the crossfade never builds it.
std::unique_ptr<StartStage> startStage;

void LoadToFirstFrame(benchmark::State& state) {
    if (!startStage) startStage = std::make_unique<StartStage>();
    if (!startStage->ready()) {
        state.SkipWithError("no server, file or bus");
        return;
    }
    DeckPlayer& deck = *startStage->deck;
    Watcher& watcher = *startStage->watcher;
    const PlaylistItem item(QUrl::fromLocalFile(startStage->file), QStringLiteral("Song"), QString(), 30);
    for (auto _ : state) {
        // Each start loads the file anew, but loading ends before the clock starts and is not part
        // of the result.
        deck.eject();
        deck.load(item);
        settleUntil([&] { return !deck.isLoading(); }, 5000);
        settle(50); // the output is silent again
        // Arming comes before play(), or the first sounding frame could pass unseen.
        watcher.arm();
        const jack_time_t start = watcher.now();
        deck.play();
        if (!settleUntil([&] { return watcher.heardAt() != 0; }, 5000)) {
            state.SkipWithError("nothing sounded");
            return;
        }
        // Microseconds become the seconds that manual timing expects: 12,500 is passed as 0.0125
        // and shown as 12.5 ms.
        state.SetIterationTime(double(watcher.heardAt() - start) / 1e6);
    }
}
// One iteration in each of 50 repetitions makes every start a sample of its own, which the median
// needs; 50 iterations in one repetition would yield only their mean.
BENCHMARK(LoadToFirstFrame)
    ->Iterations(1)
    ->Repetitions(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

void Crossfade(benchmark::State& state) {
    bench::BenchJackServer server(QStringLiteral("vorn-deck-bench"), 8);
    QTemporaryDir dir;
    const int seconds = benchSeconds();
    const QString first = dir.filePath(QStringLiteral("a.mp3")),
                  second = dir.filePath(QStringLiteral("b.mp3"));
    // The files outlast the window by 5 s, so with 20 s both play from 25 s of material and
    // neither runs out while CPU is counted.
    if (!server.ready || !makeMp3(first, 440, seconds + 5) || !makeMp3(second, 660, seconds + 5)) {
        state.SkipWithError("no server or no files");
        return;
    }
    for (auto _ : state) {
        double ours = 0;
        {
            // This block ends before mpv starts, so the decks and buses are gone by then. Within
            // it the decks are declared after their buses and therefore destroyed before them.
            OutputBus busA(BusID::playerA), busB(BusID::playerB);
            busA.apply(BusRoute{QStringLiteral("system"), 0});
            busB.apply(BusRoute{QStringLiteral("system"), 2});
            DeckPlayer a(QStringLiteral("A"), busA), b(QStringLiteral("B"), busB);
            a.load(PlaylistItem(QUrl::fromLocalFile(first), QStringLiteral("A"), QString(), seconds + 5));
            b.load(PlaylistItem(QUrl::fromLocalFile(second), QStringLiteral("B"), QString(), seconds + 5));
            settleUntil([&] { return !a.isLoading() && !b.isLoading(); }, 5000);
            // Read once both decks have had time to load, so that work stays out of the figure.
            // RUSAGE_SELF covers all threads of the process, the audio ones included.
            const double before = cpuSeconds(RUSAGE_SELF);
            a.play();
            b.play();
            a.fadeOutAndFinish(seconds);
            // The station's 0.04 s tick drives both decks while they sound; the main
            // thread sleeps in its event loop in between, as the program's does.
            QEventLoop loop;
            // Declared after the decks its handler refers to, so it is destroyed first and cannot
            // fire into a deck that is gone.
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                a.updatePosition();
                b.updatePosition();
            });
            tick.start(40);
            // A precise timer: a coarse one may end the window up to 5 % early.
            QElapsedTimer window;
            window.start();
            QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
            // Taken inside the block, so tearing down the decks is not counted.
            ours = cpuSeconds(RUSAGE_SELF) - before;
            state.counters["window_ms"] = double(window.elapsed());
        }
        // The kernel adds a child's time only once it has ended and been waited for. The ffmpeg
        // runs may already be in this total, hence the difference, and the second reading must
        // follow waitForFinished().
        const double childrenBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mpv.setStandardOutputFile(QProcess::nullDevice());
        // Ignoring the user's configuration keeps runs comparable. Unlike the decks' figure, mpv's
        // covers its whole life, start-up and file opening included.
        mpv.start(QStringLiteral("mpv"), {"--no-video", "--ao=jack", "--no-config", "--really-quiet",
                                          QStringLiteral("--length=%1").arg(seconds), first});
        if (!mpv.waitForFinished((seconds + 30) * 1000)) {
            state.SkipWithError("mpv did not finish");
            return;
        }
        const double theirs = cpuSeconds(RUSAGE_CHILDREN) - childrenBefore;
        state.counters["decks_cpu_ms"] = ours * 1000;
        state.counters["mpv_cpu_ms"] = theirs * 1000;
        // Below 1 the two decks used less CPU than one mpv: 600 ms against 800 ms gives 0.75. The
        // guard avoids dividing by zero.
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    }
}
// One iteration already takes about twice the window, 40 s by default. The counters carry the
// result, not the reported time.
BENCHMARK(Crossfade)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Dropped while the application object still exists; left to static destruction, the stage
    // would outlive it.
    startStage.reset();
    return 0;
}
