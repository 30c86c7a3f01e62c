#include "Audio/Buses/RealtimeRing.h"

#include <algorithm>
#include <cstring>

namespace vorn {

RealtimeRing::RealtimeRing(int64_t capacity)
    : size(std::max<int64_t>(1, capacity)), left(std::make_unique<float[]>(size_t(size))),
      right(std::make_unique<float[]>(size_t(size))) {}

void RealtimeRing::setActive(bool active) noexcept {
    std::lock_guard guard(resetLock);
    const uint64_t generation = ((state.load() >> 1) + 1) & 0xFFFF;
    // Indices first, the state last: a side that sees the new state sees the new
    // indices, and one that sees an index of another generation than the state
    // knows a reset is under way and does nothing.
    writeIndex.store(pack(generation, 0));
    readIndex.store(pack(generation, 0));
    state.store(generation << 1 | (active ? 1 : 0));
}

RealtimeRing::Snapshot RealtimeRing::snapshot() const noexcept {
    const uint64_t current = state.load();
    const uint64_t w = writeIndex.load();
    const uint64_t r = readIndex.load();
    const uint64_t generation = current >> 1;
    return {w, r, generationOf(w) == generation && generationOf(r) == generation, (current & 1) != 0};
}

int64_t RealtimeRing::count() const noexcept {
    const Snapshot taken = snapshot();
    if (!taken.consistent) return 0;
    return std::max<int64_t>(0, positionOf(taken.write) - positionOf(taken.read));
}

void RealtimeRing::write(const float* l, const float* r, int64_t count) noexcept {
    if (count < 1) return;
    const Snapshot taken = snapshot();
    if (!taken.active || !taken.consistent) return;
    const int64_t at = positionOf(taken.write);
    const int64_t n = std::min(size - (at - positionOf(taken.read)), count);
    if (n < 1) return;
    // Only free space is written, so the reader's copy never overlaps this one.
    const int64_t position = at % size;
    const int64_t first = std::min(n, size - position);
    std::memcpy(left.get() + position, l, size_t(first) * sizeof(float));
    std::memcpy(right.get() + position, r, size_t(first) * sizeof(float));
    std::memcpy(left.get(), l + first, size_t(n - first) * sizeof(float));
    std::memcpy(right.get(), r + first, size_t(n - first) * sizeof(float));
    // A reset meanwhile changed the index: these frames are stale and stay unpublished.
    uint64_t expected = taken.write;
    writeIndex.compare_exchange_strong(expected, pack(generationOf(taken.write), at + n));
}

int64_t RealtimeRing::read(float* intoLeft, float* intoRight, int64_t count) noexcept {
    const Snapshot taken = snapshot();
    if (!taken.consistent) return 0;
    const int64_t from = positionOf(taken.read);
    const int64_t n = std::min(positionOf(taken.write) - from, count);
    if (n < 1) return 0;
    const int64_t position = from % size;
    const int64_t first = std::min(n, size - position);
    std::memcpy(intoLeft, left.get() + position, size_t(first) * sizeof(float));
    std::memcpy(intoRight, right.get() + position, size_t(first) * sizeof(float));
    std::memcpy(intoLeft + first, left.get(), size_t(n - first) * sizeof(float));
    std::memcpy(intoRight + first, right.get(), size_t(n - first) * sizeof(float));
    // After a reset the next generation's writer may already have filled this
    // memory: what was copied is then not ours to hand out.
    uint64_t expected = taken.read;
    if (!readIndex.compare_exchange_strong(expected, pack(generationOf(taken.read), from + n))) return 0;
    return n;
}

void RealtimeRing::skip(int64_t n) noexcept {
    const Snapshot taken = snapshot();
    if (!taken.consistent) return;
    const int64_t k = std::min(positionOf(taken.write) - positionOf(taken.read), n);
    if (k < 1) return;
    uint64_t expected = taken.read;
    readIndex.compare_exchange_strong(expected, pack(generationOf(taken.read), positionOf(taken.read) + k));
}

} // namespace vorn
