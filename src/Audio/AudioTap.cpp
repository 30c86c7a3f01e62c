/*
 * Carries stereo audio from write to read through two rings guarded by one lock. Positions count
 * frames since the last setActive and do not wrap; the copy helpers reduce them to a place in the
 * ring. The unread amount, write minus read, stays between 0 and capacity because write pushes the
 * read position forward on overflow.
 */
#include "Audio/AudioTap.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vorn {

namespace {

// Copies `count` frames into a ring of `size` frames from position `at`, in at most
// two pieces per pass round the ring.
void copyIn(float* ring, int64_t size, int64_t at, const float* from, int64_t count) {
    // In a ring of 384000, 2000 frames from position 383000 go in as 1000 at the end and 1000 at
    // the start.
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
    std::lock_guard guard(lock);
    // Old samples stay in the rings but cannot be read, since read stops at the write position.
    current = State{active, 0, 0, 0};
}

void AudioTap::write(const float* l, const float* r, int64_t count) noexcept {
    std::lock_guard guard(lock);
    if (!current.active || count <= 0) return;
    // A block longer than the ring overwrites itself and leaves its newest frames.
    if (count > capacity) {
        // Of 400000 frames the first 16000 are skipped. The ring position skips them too, so each
        // kept frame lies where its frame number says.
        const int64_t skipped = count - capacity;
        copyIn(left.get(), capacity, current.write + skipped, l + skipped, capacity);
        copyIn(right.get(), capacity, current.write + skipped, r + skipped, capacity);
    } else {
        copyIn(left.get(), capacity, current.write, l, count);
        copyIn(right.get(), capacity, current.write, r, count);
    }
    current.write += count;
    // With 500000 written and 100000 read, the read position moves to 116000. This counts as one
    // overrun per write, however many frames are lost.
    if (current.write - current.read > capacity) {
        current.read = current.write - capacity;
        current.overruns += 1;
    }
}

int64_t AudioTap::read(float* intoLeft, float* intoRight, int64_t max) noexcept {
    std::lock_guard guard(lock);
    // A zero or negative `max` ends in the early return as well.
    const int64_t n = std::min(current.write - current.read, max);
    if (n <= 0) return 0;
    copyOut(left.get(), capacity, current.read, intoLeft, n);
    copyOut(right.get(), capacity, current.read, intoRight, n);
    current.read += n;
    return n;
}

AudioTap::State AudioTap::state() const noexcept {
    std::lock_guard guard(lock);
    return current;
}

} // namespace vorn
