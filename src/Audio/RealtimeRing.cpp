/*
 * Carries stereo frames from a writer to a reader through two fixed buffers. The read and write
 * indices are running totals, reduced modulo the size only to find a position. The lock covers
 * just the indices: each side takes a snapshot, copies samples without the lock, then moves its
 * own index if no reset came in between.
 */
#include "Audio/RealtimeRing.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vorn {

// At least one frame, so the modulo by `size` never divides by zero.
RealtimeRing::RealtimeRing(int64_t capacity)
    : size(std::max<int64_t>(1, capacity)), left(std::make_unique<float[]>(size_t(size))),
      right(std::make_unique<float[]>(size_t(size))) {}

void RealtimeRing::setActive(bool active) noexcept {
    std::lock_guard guard(lock);
    // The new generation tells a copy in progress that its snapshot is out of date.
    idx = Indices{0, 0, active, idx.generation + 1};
}

int64_t RealtimeRing::count() const noexcept {
    std::lock_guard guard(lock);
    return std::max<int64_t>(0, idx.write - idx.read);
}

void RealtimeRing::write(const float* l, const float* r, int64_t count) noexcept {
    if (count < 1) return;
    Indices taken;
    {
        std::lock_guard guard(lock);
        taken = idx;
    }
    if (!taken.active) return;
    // With size 100, write 130 and read 50, 20 frames fit; the rest of the block is dropped.
    const int64_t n = std::min(size - (taken.write - taken.read), count);
    if (n < 1) return;
    // Only free space is written, so the reader's copy never overlaps this one.
    const int64_t position = taken.write % size;
    // With size 100, position 90 and n 20, ten frames go to 90..99 and ten to 0..9.
    const int64_t first = std::min(n, size - position);
    std::memcpy(left.get() + position, l, size_t(first) * sizeof(float));
    std::memcpy(right.get() + position, r, size_t(first) * sizeof(float));
    std::memcpy(left.get(), l + first, size_t(n - first) * sizeof(float));
    std::memcpy(right.get(), r + first, size_t(n - first) * sizeof(float));
    std::lock_guard guard(lock);
    // A reset meanwhile makes these frames stale: they are not published.
    if (idx.active && idx.generation == taken.generation && idx.write == taken.write) idx.write += n;
}

int64_t RealtimeRing::read(float* intoLeft, float* intoRight, int64_t count) noexcept {
    Indices taken;
    {
        std::lock_guard guard(lock);
        taken = idx;
    }
    // May be less than asked; the rest of the caller's buffers is left untouched.
    const int64_t n = std::min(taken.write - taken.read, count);
    if (n < 1) return 0;
    const int64_t position = taken.read % size;
    const int64_t first = std::min(n, size - position);
    std::memcpy(intoLeft, left.get() + position, size_t(first) * sizeof(float));
    std::memcpy(intoRight, right.get() + position, size_t(first) * sizeof(float));
    std::memcpy(intoLeft + first, left.get(), size_t(n - first) * sizeof(float));
    std::memcpy(intoRight + first, right.get(), size_t(n - first) * sizeof(float));
    std::lock_guard guard(lock);
    // Checking `read` alone would let a reset in between push `read` past `write`.
    if (idx.generation == taken.generation && idx.read == taken.read) idx.read += n;
    return n;
}

void RealtimeRing::skip(int64_t n) noexcept {
    std::lock_guard guard(lock);
    // Capped at what is waiting, so `read` cannot pass `write`; zero or a negative n does nothing.
    const int64_t k = std::min(idx.write - idx.read, n);
    if (k > 0) idx.read += k;
}

} // namespace vorn
