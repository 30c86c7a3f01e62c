// Eight output buses on a JACK dummy server of the benchmark's own, 256-frame
// periods at 48 kHz, each bus with one playing source, while the main thread reads
// every bus meter 50 times a second: the worst render callback as a share of the
// period, and the xruns.
//   VORN_BENCH_SECONDS=600 vorn_bus_realtime_bench
#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/PlayerNode.h"
#include "Audio/Buses/HALContext.h"
#include "Audio/Buses/OutputBus.h"

#include "BenchJackServer.h"
#include "QtBenchMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <jack/jack.h>

using namespace vorn;

namespace {

// Measures how eight buses hold up under real-time callbacks, and what the machine does without
// them. Each benchmark starts its own BenchJackServer, connects eight stereo clients, notes the
// xrun counts after set-up and reports the increase. EightBusesOneSourceEach also polls the meters
// and collects callback load and errors once a second; EightBareClients just sleeps while its
// clients write silence. Both run for VORN_BENCH_SECONDS, so their xruns can be compared only when
// that value is the same.
constexpr double rate = 48000;

// Fills a stereo buffer with repeatable noise from 0 to just under 0.5. The seed runs on from the
// first channel into the second, so the two differ.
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

void EightBusesOneSourceEach(benchmark::State& state) {
    // Sixteen playback channels give each of the eight buses a pair. The server is declared
    // outside the loop, so it stops only after the buses made inside are gone.
    bench::BenchJackServer server(QStringLiteral("vorn-bus-bench"), 16);
    if (!server.ready) {
        state.SkipWithError("jackd did not start");
        return;
    }
    const QByteArray asked = qgetenv("VORN_BENCH_SECONDS");
    // Unset or empty means 600 s. Text that is no number becomes 0 in atoi and is raised to 1 s.
    const int seconds = std::max(1, asked.isEmpty() ? 600 : std::atoi(asked.constData()));
    for (auto _ : state) {
        std::vector<std::unique_ptr<OutputBus>> buses;
        std::vector<std::shared_ptr<PlayerNode>> players;
        // One 10-second buffer serves all buses and is queued repeatedly, so a long run needs no
        // more sample memory than a short one.
        const auto source = noise(uint32_t(rate) * 10, 7);
        for (int b = 0; b < 8; ++b) {
            auto bus = std::make_unique<OutputBus>(allBusIDs()[b]);
            // Bus b starts at channel 2b: bus 0 takes 0 and 1, bus 7 takes 14 and 15.
            bus->apply(BusRoute{QStringLiteral("system"), 2 * b});
            if (!bus->halContext()) {
                state.SkipWithError("a bus did not start");
                return;
            }
            auto player = std::make_shared<PlayerNode>();
            OutputBus::allowLargeBuffers({player.get()});
            bus->engine().attach(player);
            bus->engine().connect(*player, *bus->mixer(), AudioFormat{rate, 2});
            // Queues more than the run lasts, since the first buses already play while the others
            // are set up. For 600 s this is 62 buffers or 620 s; for 15 s it is 3 buffers or 30 s.
            for (int i = 0; i < seconds / 10 + 2; ++i) player->scheduleBuffer(source);
            player->setVolume(0.5f);
            player->play();
            players.push_back(player);
            buses.push_back(std::move(bus));
        }
        // Counting starts here, after the set-up's own graph changes. Every client
        // hears of every server xrun, so the xruns are those of one bus.
        std::vector<uint64_t> xrunsBefore;
        for (auto& bus : buses) {
            // The result is dropped on purpose: taking it here leaves the set-up out of the first
            // reading.
            bus->takePerformance();
            xrunsBefore.push_back(bus->hal()->xrunCount());
        }

        double worst = 0;
        int errors = 0;
        QElapsedTimer clock;
        clock.start();
        int64_t nextSecond = 1000;
        // The main thread reads the meters as the bus views do, faster than a screen.
        while (clock.elapsed() < int64_t(seconds) * 1000) {
            QThread::msleep(20);
            // One time is used for all eight meters of a round.
            const double now = HostClock::mediaTime();
            for (auto& bus : buses) benchmark::DoNotOptimize(bus->meterLevels(now));
            if (clock.elapsed() >= nextSecond) {
                // Stepping from the planned time, not from the current one, keeps late wake-ups
                // from adding up over the run.
                nextSecond += 1000;
                for (auto& bus : buses)
                    if (const auto performance = bus->takePerformance()) {
                        worst = std::max(worst, performance->load);
                        errors += performance->errors;
                    }
            }
        }
        // Collects what has happened since the last reading in the loop, which would otherwise be
        // missing from the result.
        for (auto& bus : buses)
            if (const auto performance = bus->takePerformance()) {
                worst = std::max(worst, performance->load);
                errors += performance->errors;
            }
        uint64_t xruns = 0;
        // The largest increase is taken, not the sum: three server xruns heard by eight buses
        // would add up to 24.
        for (size_t b = 0; b < buses.size(); ++b)
            if (buses[b]->hal()) xruns = std::max(xruns, buses[b]->hal()->xrunCount() - xrunsBefore[b]);
        state.counters["seconds"] = seconds;
        // A period is 256 / 48000 s, about 5.33 ms, so a load of 0.25 is shown as 25 and means
        // about 1.33 ms.
        state.counters["worst_load_pct"] = worst * 100; // worst callback time ÷ 256-frame period
        state.counters["errors"] = errors;
        state.counters["xruns"] = double(xruns);
    }
}
// The function sets its own duration, so a single iteration is fixed; otherwise the library would
// choose how often to repeat it.
BENCHMARK(EightBusesOneSourceEach)->Iterations(1)->Unit(benchmark::kSecond);

// The same server with eight bare clients that only zero their two ports: the
// xruns the machine causes by itself, to read the figure above against.
void EightBareClients(benchmark::State& state) {
    bench::BenchJackServer server(QStringLiteral("vorn-bus-bench"), 16);
    if (!server.ready) {
        state.SkipWithError("jackd did not start");
        return;
    }
    const QByteArray asked = qgetenv("VORN_BENCH_SECONDS");
    const int seconds = std::max(1, asked.isEmpty() ? 600 : std::atoi(asked.constData()));
    // One client with its ports and its xrun count. JACK takes plain functions with a void
    // pointer, so the callbacks are static and get the object through arg. The count is atomic
    // because JACK's threads raise it while the main thread reads it.
    struct Bare {
        jack_client_t* client = nullptr;
        jack_port_t* ports[2] = {nullptr, nullptr};
        std::atomic<uint64_t> xruns{0};
        static int process(jack_nframes_t frames, void* arg) {
            auto* self = static_cast<Bare*>(arg);
            for (jack_port_t* port : self->ports)
                std::fill_n(static_cast<float*>(jack_port_get_buffer(port, frames)), frames, 0.0f);
            return 0;
        }
        static int xrun(void* arg) {
            static_cast<Bare*>(arg)->xruns.fetch_add(1);
            return 0;
        }
    };
    for (auto _ : state) {
        std::vector<std::unique_ptr<Bare>> clients;
        for (int c = 0; c < 8; ++c) {
            // Held by pointer because JACK keeps the address for its callbacks; it must not change
            // when the vector grows.
            auto bare = std::make_unique<Bare>();
            jack_status_t status{};
            bare->client = jack_client_open(("bare" + std::to_string(c)).c_str(), JackNoStartServer, &status);
            if (!bare->client) {
                state.SkipWithError("a client did not open");
                return;
            }
            for (int p = 0; p < 2; ++p)
                bare->ports[p] = jack_port_register(bare->client, p ? "out_right" : "out_left",
                                                    JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            jack_set_process_callback(bare->client, Bare::process, bare.get());
            jack_set_xrun_callback(bare->client, Bare::xrun, bare.get());
            // JACK wants callbacks set before activation and accepts connections only after it, so
            // this call stands between the two.
            jack_activate(bare->client);
            for (int p = 0; p < 2; ++p)
                jack_connect(bare->client, jack_port_name(bare->ports[p]),
                             ("system:playback_" + std::to_string(2 * c + p + 1)).c_str());
            clients.push_back(std::move(bare));
        }
        std::vector<uint64_t> before;
        for (auto& bare : clients) before.push_back(bare->xruns.load());
        QThread::sleep(unsigned(seconds));
        uint64_t xruns = 0;
        for (size_t c = 0; c < clients.size(); ++c)
            xruns = std::max(xruns, clients[c]->xruns.load() - before[c]);
        // Closing comes before the vector is destroyed, because until then the callbacks still use
        // the Bare objects.
        for (auto& bare : clients) jack_client_close(bare->client);
        state.counters["seconds"] = seconds;
        state.counters["xruns"] = double(xruns);
    }
}
BENCHMARK(EightBareClients)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) { return vorn::bench::runInPrivateHome(argc, argv); }
