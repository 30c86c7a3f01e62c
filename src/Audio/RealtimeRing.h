#pragma once

#include "Audio/Engine/SpinLock.h"

#include <cstdint>
#include <memory>

namespace vorn {

// Stereo audio between two real-time callbacks. The lock covers only the indices,
// never a copy, so neither side waits for the other's copying; a block that does
// not fit is cut (unread audio is never overwritten).
class RealtimeRing {
public:
    explicit RealtimeRing(int64_t capacity);
    RealtimeRing(const RealtimeRing&) = delete;
    RealtimeRing& operator=(const RealtimeRing&) = delete;

    int64_t capacity() const { return size; }
    void setActive(bool active) noexcept; // restarts both indices at 0
    int64_t count() const noexcept;       // frames ready to read
    void write(const float* left, const float* right, int64_t count) noexcept;
    int64_t read(float* intoLeft, float* intoRight, int64_t count) noexcept;
    void skip(int64_t n) noexcept; // drops up to n of the oldest frames

private:
    struct Indices {
        int64_t write = 0;
        int64_t read = 0;
        bool active = false;
        // Counts resets, so a copy that raced with one is never committed.
        uint64_t generation = 0;
    };

    int64_t size;
    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    mutable SpinLock lock;
    Indices idx;
};

} // namespace vorn
