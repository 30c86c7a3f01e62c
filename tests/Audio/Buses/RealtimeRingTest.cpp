#include "Audio/Buses/RealtimeRing.h"

#include "support/InterruptedCopy.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

using namespace vorn;

namespace {

std::vector<float> counting(int64_t from, int64_t count) {
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), float(from));
    return v;
}

} // namespace

TEST(RealtimeRing, CutsWhatDoesNotFitAndNeverGoesNegative) {
    RealtimeRing ring(150);
    auto block = counting(0, 100);
    ring.write(block.data(), block.data(), 100);
    EXPECT_EQ(ring.count(), 0); // inactive: dropped
    ring.setActive(true);
    ring.write(block.data(), block.data(), 100);
    auto second = counting(1000, 100);
    ring.write(second.data(), second.data(), 100); // 50 free: frames 1000…1049 kept
    EXPECT_EQ(ring.count(), 150);
    ring.write(second.data(), second.data(), 100); // full: all dropped
    EXPECT_EQ(ring.count(), 150);

    std::vector<float> l(200), r(200);
    ASSERT_EQ(ring.read(l.data(), r.data(), 200), 150);
    EXPECT_EQ(l[99], 99);
    EXPECT_EQ(l[100], 1000);
    EXPECT_EQ(l[149], 1049);
    EXPECT_EQ(ring.read(l.data(), r.data(), 10), 0);
    EXPECT_EQ(ring.count(), 0);

    // Across the seam (positions 150 mod 150 = 0 onwards), in order.
    auto third = counting(5000, 120);
    ring.write(third.data(), third.data(), 120);
    ring.skip(20);
    ASSERT_EQ(ring.read(l.data(), r.data(), 200), 100);
    EXPECT_EQ(l[0], 5020);
    EXPECT_EQ(l[99], 5119);
    ring.write(third.data(), third.data(), 10);
    ring.skip(1000); // more than there is: empties, no further
    EXPECT_EQ(ring.count(), 0);
    ring.write(third.data(), third.data(), 5);
    EXPECT_EQ(ring.count(), 5);
    ring.setActive(false);
    EXPECT_EQ(ring.count(), 0);
}

// The producer and the consumer on two threads, frames numbered in their samples:
// left carries the low 16 bits of the frame number, right the rest, so a torn or
// reordered frame shows.
TEST(RealtimeRing, TwoThreadsDeliverEveryFrameInOrder) {
    RealtimeRing ring(4096);
    ring.setActive(true);
    constexpr int64_t total = 3'000'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<float> l(512), r(512);
        int64_t next = 0;
        while (next < total) {
            const int64_t n = std::min<int64_t>(1 + next % 509, total - next);
            if (ring.capacity() - ring.count() < n) { // a producer that waits for room loses nothing
                std::this_thread::yield();
                continue;
            }
            for (int64_t i = 0; i < n; ++i) {
                l[size_t(i)] = float((next + i) & 0xFFFF);
                r[size_t(i)] = float((next + i) >> 16);
            }
            ring.write(l.data(), r.data(), n);
            next += n;
        }
        done = true;
    });
    std::vector<float> l(700), r(700);
    int64_t expected = 0;
    long double checksum = 0;
    while (!done || ring.count() > 0) {
        const int64_t n = ring.read(l.data(), r.data(), 1 + expected % 700);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t frame = int64_t(l[size_t(i)]) + (int64_t(r[size_t(i)]) << 16);
            ASSERT_EQ(frame, expected);
            checksum += frame;
            ++expected;
        }
    }
    writer.join();
    EXPECT_EQ(expected, total);
    EXPECT_EQ(checksum, (long double)(total - 1) * total / 2);
}

// Resets from a third thread while both sides copy. Frames are numbered across
// the resets and the writer never drops for want of room, so one read may only ever
// hand out consecutive frames that were published in one generation: a read that
// raced with a reset answers 0, never frames the next writer was already putting
// into the same memory.
TEST(RealtimeRing, ResetsRacingWithCopiesNeverHandOutOverwrittenFrames) {
    RealtimeRing ring(64);
    ring.setActive(true);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> written{0};
    std::thread writer([&] {
        std::vector<float> l(48), r(48);
        int64_t next = 0;
        while (!stop) {
            const int64_t n = 1 + next % 47;
            if (ring.capacity() - ring.count() < n) continue;
            for (int64_t i = 0; i < n; ++i) {
                l[size_t(i)] = float((next + i) & 0xFFFF);
                r[size_t(i)] = float((next + i) >> 16);
            }
            ring.write(l.data(), r.data(), n);
            next += n;
            written = next;
        }
    });
    std::thread resetter([&] {
        for (int i = 0; i < 200000 && !stop; ++i) ring.setActive(true);
    });
    std::vector<float> l(64), r(64);
    int64_t reads = 0, frames = 0, torn = 0;
    long double checksum = 0, expectedChecksum = 0;
    // Reads until enough came through; on a loaded machine the writer may get little time,
    // so the loop runs on reads done, with a far bound for a writer that never runs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; reads < 20'000 && (i % 4096 != 0 || std::chrono::steady_clock::now() < giveUp); ++i) {
        const int64_t n = ring.read(l.data(), r.data(), 1 + i % 64);
        ASSERT_GE(n, 0);
        ASSERT_LE(ring.count(), ring.capacity());
        if (n == 0) continue;
        ++reads;
        const int64_t first = int64_t(l[0]) + (int64_t(r[0]) << 16);
        for (int64_t k = 0; k < n; ++k) {
            const int64_t frame = int64_t(l[size_t(k)]) + (int64_t(r[size_t(k)]) << 16);
            torn += frame != first + k ? 1 : 0;
            checksum += frame;
            expectedChecksum += first + k;
        }
        frames += n;
    }
    stop = true;
    resetter.join();
    writer.join();
    EXPECT_GT(reads, 1000);
    EXPECT_GT(written.load(), frames);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(checksum, expectedChecksum);
}

// The same race made certain: the reader's copy stops after 8 frames, and while it
// waits the ring is reset and the writer fills the same memory with new audio.
TEST(RealtimeRing, AReadThatARacedResetAnswersNothing) {
    RealtimeRing ring(64);
    ring.setActive(true);
    auto old = counting(0, 32);
    ring.write(old.data(), old.data(), 32);
    auto fresh = counting(1000, 32);
    test::InterruptedCopy intoLeft(32, 8, [&] {
        ring.setActive(true);
        ring.write(fresh.data(), fresh.data(), 32);
    });
    std::vector<float> intoRight(32);
    EXPECT_EQ(ring.read(intoLeft.data(), intoRight.data(), 32), 0);
    EXPECT_TRUE(intoLeft.paused());
    EXPECT_TRUE(intoLeft.actionFinishedDuringCopy());
    // The new generation is intact and reads whole.
    std::vector<float> l(32), r(32);
    ASSERT_EQ(ring.read(l.data(), r.data(), 32), 32);
    EXPECT_EQ(l, fresh);
    EXPECT_EQ(r, fresh);
}
