/*
 * Passes float samples from one writing thread to one reading thread through a buffer addressed by
 * two counters that only grow. The writer copies samples in and then publishes writeCount; the
 * reader copies them out and then publishes readCount, so neither side sees progress before the
 * copy behind it is complete. Until setFormat has stored a channel count, the size queries, read
 * and write answer 0.
 */
#include "Audio/Streams/StreamRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorn {

// The size is rounded up to a power of two so that a mask turns a counter into a position: 1000
// frames need 2000 samples and get 2048. Fewer than 16 frames count as 16.
StreamRing::StreamRing(int64_t frames)
    : samples(int64_t(std::bit_ceil(uint64_t(std::max<int64_t>(frames, 16)) * 2))),
      storage(std::make_unique<float[]>(size_t(samples))) {}

AudioFormat StreamRing::format() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    if (count == 0) return {0, 2};
    return {sampleRate.load(std::memory_order_relaxed), count};
}

int64_t StreamRing::capacityFrames() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    return count == 0 ? 0 : samples / count;
}

void StreamRing::setFormat(AudioFormat format) noexcept {
    if (channels.load(std::memory_order_relaxed) != 0) return;
    // Written as a negation so that a NaN rate is refused too. A refused format leaves channels at
    // 0, so a later call can still set one.
    if (!(format.sampleRate > 0) || format.channels < 1 || format.channels > 2) return;
    sampleRate.store(format.sampleRate, std::memory_order_relaxed);
    // Published last: a reader that sees the channel count also sees the rate.
    channels.store(format.channels, std::memory_order_release);
}

int64_t StreamRing::available() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    if (count == 0) return 0;
    return (writeCount.load(std::memory_order_acquire) - readCount.load(std::memory_order_relaxed)) / count;
}

int64_t StreamRing::space() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    if (count == 0) return 0;
    return (samples -
            (writeCount.load(std::memory_order_relaxed) - readCount.load(std::memory_order_acquire))) /
           count;
}

int64_t StreamRing::read(float* interleaved, int64_t frames) noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    if (count == 0 || frames < 1) return 0;
    const int64_t readAt = readCount.load(std::memory_order_relaxed);
    const int64_t ready = writeCount.load(std::memory_order_acquire) - readAt;
    // Rounds down to whole frames, so the channels cannot change places on the next read.
    const int64_t n = std::min<int64_t>(ready, frames * count) / count * count;
    if (n < 1) return 0;
    const int64_t position = readAt & (samples - 1);
    // A copy that reaches the end goes on at the start: with 2048 samples, position 2040 and n =
    // 20, 8 are copied and then 12.
    const int64_t first = std::min(n, samples - position);
    std::memcpy(interleaved, storage.get() + position, size_t(first) * sizeof(float));
    std::memcpy(interleaved + first, storage.get(), size_t(n - first) * sizeof(float));
    // Released after the copy, so the writer only reuses what has been copied out.
    readCount.store(readAt + n, std::memory_order_release);
    return n / count;
}

int64_t StreamRing::write(const float* interleaved, int64_t frames) noexcept {
    const uint32_t count = channels.load(std::memory_order_relaxed);
    if (count == 0 || frames < 1) return 0;
    // space() acquires readCount, so the samples overwritten here have already been copied out.
    const int64_t n = std::min(space(), frames) * count;
    if (n < 1) return 0;
    const int64_t writeAt = writeCount.load(std::memory_order_relaxed);
    const int64_t position = writeAt & (samples - 1);
    const int64_t first = std::min(n, samples - position);
    std::memcpy(storage.get() + position, interleaved, size_t(first) * sizeof(float));
    std::memcpy(storage.get(), interleaved + first, size_t(n - first) * sizeof(float));
    writeCount.store(writeAt + n, std::memory_order_release);
    return n / count;
}

int64_t StreamRing::framesWritten() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    return count == 0 ? 0 : writeCount.load(std::memory_order_acquire) / count;
}

int64_t StreamRing::framesRead() const noexcept {
    const uint32_t count = channels.load(std::memory_order_acquire);
    return count == 0 ? 0 : readCount.load(std::memory_order_acquire) / count;
}

} // namespace vorn
