#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vorn {

// Stereo audio from one real-time writer to one ordinary reader that drains it on
// a timer (encoder, logger, voice-track writer). Holds 8 s at 48 kHz; when the
// reader falls behind, the newest audio is kept and the oldest is dropped.
//
// The writer never waits and never drops a block for the reader's sake: the
// counters are atomics tagged with the generation of the last reset, the reader
// copies without holding anything and afterwards hands out only the frames the
// writer did not overwrite meanwhile.
class AudioTap {
public:
    static constexpr int64_t capacity = 384000;

    struct State {
        bool active = false;
        int64_t write = 0; // frames written since the last (de)activation
        int64_t read = 0;  // frames consumed or skipped by an overflow
        int64_t overruns = 0;
    };

    AudioTap();
    AudioTap(const AudioTap&) = delete;
    AudioTap& operator=(const AudioTap&) = delete;

    // Empties the tap either way; writes count only while active. An ordinary thread.
    void setActive(bool active) noexcept;
    // Audio thread.
    void write(const float* left, const float* right, int64_t count) noexcept;
    // Reader: copies up to `max` frames, answers how many (0 when a reset came in
    // while it copied).
    int64_t read(float* intoLeft, float* intoRight, int64_t max) noexcept;
    State state() const noexcept;

private:
    static constexpr int positionBits = 48; // below a 16-bit generation
    static constexpr uint64_t positionMask = (uint64_t(1) << positionBits) - 1;
    static uint64_t generationOf(uint64_t index) { return index >> positionBits; }
    static int64_t positionOf(uint64_t index) { return int64_t(index & positionMask); }
    static uint64_t pack(uint64_t generation, int64_t position) {
        return (generation << positionBits) | (uint64_t(position) & positionMask);
    }

    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    std::atomic<uint64_t> writeIndex{0}; // published frames
    std::atomic<int64_t> writingUpTo{0}; // announced before a copy: the end it will reach
    std::atomic<uint64_t> readIndex{0};  // consumed frames; the oldest kept is max(read, write − capacity)
    std::atomic<uint64_t> stateWord{0};  // generation << 1 | active, stored last by a reset
    std::atomic<int64_t> overrunCount{0};
    std::mutex resetLock; // resets among ordinary threads; never taken by the writer
};

} // namespace vorn
