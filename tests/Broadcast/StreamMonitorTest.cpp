// The stream monitor's render rule on a real ring, one callback at a time: the refill
// target, the cut of a backlog, the refill after an underrun, and silence wherever
// the ring gave less than a slice.
#include "Broadcast/StreamMonitor.h"

#include "support/InterruptedCopy.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace vorn;

namespace {

constexpr uint32_t n = 256;
constexpr double rate = 48000;
constexpr int64_t target = 2 * n + 4800; // two slices and 100 ms
constexpr int64_t cut = target + 9600;   // and 200 ms more

// A ring that holds numbered frames: left k, right −k, so every frame read names itself.
class NumberedRing {
public:
    RealtimeRing ring{StreamMonitor::ringCapacity};
    StreamMonitor::Context context;
    int64_t next = 1;
    NumberedRing() {
        ring.setActive(true);
        context.ring = &ring;
        context.sampleRate = rate;
    }
    void add(int64_t frames) {
        std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
        for (auto& v : l) v = float(next++);
        for (size_t i = 0; i < r.size(); ++i) r[i] = -l[i];
        ring.write(l.data(), r.data(), frames);
    }
    // One callback: the first frame it played (0 for silence), checked to be a run.
    float callback() {
        std::vector<float> l(n, 7.0f), r(n, 7.0f); // what the port buffers held before
        StreamMonitor::render(context, l.data(), r.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            const float expected = l[0] == 0 ? 0 : l[0] + float(i);
            EXPECT_EQ(l[i], expected) << i;
            EXPECT_EQ(r[i], -expected) << i;
        }
        return l[0];
    }
};

} // namespace

TEST(StreamMonitorRender, TheTargetIsTwoSlicesAndATenthOfASecond) {
    EXPECT_EQ(StreamMonitor::fillTarget(256, 48000), 5312);
    EXPECT_EQ(StreamMonitor::fillTarget(512, 44100), 1024 + 4410);
    EXPECT_EQ(StreamMonitor::fillTarget(1024, 48000.9), 2048 + 4800);
}

TEST(StreamMonitorRender, SilentUntilTheTargetThenPlaysDownToOneSlice) {
    NumberedRing ring;
    EXPECT_EQ(ring.callback(), 0);
    ring.add(target - 1);
    EXPECT_EQ(ring.callback(), 0);
    EXPECT_EQ(ring.ring.count(), target - 1); // silence takes nothing
    ring.add(1);
    EXPECT_EQ(ring.callback(), 1);
    // It goes on while a whole slice is there, without waiting for the target again.
    int64_t played = n;
    while (ring.ring.count() >= n) {
        EXPECT_EQ(ring.callback(), float(played + 1));
        played += n;
    }
    EXPECT_EQ(ring.ring.count(), target - played);
    // An underrun: silent, and silent again until the whole target is back.
    EXPECT_EQ(ring.callback(), 0);
    ring.add(n - ring.ring.count() + 10);
    EXPECT_EQ(ring.callback(), 0);
    ring.add(target - ring.ring.count() - 1);
    EXPECT_EQ(ring.callback(), 0);
    const int64_t firstAfter = played + 1;
    ring.add(1);
    EXPECT_EQ(ring.callback(), float(firstAfter));
}

TEST(StreamMonitorRender, ABacklogPastTheCutIsDroppedToExactlyTheTarget) {
    NumberedRing ring;
    ring.add(cut); // at the cut: nothing is dropped
    EXPECT_EQ(ring.callback(), 1);
    EXPECT_EQ(ring.ring.count(), cut - n);
    ring.add(n + 1); // one frame past it
    const int64_t held = cut + 1;
    const int64_t oldestKept = int64_t(n) + 1 + (held - target);
    EXPECT_EQ(ring.callback(), float(oldestKept));
    EXPECT_EQ(ring.ring.count(), target - n);
}

TEST(StreamMonitorRender, StoppedItPlaysSilenceAndTakesNothing) {
    NumberedRing ring;
    ring.add(cut);
    ring.context.enabled.store(false);
    EXPECT_EQ(ring.callback(), 0);
    EXPECT_EQ(ring.ring.count(), cut);
}

TEST(StreamMonitorRender, WhatTheRingCouldNotGiveIsSilenceNeverWhatThePortsHeld) {
    NumberedRing ring;
    ring.add(target);
    // The ring is emptied by a stop just while the callback copies out of it.
    test::InterruptedCopy left(n, n / 2, [&] { ring.ring.setActive(false); });
    std::vector<float> right(n, 7.0f);
    std::fill(left.data(), left.data() + n / 2, 7.0f);
    StreamMonitor::render(ring.context, left.data(), right.data(), n);
    ASSERT_TRUE(left.paused());
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(left.data()[i], 0.0f) << i;
        EXPECT_EQ(right[i], 0.0f) << i;
    }
}
