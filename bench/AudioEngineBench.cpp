// Audio engine speed: an offline bus render with four players, one of a bus whose
// deck chains all wait, and the worst render callback of eight buses on a JACK
// dummy server of the benchmark's own.
//   AudioEngineBench --benchmark_filter=Offline
//   AudioEngineBench --benchmark_filter=WaitingDecks
//   VORN_BENCH_SECONDS=60 AudioEngineBench --benchmark_filter=EightBuses
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Engine/TimePitchNode.h"
#include "Audio/Buses/HALContext.h"
#include "Audio/Buses/OutputBus.h"

#include "BenchJackServer.h"
#include "QtBenchMain.h"

#include <QProcess>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <jack/jack.h>

using namespace vorn;

namespace {

constexpr double rate = 48000;

std::shared_ptr<PCMBuffer> noise(uint32_t frames, uint32_t seed) {
    auto buffer = std::make_shared<PCMBuffer>(AudioFormat{rate, 2}, frames);
    buffer->setFrameLength(frames);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            buffer->channelData(c)[i] = float(int32_t(seed >> 8) % 32768) / 65536.0f;
        }
    return buffer;
}

// A bus engine rendered by hand: its mixer, through the meter EQ, to the output.
struct OfflineBus {
    AudioEngine engine;
    std::shared_ptr<MixerNode> mixer = std::make_shared<MixerNode>();
    std::shared_ptr<EQNode> meter = std::make_shared<EQNode>(1);
    OfflineBus() {
        OutputBus::allowLargeBuffers({mixer.get(), meter.get()});
        engine.attach(mixer);
        engine.attach(meter);
        engine.enableManualRenderingMode({rate, 2}, maximumRenderFrames);
        engine.connect(*mixer, *meter, 0, AudioFormat{rate, 2});
        engine.connect(*meter, engine.outputNode(), 0, AudioFormat{rate, 2});
    }
};

// Four players into a mixer, through the meter EQ to the output, pulled through
// the bus render callback (flag, chain, statistics) as a hardware unit would.
void Offline(benchmark::State& state) {
    const auto block = uint32_t(state.range(0));
    OfflineBus bus;
    AudioEngine& engine = bus.engine;
    MixerNode& mixer = *bus.mixer;
    std::vector<std::shared_ptr<PlayerNode>> players;
    for (uint32_t p = 0; p < 4; ++p) {
        auto player = std::make_shared<PlayerNode>();
        OutputBus::allowLargeBuffers({player.get()});
        engine.attach(player);
        engine.connect(*player, mixer, AudioFormat{rate, 2});
        player->setVolume(0.5f);
        const auto source = noise(uint32_t(rate) * 10, p + 1);
        for (int i = 0; i < 400; ++i)
            player->scheduleSegment(source, (i * 4801) % 48000, uint32_t(rate) * 9); // 1 h
        players.push_back(player);
    }
    engine.start();
    for (auto& player : players) player->play();
    HALContext context(engine.manualRenderingBlock(), rate);
    std::vector<float> left(block), right(block);
    int64_t frames = 0;
    for (auto _ : state) {
        halRenderCallback(&context, left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
        frames += block;
    }
    // Seconds of audio per second of time: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / rate, benchmark::Counter::kIsRate);
    state.counters["errors"] = context.takeStats().errors;
}
BENCHMARK(Offline)->Arg(256)->Arg(512)->Arg(8192);

// A bus of a waiting station: as many deck chains as the argument (player, fader
// converting from 44.1 kHz, gain, time-pitch) into the mixer, none of them playing.
void WaitingDecks(benchmark::State& state) {
    OfflineBus bus;
    AudioEngine& engine = bus.engine;
    MixerNode& mixer = *bus.mixer;
    std::vector<std::shared_ptr<AudioNode>> chains;
    for (int64_t d = 0; d < state.range(0); ++d) {
        auto player = std::make_shared<PlayerNode>();
        auto fader = std::make_shared<MixerNode>();
        auto gain = std::make_shared<EQNode>(0);
        auto pitch = std::make_shared<TimePitchNode>();
        OutputBus::allowLargeBuffers({player.get(), fader.get(), gain.get(), pitch.get()});
        for (const std::shared_ptr<AudioNode>& node : std::initializer_list<std::shared_ptr<AudioNode>>{player, fader, gain, pitch}) {
            engine.attach(node);
            chains.push_back(node);
        }
        engine.connect(*player, *fader, 0, AudioFormat{44100, 2});
        engine.connect(*fader, *gain, 0, AudioFormat{rate, 2});
        engine.connect(*gain, *pitch, 0, AudioFormat{rate, 2});
        engine.connect(*pitch, mixer, AudioFormat{rate, 2});
    }
    engine.start();
    HALContext context(engine.manualRenderingBlock(), rate);
    std::vector<float> left(256), right(256);
    for (auto _ : state) {
        halRenderCallback(&context, left.data(), right.data(), 256);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["errors"] = context.takeStats().errors;
}
BENCHMARK(WaitingDecks)->Arg(2)->Arg(24);

void EightBuses(benchmark::State& state) {
    bench::BenchJackServer server(QStringLiteral("vorn-bench"), 16);
    if (!server.ready) {
        state.SkipWithError("jackd did not start");
        return;
    }
    const int seconds = std::max(1, std::atoi(qgetenv("VORN_BENCH_SECONDS").isEmpty()
                                                  ? "60"
                                                  : qgetenv("VORN_BENCH_SECONDS").constData()));
    for (auto _ : state) {
        std::vector<std::unique_ptr<OutputBus>> buses;
        std::vector<std::shared_ptr<PlayerNode>> players;
        for (int b = 0; b < 8; ++b) {
            auto bus = std::make_unique<OutputBus>(allBusIDs()[b]);
            bus->apply(BusRoute{QStringLiteral("system"), 2 * b});
            if (!bus->halContext()) {
                state.SkipWithError("a bus did not start");
                return;
            }
            for (uint32_t p = 0; p < 2; ++p) { // two decks' worth of players per bus
                auto player = std::make_shared<PlayerNode>();
                OutputBus::allowLargeBuffers({player.get()});
                bus->engine().attach(player);
                bus->engine().connect(*player, *bus->mixer(), AudioFormat{rate, 2});
                const auto source = noise(uint32_t(rate) * 10, uint32_t(b * 2 + p + 1));
                for (int i = 0; i < 2 * seconds / 10 + 2; ++i) player->scheduleBuffer(source);
                player->play();
                players.push_back(player);
            }
            buses.push_back(std::move(bus));
        }
        for (auto& bus : buses) bus->takePerformance(); // start counting from here
        double worst = 0;
        int errors = 0;
        uint64_t xruns = 0;
        for (int s = 0; s < seconds; ++s) {
            QThread::sleep(1);
            for (auto& bus : buses) {
                const auto performance = bus->takePerformance();
                if (!performance) continue;
                worst = std::max(worst, performance->load);
                errors += performance->errors;
            }
        }
        for (auto& bus : buses) xruns += bus->hal() ? bus->hal()->xrunCount() : 0;
        state.counters["worst_load_pct"] =
            worst * 100; // worst callback time as a share of the 256-frame period
        state.counters["errors"] = errors;
        state.counters["xruns"] = double(xruns);
    }
}
BENCHMARK(EightBuses)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return vorn::bench::runInPrivateHome(argc, argv); }
