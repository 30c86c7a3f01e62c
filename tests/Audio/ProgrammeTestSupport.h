#pragma once

// What the programme input and processed output tests share: a card that plays a
// sine into its capture ports, a manual timer, and a wait that lets queued
// main-thread work (device notices, log lines) run meanwhile.
#include "Audio/JackTestClient.h"
#include "Audio/RepeatingTimer.h"
#include "Core/AppLog.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>

namespace vorn::test {

template <typename Condition> bool settle(Condition condition, int milliseconds = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

inline void pause(int milliseconds) {
    settle([] { return false; }, milliseconds);
}

// A card whose capture ports all carry the same 1 kHz sine at `amplitude` (peak).
class ToneCard {
public:
    ToneCard(const QString& name, int capturePorts, double amplitude) : client(name) {
        level.store(amplitude);
        for (int i = 1; i <= capturePorts; ++i)
            client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, play, this);
        client.activate();
    }
    static float value(double amplitude, uint64_t frame, double rate = 48000) {
        return float(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(frame) / rate));
    }
    // The frames the card has played so far: what a capture from it can have received.
    uint64_t framesPlayed() const { return position.load(); }
    std::atomic<double> level{0};
    JackTestClient client;

private:
    static int play(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<ToneCard*>(arg);
        const double amplitude = self->level.load();
        for (jack_port_t* port : self->client.ports) {
            auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = value(amplitude, self->position.load() + i);
        }
        self->position.fetch_add(frames);
        return 0;
    }
    std::atomic<uint64_t> position{0};
};

// Hands out its tick instead of running on the wall clock.
struct ManualTimer {
    std::function<void()> tick;
    int interval = 0;
    RepeatingTimer::Factory factory() {
        return [this](int ms, std::function<void()> t) {
            interval = ms;
            tick = std::move(t);
            return std::make_unique<QObject>();
        };
    }
};

inline int logCount(AppLog::Kind kind, const QString& text) {
    int count = 0;
    for (const auto& line : AppLog::shared().lines()) count += line.kind == kind && line.text == text ? 1 : 0;
    return count;
}

} // namespace vorn::test
