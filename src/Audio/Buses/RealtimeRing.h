#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vorn {

// Stereo audio between two real-time callbacks. Neither side ever waits: the
// indices are atomics, each tagged with the generation of the last reset, so a copy
// that raced with a reset is never published (a write) or handed out (a read). A
// block that does not fit is cut; unread audio is never overwritten.
class RealtimeRing {
public:
    explicit RealtimeRing(int64_t capacity);
    RealtimeRing(const RealtimeRing&) = delete;
    RealtimeRing& operator=(const RealtimeRing&) = delete;

    int64_t capacity() const { return size; }
    void setActive(bool active) noexcept; // restarts both indices at 0; an ordinary thread
    int64_t count() const noexcept;       // frames ready to read
    void write(const float* left, const float* right, int64_t count) noexcept;
    // Answers the frames copied; 0 also when a reset came in while it copied.
    int64_t read(float* intoLeft, float* intoRight, int64_t count) noexcept;
    void skip(int64_t n) noexcept; // drops up to n of the oldest frames

private:
    // An index packs a 16-bit generation above a 48-bit frame counter (1800 years
    // at 48 kHz); a generation comes round again only after 65536 resets, far more
    // than can fall within one copy.
    static constexpr int positionBits = 48;
    static constexpr uint64_t positionMask = (uint64_t(1) << positionBits) - 1;
    static uint64_t generationOf(uint64_t index) { return index >> positionBits; }
    static int64_t positionOf(uint64_t index) { return int64_t(index & positionMask); }
    static uint64_t pack(uint64_t generation, int64_t position) {
        return (generation << positionBits) | (uint64_t(position) & positionMask);
    }
    struct Snapshot {
        uint64_t write;
        uint64_t read;
        bool consistent; // both of one generation, the one in force
        bool active;
    };
    Snapshot snapshot() const noexcept;

    int64_t size;
    std::unique_ptr<float[]> left;
    std::unique_ptr<float[]> right;
    std::atomic<uint64_t> writeIndex{0};
    std::atomic<uint64_t> readIndex{0};
    std::atomic<uint64_t> state{0}; // generation << 1 | active: stored last by a reset
    std::mutex resetLock;           // resets among ordinary threads; never taken by a copy
};

} // namespace vorn
