// Streaming engine speed: decode + resample of an MP3 through the streaming source
// against a single-threaded ffmpeg, in wall time and in CPU time (our path decodes on a
// reader thread beside the render, so wall time alone flatters it), a bus of four streaming players, and the time-pitch unit
// against the rubberband program, each on files made at the start.
//   StreamingEngineBench --benchmark_filter=DecodeResample
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace vorn;

namespace {

const std::string& folder() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "vorn-streaming-bench").string();
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

// A four-minute stereo signal, made once per run.
std::string signal(const std::string& name, const std::string& codec, int rate = 44100) {
    const std::string path = folder() + "/" + name;
    if (!std::filesystem::exists(path)) {
        const std::string command =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'aevalsrc=0.5*sin(2*PI*441*t)|0.4*sin(2*PI*1234.5*t)"
            "+0.05*sin(2*PI*7000*t*t):s=" +
            std::to_string(rate) + ":d=240' " + codec + " '" + path + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

// The reader is ahead (or has nothing more to read): at most a few ms of waiting, in
// sleeps, so the wait leaves the core to the reader it waits for.
void waitForReader(const PlayerNode& player, uint64_t frames) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (player.streamedAheadFrames() < frames && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

struct Cost {
    double wall = 0;
    double cpu = 0; // user + system, over every thread
};

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Measures what happens between its making and stop(): wall time, and the CPU time of
// this process or (RUSAGE_CHILDREN) of the programs it waited for.
class CostMeter {
public:
    explicit CostMeter(int who) : who(who), wallStart(std::chrono::steady_clock::now()), cpuStart(cpuSeconds(who)) {}
    Cost stop() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
                cpuSeconds(who) - cpuStart};
    }

private:
    int who;
    std::chrono::steady_clock::time_point wallStart;
    double cpuStart;
};

Cost costOf(const std::string& command) {
    const CostMeter meter(RUSAGE_CHILDREN);
    if (std::system(command.c_str()) != 0) return {-1, -1};
    return meter.stop();
}

std::shared_ptr<AudioFileDecoder> open(const std::string& path) {
    return std::shared_ptr<AudioFileDecoder>(AudioFileDecoder::open(path).decoder);
}

struct Bus {
    AudioEngine engine;
    std::shared_ptr<MixerNode> mixer = std::make_shared<MixerNode>();
    Bus() {
        mixer->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(mixer);
        engine.enableManualRenderingMode({48000, 2}, maximumRenderFrames);
        engine.connect(*mixer, engine.outputNode(), 0, AudioFormat{48000, 2});
    }
    // A player with a fader that converts its file's format to the bus format.
    std::shared_ptr<PlayerNode> addDeck(const std::shared_ptr<AudioFileDecoder>& file,
                                        std::shared_ptr<TimePitchNode> stretch = nullptr) {
        auto player = std::make_shared<PlayerNode>();
        auto fader = std::make_shared<MixerNode>();
        player->setMaximumFramesToRender(maximumRenderFrames);
        fader->setMaximumFramesToRender(maximumRenderFrames);
        engine.attach(player);
        engine.attach(fader);
        engine.connect(*player, *fader, 0, file->format());
        if (stretch) {
            stretch->setMaximumFramesToRender(maximumRenderFrames);
            engine.attach(stretch);
            engine.connect(*fader, *stretch, 0, AudioFormat{48000, 2});
            engine.connect(*stretch, *mixer, AudioFormat{48000, 2});
        } else {
            engine.connect(*fader, *mixer, AudioFormat{48000, 2});
        }
        player->scheduleSegment(file, 0, uint32_t(file->length()));
        return player;
    }
};

// Renders until the file is through; time spent waiting for the reader is
// included (the reader is the decoder here), so this is the whole decode path.
void DecodeResample(benchmark::State& state) {
    const std::string mp3 = signal("four-minutes.mp3", "-c:a libmp3lame -b:a 192k");
    if (mp3.empty()) return state.SkipWithError("ffmpeg could not make the file");
    const Cost ffmpeg =
        costOf("ffmpeg -hide_banner -loglevel error -threads 1 -i '" + mp3 + "' -ar 48000 -f null -");
    Cost ours;
    for (auto _ : state) {
        const CostMeter meter(RUSAGE_SELF);
        Bus bus;
        auto file = open(mp3);
        auto player = bus.addDeck(file);
        bus.engine.start();
        player->play();
        std::vector<float> l(4096), r(4096);
        const auto total = int64_t(double(file->length()) * 48000 / 44100);
        for (int64_t done = 0; done < total; done += 4096) {
            if (done * 44100 / 48000 + 16384 < file->length()) waitForReader(*player, 8192);
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 4096);
            bus.engine.renderOffline(4096, list);
        }
        ours = meter.stop();
        state.counters["underrun_frames"] = double(player->underruns().frames);
    }
    state.counters["ours_wall_s"] = ours.wall;
    state.counters["ours_cpu_s"] = ours.cpu;
    state.counters["ffmpeg_wall_s"] = ffmpeg.wall;
    state.counters["ffmpeg_cpu_s"] = ffmpeg.cpu;
    state.counters["wall_ratio_to_ffmpeg"] = ours.wall / ffmpeg.wall;
    state.counters["cpu_ratio_to_ffmpeg"] = ours.cpu / ffmpeg.cpu;
}
BENCHMARK(DecodeResample)->Iterations(3)->Unit(benchmark::kMillisecond);

// Four streaming players on one bus, two of them converting 44.1 kHz, in 256-frame
// periods. Only the render is timed (the reader threads run beside it), so the
// figure is the audio thread's cost.
void FourStreamingPlayers(benchmark::State& state) {
    const std::string a = signal("four-minutes-44k.wav", "-c:a pcm_s16le");
    const std::string b = signal("four-minutes-48k.wav", "-c:a pcm_s16le", 48000);
    if (a.empty() || b.empty()) return state.SkipWithError("ffmpeg could not make the files");
    Bus bus;
    std::vector<std::shared_ptr<PlayerNode>> players;
    for (const std::string& path : {a, a, b, b}) players.push_back(bus.addDeck(open(path)));
    bus.engine.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& player : players) player->play();
    std::vector<float> l(256), r(256);
    int64_t frames = 0;
    double rendering = 0;
    for (auto _ : state) {
        for (auto& player : players) waitForReader(*player, 4096);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 16; ++i) {
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 256);
            bus.engine.renderOffline(256, list);
        }
        rendering += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += 16 * 256;
    }
    state.counters["x_realtime"] = double(frames) / 48000 / rendering;
    uint64_t underruns = 0;
    for (auto& player : players) underruns += player->underruns().frames;
    state.counters["underrun_frames"] = double(underruns);
}
BENCHMARK(FourStreamingPlayers)->Iterations(2000);

// One deck at speed 1.05 through the time-pitch unit, against the rubberband
// program with the same engine (R2) in real-time mode on the same file.
void TimePitch(benchmark::State& state) {
    const std::string wav = signal("four-minutes-48k.wav", "-c:a pcm_s16le", 48000);
    if (wav.empty()) return state.SkipWithError("ffmpeg could not make the file");
    const double tool = costOf("rubberband -q --realtime -T 1.05 '" + wav + "' '" + folder() + "/stretched.wav'").wall;
    double ours = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Bus bus;
        auto file = open(wav);
        auto stretch = std::make_shared<TimePitchNode>();
        stretch->setRate(1.05f);
        auto player = bus.addDeck(file, stretch);
        bus.engine.start();
        player->play();
        std::vector<float> l(1024), r(1024);
        const auto total = int64_t(double(file->length()) / 1.05);
        for (int64_t done = 0; done < total; done += 1024) {
            if (double(done) * 1.05 + 16384 < double(file->length())) waitForReader(*player, 4096);
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), 1024);
            bus.engine.renderOffline(1024, list);
        }
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = total;
    }
    state.counters["ours_s"] = ours;
    state.counters["rubberband_s"] = tool;
    state.counters["ratio_to_rubberband"] = ours / tool;
    state.counters["x_realtime"] = double(frames) / 48000 / ours;
}
BENCHMARK(TimePitch)->Iterations(1)->Unit(benchmark::kMillisecond);

// Two decks playing the MP3 through the time-pitch unit on one bus, rendered by a
// FIFO thread a 256-frame period every 5.33 ms as a JACK thread would, while the
// main thread sends commands; every render is timed. Each deck starts as a deck
// player starts a time-pitched file: with a stretch its reader primes.
struct TimedDecks {
    struct Deck {
        std::shared_ptr<PlayerNode> player;
        std::shared_ptr<TimePitchNode> stretch;
        std::shared_ptr<AudioFileDecoder> file; // each deck reads its own
    };
    static constexpr uint32_t period = 256;
    Bus bus;
    std::vector<Deck> decks;
    std::vector<double>& renders;
    std::atomic<bool> quit{false};
    std::thread renderer;

    TimedDecks(const std::string& mp3, const std::vector<float>& rates, std::vector<double>& times) : renders(times) {
        for (const float rate : rates) {
            auto stretch = std::make_shared<TimePitchNode>();
            stretch->setRate(rate);
            auto file = open(mp3);
            decks.push_back({bus.addDeck(file, stretch), stretch, file});
        }
        bus.engine.start();
        for (size_t n = 0; n < decks.size(); ++n) seek(decks[n], 0, rates[n]);
        renderer = std::thread([this] {
            sched_param param{};
            param.sched_priority = 70;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
            std::vector<float> l(period), r(period);
            auto deadline = std::chrono::steady_clock::now();
            while (!quit) {
                const auto start = std::chrono::steady_clock::now();
                AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), period);
                bus.engine.renderOffline(period, list);
                renders.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
                deadline += std::chrono::microseconds(period * 1000000 / 48000);
                std::this_thread::sleep_until(deadline);
            }
        });
    }
    ~TimedDecks() {
        quit = true;
        renderer.join();
    }
    // A seek as a deck makes it: stop, a fresh stretch primed by the file reader
    // with the new position's frames, the new segment, play.
    static void seek(Deck& deck, int64_t frame, float rate) {
        deck.player->stop();
        deck.stretch->setRate(rate);
        auto primer = deck.stretch->restartPrimed({44100, 1.0f, 0});
        deck.player->scheduleSegment(deck.file, frame, 44100 * 20, {}, std::move(primer));
        deck.player->play();
    }
    uint64_t primedStarts() const {
        uint64_t primed = 0;
        for (const Deck& deck : decks) primed += deck.stretch->primedStarts();
        return primed;
    }
    int stretchersMade() const {
        int made = 0;
        for (const Deck& deck : decks) made += deck.stretch->stretchersMade();
        return made;
    }
};

void reportRenders(benchmark::State& state, std::vector<double>& renders) {
    std::sort(renders.begin(), renders.end());
    state.counters["worst_us"] = renders.empty() ? 0 : renders.back();
    state.counters["p99_us"] = renders.empty() ? 0 : renders[renders.size() * 99 / 100];
    state.counters["median_us"] = renders.empty() ? 0 : renders[renders.size() / 2];
    state.counters["renders"] = double(renders.size());
}

// The command storm: two decks at speeds in one range while the main thread
// changes their rates, seeks them and pauses and resumes them every 10 ms.
// Reported: the worst and the 99th percentile render time in µs (a period is
// 5333 µs; the aim is 1333 at most), and the same decks without the storm beside it.
//   StreamingEngineBench --benchmark_filter=CommandStorm
void CommandStorm(benchmark::State& state) {
    const double slowest = double(state.range(0)) / 100, fastest = double(state.range(1)) / 100;
    const bool storm = state.range(2) != 0;
    const std::string mp3 = signal("storm.mp3", "-c:a libmp3lame -b:a 192k");
    std::vector<double> renders;
    renders.reserve(10000);
    uint64_t seeks = 0, primed = 0;
    for (auto _ : state) {
        TimedDecks timed(mp3, {float(slowest), float(slowest)}, renders);
        uint32_t seed = 7;
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (!storm) { // the same decks without commands: what the renders cost anyway
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            TimedDecks::Deck& deck = timed.decks[next() % 2];
            const float rate = float(slowest + (fastest - slowest) * double(next() % 1000) / 999.0);
            switch (next() % 4) {
            case 0: deck.stretch->setRate(rate); break;
            case 1:
                TimedDecks::seek(deck, int64_t(next() % 5000000), rate);
                ++seeks;
                break;
            case 2: deck.player->pause(); break;
            default: deck.player->play(); break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        primed = timed.primedStarts();
    }
    reportRenders(state, renders);
    state.counters["seeks"] = double(seeks);
    state.counters["primed"] = double(primed);
}
BENCHMARK(CommandStorm)
    ->ArgNames({"slowest", "fastest", "storm"})
    ->Args({50, 80, 1})->Args({80, 125, 1})->Args({125, 200, 1})
    ->Args({50, 80, 0})->Args({80, 125, 0})->Args({125, 200, 0})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// Two time-pitched decks (at the two speeds given, in hundredths) that each stop,
// seek and play again every 100 ms, the second 50 ms after the first, for 10 s.
//   StreamingEngineBench --benchmark_filter=SeekEvery100ms
void SeekEvery100ms(benchmark::State& state) {
    const auto first = float(state.range(0)) / 100, second = float(state.range(1)) / 100;
    const std::string mp3 = signal("storm.mp3", "-c:a libmp3lame -b:a 192k");
    std::vector<double> renders;
    renders.reserve(10000);
    uint64_t seeks = 0, primed = 0;
    int stretchers = 0;
    for (auto _ : state) {
        TimedDecks timed(mp3, {first, second}, renders);
        uint32_t seed = 11;
        auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int round = 0; round < 200; ++round) { // 10 s
            TimedDecks::Deck& deck = timed.decks[size_t(round % 2)];
            TimedDecks::seek(deck, int64_t(next() % 5000000), round % 2 ? second : first);
            ++seeks;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        primed = timed.primedStarts();
        stretchers = timed.stretchersMade();
    }
    reportRenders(state, renders);
    state.counters["seeks"] = double(seeks);
    state.counters["primed"] = double(primed);
    state.counters["stretchers"] = stretchers;
}
BENCHMARK(SeekEvery100ms)
    ->ArgNames({"first", "second"})
    ->Args({80, 125})->Args({150, 200})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
