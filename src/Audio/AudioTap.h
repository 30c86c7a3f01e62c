#pragma once

#include "Audio/Engine/SpinLock.h"

#include <cstdint>
#include <memory>

namespace vorn {

// Stereo audio from one real-time writer to one ordinary reader that drains it on
// a timer (encoder, logger, voice-track writer). Holds 8 s at 48 kHz; when the
// reader falls behind, the newest audio is kept and the oldest is dropped.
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

    // Empties the tap either way; writes count only while active.
    void setActive(bool active) noexcept;
    // Audio thread. The lock is held over the copy; the reader's copies are short.
    void write(const float* left, const float* right, int64_t count) noexcept;
    // Reader: copies up to `max` frames, answers how many.
    int64_t read(float* intoLeft, float* intoRight, int64_t max) noexcept;
    State state() const noexcept;

private:
    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    mutable SpinLock lock;
    State current;
};

} // namespace vorn
