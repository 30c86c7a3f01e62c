#pragma once

// The programme as the capture callback writes it into a tap, for the services that
// read a tap: a 440 Hz tone, 0.3 peak, the same on both channels.
#include "Audio/Buses/AudioTap.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace vorn::test {

inline float toneSample(int64_t frame, double rate = 48000) {
    return float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(frame) / rate));
}

// Writes `frames` frames of the tone, numbered on from `first`, in one go.
inline void writeTone(AudioTap& tap, int64_t frames, int64_t first = 0) {
    std::vector<float> block(static_cast<size_t>(frames));
    for (size_t i = 0; i < block.size(); ++i) block[i] = toneSample(first + int64_t(i));
    tap.write(block.data(), block.data(), frames);
}

// Writes a 440 Hz tone (0.3 peak, both channels) into a tap in 10 ms blocks, `speed`
// times faster than real time, as the capture callback writes the programme.
class ToneWriter {
public:
    ToneWriter(AudioTap& tap, int speed = 1) : tap(tap), speed(speed), thread([this] { run(); }) {}
    ~ToneWriter() {
        stopping = true;
        thread.join();
    }
    std::atomic<int64_t> written{0};

private:
    // Paced by the clock, not by the sleeps: a card delivers at its rate however late
    // a busy machine wakes this thread, so a late wake-up writes the blocks it owes.
    void run() {
        const auto start = std::chrono::steady_clock::now();
        while (!stopping) {
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
            const auto due = int64_t(since.count() * 48000.0 * speed);
            while (written.load() + 480 <= due) {
                writeTone(tap, 480, written.load());
                written += 480;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    AudioTap& tap;
    int speed;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace vorn::test
