#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorn {

// Decoded stream audio on its way from the stream's decoder thread (the one writer)
// to the deck's render thread (the one reader). Frames are interleaved float at the
// stream's own rate and channel count (1 or 2), which the writer announces once
// before its first frames. Both sides only load and store atomics: the reader never
// waits, locks or allocates, and a full ring makes the writer wait, so no decoded
// audio is ever overwritten.
class StreamRing {
public:
    // Room for at least `frames` stereo frames; the storage is allocated here, once.
    explicit StreamRing(int64_t frames = 1 << 19);
    StreamRing(const StreamRing&) = delete;
    StreamRing& operator=(const StreamRing&) = delete;

    // The stream's format; a sample rate of 0 until the writer has announced it.
    AudioFormat format() const noexcept;
    int64_t capacityFrames() const noexcept; // 0 until the format is known

    // Reader (audio thread): copies up to `frames` interleaved frames, answers how many.
    int64_t read(float* interleaved, int64_t frames) noexcept;
    int64_t available() const noexcept; // frames ready to read
    int64_t framesRead() const noexcept;

    // Writer: announces the format (once; later calls are ignored), then writes.
    void setFormat(AudioFormat format) noexcept;
    int64_t space() const noexcept; // frames that fit now
    // Copies up to `frames` frames, as many as fit; answers how many.
    int64_t write(const float* interleaved, int64_t frames) noexcept;
    int64_t framesWritten() const noexcept;

private:
    int64_t samples; // storage size in floats, a power of two
    std::unique_ptr<float[]> storage;
    std::atomic<uint32_t> channels{0};
    std::atomic<double> sampleRate{0};
    // Counters of samples (not frames) ever written and read; their difference is the
    // fill. Each is stored by one side only.
    std::atomic<int64_t> writeCount{0};
    std::atomic<int64_t> readCount{0};
};

} // namespace vorn
