/*
 * Checks a stereo buffer of fixed capacity that carries audio from a writer to a reader and gives
 * up the oldest frames when the reader falls behind. state() exposes running frame counts: write
 * is what has been written since activation, read is where the reader goes on, and overruns counts
 * the writes that cost unread frames. The tests write rising numbers, so a value read back tells
 * which frame it was. Writes before setActive(true) leave no trace, so a test has to activate the
 * tap before it writes what it wants to read.
 */
#include "Audio/Buses/AudioTap.h"

#include "support/InterruptedCopy.h"

#include <atomic>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <vector>

using namespace vorn;

TEST(AudioTap, KeepsTheNewestAudioWhenTheReaderFallsBehind) {
    AudioTap tap;
    std::vector<float> l(400000), r(400000);
    std::iota(l.begin(), l.end(), 0.0f);
    // The right channel runs one ahead of the left, so swapped or mixed channels would show. Whole
    // numbers of this size are exact in a float, which allows the exact comparisons below.
    std::iota(r.begin(), r.end(), 1.0f);
    tap.write(l.data(), r.data(), 100);
    EXPECT_EQ(tap.state().write, 0); // inactive
    std::vector<float> outL(400000), outR(400000);
    EXPECT_EQ(tap.read(outL.data(), outR.data(), 10), 0);

    tap.setActive(true);
    tap.write(l.data(), r.data(), 400000);
    auto state = tap.state();
    EXPECT_EQ(state.write, 400000);
    // The overrun moved the reader on to the oldest frame still held: 400000 − 384000 = 16000.
    EXPECT_EQ(state.read, 16000);
    EXPECT_EQ(state.overruns, 1);
    ASSERT_EQ(tap.read(outL.data(), outR.data(), 384000), 384000);
    for (int64_t i = 0; i < 384000; i += 997) {
        ASSERT_EQ(outL[size_t(i)], l[size_t(16000 + i)]);
        ASSERT_EQ(outR[size_t(i)], r[size_t(16000 + i)]);
    }
    EXPECT_EQ(outL[383999], l[399999]);

    // Small writes across the seam, then overflowing ones: one overrun per write.
    tap.write(l.data(), r.data(), 300000);
    // The reader stands at 400000. The 300000 frames before this fit, these make 390000 unread and
    // cost 6000, and the next 10 cost 10 more: two further overruns.
    tap.write(l.data() + 300000, r.data() + 300000, 90000);
    tap.write(l.data(), r.data(), 10);
    state = tap.state();
    EXPECT_EQ(state.overruns, 3);
    EXPECT_EQ(state.write - state.read, AudioTap::capacity);
    ASSERT_EQ(tap.read(outL.data(), outR.data(), 400000), AudioTap::capacity);
    // The oldest frame held is 790010 − 384000 = 406010, which is index 6010 of the block that
    // began at 400000.
    EXPECT_EQ(outL[0], 6010.0f); // 790010 written, the last 384000 kept
    EXPECT_EQ(outL[AudioTap::capacity - 11], l[389999]);
    EXPECT_EQ(outL[AudioTap::capacity - 10], 0.0f);
    EXPECT_EQ(outL[AudioTap::capacity - 1], 9.0f);

    tap.write(l.data(), r.data(), 50);
    // The tap is already active here, so setting it active again also starts it afresh: the 50
    // frames just written are gone.
    tap.setActive(true); // empties and zeroes the overruns
    state = tap.state();
    EXPECT_EQ(state.write, 0);
    EXPECT_EQ(state.overruns, 0);
    EXPECT_EQ(tap.read(outL.data(), outR.data(), 10), 0);
}

TEST(AudioTap, TwoThreadsLoseOnlyWhatTheyCountAsLost) {
    AudioTap tap;
    tap.setActive(true);
    constexpr int64_t total = 4'000'000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<float> l(1024), r(1024);
        for (int64_t next = 0; next < total;) {
            // Block sizes run from 1 to 1021, so they fit the 1024-frame buffers and keep shifting
            // against the tap's capacity. The minimum trims the last block to end exactly at
            // total.
            const int64_t n = std::min<int64_t>(1 + next % 1021, total - next);
            for (int64_t i = 0; i < n; ++i) {
                // The frame number is split over the channels, low 16 bits left and the rest
                // right: frame 70000 becomes 4464 and 1. A left sample paired with the right
                // sample of another frame can then give a wrong number.
                l[size_t(i)] = float((next + i) & 0xFFFF);
                r[size_t(i)] = float((next + i) >> 16);
            }
            tap.write(l.data(), r.data(), n);
            next += n;
        }
        done = true;
    });
    std::vector<float> l(50000), r(50000);
    int64_t received = 0, last = -1;
    long double checksum = 0, gaps = 0;
    auto drain = [&] {
        const int64_t n = tap.read(l.data(), r.data(), 50000);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t frame = int64_t(l[size_t(i)]) + (int64_t(r[size_t(i)]) << 16);
            EXPECT_GT(frame, last); // newest kept, order kept
            // Adds up the numbers of the skipped frames: going from 9 to 12 adds 10 + 11.
            for (int64_t lost = last + 1; lost < frame; ++lost) gaps += lost;
            checksum += frame;
            last = frame;
        }
        received += n;
        return n;
    };
    while (!done) {
        drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The writer sets done after its last write, so from here nothing is added and the first empty
    // read means the tap is drained.
    while (drain() > 0) {
    }
    writer.join();
    const auto state = tap.state();
    EXPECT_EQ(state.write, total);
    EXPECT_EQ(state.read, total);
    EXPECT_EQ(last, total - 1);
    // The numbers 0 to total − 1 sum to about 8 × 10¹², which even a 64-bit long double holds
    // exactly. The cast comes first, so the product is not computed in integers.
    EXPECT_EQ(checksum + gaps, (long double)(total - 1) * total / 2); // every frame read or counted lost
    if (received < total) {
        EXPECT_GT(state.overruns, 0);
    }
}

// The reader's copy stops halfway; meanwhile the audio thread writes. It must get
// through at once (the reader holds no lock while it copies) and its block must
// arrive whole, after what the reader was copying.
TEST(AudioTap, TheWriterNeverWaitsForTheReadersCopy) {
    AudioTap tap;
    tap.setActive(true);
    std::vector<float> first(3000), second(256);
    std::iota(first.begin(), first.end(), 0.0f);
    std::iota(second.begin(), second.end(), 5000.0f);
    tap.write(first.data(), first.data(), 3000);
    test::InterruptedCopy intoLeft(3000, 1500, [&] { tap.write(second.data(), second.data(), 256); });
    std::vector<float> intoRight(3000);
    ASSERT_EQ(tap.read(intoLeft.data(), intoRight.data(), 3000), 3000);
    EXPECT_TRUE(intoLeft.paused());
    EXPECT_TRUE(intoLeft.actionFinishedDuringCopy());
    EXPECT_EQ(std::vector<float>(intoLeft.data(), intoLeft.data() + 3000), first);
    EXPECT_EQ(intoRight, first);
    std::vector<float> l(300), r(300);
    // Asking for more than is there gives what is there: the 256 frames written during the
    // previous read.
    ASSERT_EQ(tap.read(l.data(), r.data(), 300), 256);
    EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + 256), second);
    EXPECT_EQ(tap.state().overruns, 0);
}

// A reader 8 s behind whose copy the writer laps: only the frames still intact
// are handed out, the newest ones, in order.
TEST(AudioTap, FramesOverwrittenDuringTheCopyAreNotHandedOut) {
    AudioTap tap;
    tap.setActive(true);
    std::vector<float> full(AudioTap::capacity), more(1000);
    std::iota(full.begin(), full.end(), 0.0f);
    std::iota(more.begin(), more.end(), float(AudioTap::capacity));
    tap.write(full.data(), full.data(), AudioTap::capacity);
    test::InterruptedCopy intoLeft(size_t(AudioTap::capacity), 10,
                                   [&] { tap.write(more.data(), more.data(), 1000); });
    std::vector<float> intoRight(size_t(AudioTap::capacity));
    // Frames 0…999 were overwritten by the second block while being copied.
    ASSERT_EQ(tap.read(intoLeft.data(), intoRight.data(), AudioTap::capacity), AudioTap::capacity - 1000);
    // The intact frames start at index 0 of the output, with no gap left for the 1000 that were
    // lost.
    EXPECT_EQ(intoLeft.data()[0], 1000.0f);
    EXPECT_EQ(intoRight[size_t(AudioTap::capacity - 1001)], float(AudioTap::capacity - 1));
    std::vector<float> l(2000), r(2000);
    // The block written during the copy was not part of that read, so it is still waiting in full.
    ASSERT_EQ(tap.read(l.data(), r.data(), 2000), 1000);
    EXPECT_EQ(l[0], float(AudioTap::capacity));
    EXPECT_EQ(tap.state().overruns, 1);
}
