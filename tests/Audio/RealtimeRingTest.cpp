#include "Audio/RealtimeRing.h"

#include <atomic>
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

TEST(RealtimeRing, ResetsRacingWithCopiesKeepTheIndicesSound) {
    RealtimeRing ring(1000);
    ring.setActive(true);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::vector<float> block(300, 1.0f);
        while (!stop) ring.write(block.data(), block.data(), 300);
    });
    std::thread resetter([&] {
        for (int i = 0; i < 20000; ++i) ring.setActive(true);
    });
    std::vector<float> l(400), r(400);
    for (int i = 0; i < 200000; ++i) {
        const int64_t n = ring.read(l.data(), r.data(), 400);
        ASSERT_GE(n, 0);
        ASSERT_LE(ring.count(), ring.capacity());
    }
    resetter.join();
    stop = true;
    writer.join();
    EXPECT_LE(ring.count(), ring.capacity());
}
