#include "Audio/Buses/AudioTap.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vorn {

namespace {

// Copies `count` frames into a ring of `size` frames from position `at`, in at most
// two pieces per pass round the ring.
void copyIn(float* ring, int64_t size, int64_t at, const float* from, int64_t count) {
    int64_t position = at % size;
    while (count > 0) {
        const int64_t piece = std::min(count, size - position);
        std::memcpy(ring + position, from, size_t(piece) * sizeof(float));
        from += piece;
        count -= piece;
        position = 0;
    }
}

void copyOut(const float* ring, int64_t size, int64_t at, float* to, int64_t count) {
    int64_t position = at % size;
    while (count > 0) {
        const int64_t piece = std::min(count, size - position);
        std::memcpy(to, ring + position, size_t(piece) * sizeof(float));
        to += piece;
        count -= piece;
        position = 0;
    }
}

} // namespace

AudioTap::AudioTap()
    : left(std::make_unique<float[]>(size_t(capacity))), right(std::make_unique<float[]>(size_t(capacity))) {}

void AudioTap::setActive(bool active) noexcept {
    std::lock_guard guard(resetLock);
    const uint64_t generation = ((stateWord.load() >> 1) + 1) & 0xFFFF;
    writeIndex.store(pack(generation, 0));
    readIndex.store(pack(generation, 0));
    writingUpTo.store(0);
    overrunCount.store(0);
    stateWord.store(generation << 1 | (active ? 1 : 0));
}

void AudioTap::write(const float* l, const float* r, int64_t count) noexcept {
    if (count <= 0) return;
    const uint64_t current = stateWord.load();
    const uint64_t w = writeIndex.load();
    const uint64_t rd = readIndex.load();
    const uint64_t generation = current >> 1;
    // Inactive, or a reset is under way: the block is not for anyone.
    if (!(current & 1) || generationOf(w) != generation || generationOf(rd) != generation) return;
    const int64_t at = positionOf(w);
    const int64_t end = at + count;
    // Tell the reader which frames this copy is about to overwrite, before it does.
    writingUpTo.store(end, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // A block longer than the ring overwrites itself and leaves its newest frames.
    const int64_t skipped = count > capacity ? count - capacity : 0;
    copyIn(left.get(), capacity, at + skipped, l + skipped, count - skipped);
    copyIn(right.get(), capacity, at + skipped, r + skipped, count - skipped);
    uint64_t expected = w;
    if (!writeIndex.compare_exchange_strong(expected, pack(generation, end))) return; // reset meanwhile
    // The oldest kept frame before this write; one overrun per write that pushes past it.
    const int64_t oldest = std::max(positionOf(rd), at - capacity);
    if (end - oldest > capacity) overrunCount.fetch_add(1);
}

int64_t AudioTap::read(float* intoLeft, float* intoRight, int64_t max) noexcept {
    const uint64_t current = stateWord.load();
    const uint64_t w = writeIndex.load(std::memory_order_acquire);
    const uint64_t rd = readIndex.load();
    const uint64_t generation = current >> 1;
    if (generationOf(w) != generation || generationOf(rd) != generation) return 0;
    const int64_t from = std::max(positionOf(rd), positionOf(w) - capacity);
    const int64_t n = std::min(positionOf(w) - from, max);
    if (n <= 0) return 0;
    copyOut(left.get(), capacity, from, intoLeft, n);
    copyOut(right.get(), capacity, from, intoRight, n);
    // Whatever the writer has started to overwrite since is not handed out.
    std::atomic_thread_fence(std::memory_order_acquire);
    const int64_t reached = std::max(writingUpTo.load(std::memory_order_relaxed), positionOf(w));
    const int64_t end = from + n;
    uint64_t expected = rd;
    if (!readIndex.compare_exchange_strong(expected, pack(generation, end))) return 0; // reset meanwhile
    const int64_t firstIntact = std::max(from, reached - capacity);
    if (firstIntact >= end) return 0;
    if (firstIntact > from) {
        const int64_t lost = firstIntact - from;
        std::memmove(intoLeft, intoLeft + lost, size_t(end - firstIntact) * sizeof(float));
        std::memmove(intoRight, intoRight + lost, size_t(end - firstIntact) * sizeof(float));
    }
    return end - firstIntact;
}

AudioTap::State AudioTap::state() const noexcept {
    const uint64_t current = stateWord.load();
    const uint64_t w = writeIndex.load();
    const uint64_t rd = readIndex.load();
    State answer;
    answer.active = (current & 1) != 0;
    if (generationOf(w) != current >> 1 || generationOf(rd) != current >> 1) return answer;
    answer.write = positionOf(w);
    answer.read = std::max(positionOf(rd), answer.write - capacity);
    answer.overruns = overrunCount.load();
    return answer;
}

} // namespace vorn
