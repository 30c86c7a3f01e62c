#pragma once

// An offline stage for decks: a bus engine pulled by the test in blocks, a manual
// clock that moves with the rendered audio, the station's 0.04 s position tick and
// the decks' fade and duck timers run on that same simulated time. Everything a deck
// does is then visible sample by sample, without waiting on the wall clock.
#include "Audio/Decks/DeckPlayer.h"
#include "Audio/Engine/CompletionThread.h"
#include "Core/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace vorn::test {

// Lets the main thread take what the deck loading queue and the completion thread
// hand it until `condition` holds, for at most `milliseconds` of waiting. It looks
// often, as render loops wait here between blocks for a file reader that needs
// only some microseconds.
template <typename Condition> bool settleUntil(Condition condition, int milliseconds = 5000) {
    constexpr int64_t step = 500; // µs
    for (int64_t waited = 0; waited < int64_t(milliseconds) * 1000; waited += step) {
        CompletionThread::drain();
        QCoreApplication::processEvents();
        if (condition()) return true;
        QThread::usleep(step);
    }
    return condition();
}

// A stereo float WAV, frame by frame from `frame(n)` → (left, right).
inline bool writeWav(const QString& path, int rate, int64_t frames,
                     const std::function<std::pair<float, float>(int64_t)>& frame) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = uint32_t(frames * 8);
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3); // IEEE float
    u16(2);
    u32(uint32_t(rate));
    u32(uint32_t(rate * 8));
    u16(8);
    u16(32);
    out.write("data", 4);
    u32(data);
    std::vector<float> samples(size_t(frames) * 2);
    for (int64_t n = 0; n < frames; ++n) {
        const auto [l, r] = frame(n);
        samples[size_t(n) * 2] = l;
        samples[size_t(n) * 2 + 1] = r;
    }
    out.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float)));
    return out.error() == QFile::NoError;
}

// The left channel names its frame (n / 2^20, exact below 2^24) and the right is a
// constant 0.5: left ÷ right × 2^19 is the source frame of any output sample, and
// right ÷ 0.5 the gain it was played at.
inline bool writeFrameIndexWav(const QString& path, int rate, int64_t frames) {
    return writeWav(path, rate, frames, [](int64_t n) {
        return std::pair{float(double(n) / 1048576.0), 0.5f};
    });
}

inline bool writeConstantWav(const QString& path, int rate, int64_t frames, float l, float r) {
    return writeWav(path, rate, frames, [l, r](int64_t) { return std::pair{l, r}; });
}

inline int64_t sourceFrame(float left, float right) { return std::llround(double(left) / right * 524288.0); }

// Repeating timers on a simulated timeline: a rig lets time pass block by block and
// fires what fell due, as often as it fell due, as a main loop would.
class SimulatedTimers {
public:
    RepeatingTimer::Factory factory() {
        return [this](int ms, std::function<void()> tick) { return start(ms, std::move(tick)); };
    }
    void pass(double seconds) { time += seconds; }
    double now() const { return time; }
    void fire() {
        for (bool fired = true; fired;) {
            fired = false;
            for (auto it = timers.begin(); it != timers.end();) {
                std::shared_ptr<Timer> t = *it;
                if (!t->live) {
                    it = timers.erase(it);
                    continue;
                }
                if (t->due <= time + 1e-9) {
                    t->due += std::max(t->interval, 0.001); // a 0 ms timer runs once per millisecond
                    t->tick();
                    fired = true;
                }
                ++it;
            }
        }
    }

private:
    struct Timer {
        double interval;
        double due;
        std::function<void()> tick;
        bool live = true;
    };
    class Handle : public QObject {
    public:
        explicit Handle(std::shared_ptr<Timer> t) : timer(std::move(t)) {}
        ~Handle() override { timer->live = false; }
        std::shared_ptr<Timer> timer;
    };
    RepeatingTimer::Handle start(int ms, std::function<void()> tick) {
        auto t = std::make_shared<Timer>(Timer{ms / 1000.0, time + ms / 1000.0, std::move(tick)});
        timers.push_back(t);
        return std::make_unique<Handle>(t);
    }

    std::list<std::shared_ptr<Timer>> timers;
    double time = 0;
};

class DeckRig {
public:
    static constexpr double rate = 48000;
    static constexpr double tickInterval = 0.04; // the station's automation tick

    explicit DeckRig(BusID id = BusID::playerA) : clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0))), bus(id) {
        AudioEngine& engine = bus.engine();
        engine.enableManualRenderingMode({rate, 2}, maximumRenderFrames);
        engine.connect(*bus.mixer(), *bus.meterNode(), AudioFormat{rate, 2});
        engine.connect(*bus.meterNode(), engine.outputNode(), AudioFormat{rate, 2});
        engine.start();
    }

    std::unique_ptr<DeckPlayer> deck(const QString& name) {
        auto d = std::make_unique<DeckPlayer>(name, bus);
        d->setRendersOffline(true);
        d->setTimerFactory(timers.factory());
        decks.push_back(d.get());
        return d;
    }

    // Lets the main thread take what the deck loading queue and the completion
    // thread have handed it.
    void settle(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            CompletionThread::drain();
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
    }
    template <typename Condition> bool settleUntil(Condition condition, int milliseconds = 5000) {
        return test::settleUntil(std::move(condition), milliseconds);
    }

    // Renders `seconds` in blocks; after each block the clock moves on by the block,
    // completions reach the decks, the due timers fire and every deck takes its tick.
    // The render is paced so the file readers stay ahead of it.
    uint32_t block = 1920; // 0.04 s, one station tick per block; smaller for finer timing

    void render(double seconds) {
        const int64_t total = std::llround(seconds * rate);
        std::vector<float> l(block), r(block);
        for (int64_t done = 0; done < total; done += block) {
            const uint32_t n = uint32_t(std::min<int64_t>(block, total - done));
            AudioBufferList list = AudioBufferList::stereo(l.data(), r.data(), n);
            if (bus.engine().renderOffline(n, list) != RenderStatus::success) failedRenders++;
            left.insert(left.end(), l.begin(), l.begin() + n);
            right.insert(right.end(), r.begin(), r.begin() + n);
            clock.advance(double(n) / rate);
            timers.pass(double(n) / rate);
            CompletionThread::drain();
            QCoreApplication::processEvents();
            timers.fire();
            if (timers.now() + 1e-9 >= nextTick) {
                nextTick += tickInterval;
                for (DeckPlayer* d : decks) d->updatePosition();
            }
            QThread::usleep(1000);
        }
    }
    // Time on the rendered timeline, in seconds since the rig began.
    double time() const { return timers.now(); }
    int64_t frames() const { return int64_t(left.size()); }

    ManualClock clock;
    OutputBus bus;
    std::vector<float> left, right;
    int failedRenders = 0;

private:
    std::vector<DeckPlayer*> decks;
    SimulatedTimers timers;
    double nextTick = tickInterval;
};

} // namespace vorn::test
