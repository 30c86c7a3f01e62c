#include "Audio/Streams/StreamRing.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vorn;

TEST(StreamRing, HoldsNothingUntilTheFormatIsKnownAndKeepsTheFirstFormat) {
    StreamRing ring(1000);
    const float frame[2] = {1, 2};
    EXPECT_EQ(ring.format().sampleRate, 0);
    EXPECT_EQ(ring.write(frame, 1), 0);
    float out[2];
    EXPECT_EQ(ring.read(out, 1), 0);

    ring.setFormat({0, 2}); // not a format
    ring.setFormat({44100, 3});
    EXPECT_EQ(ring.format().sampleRate, 0);
    ring.setFormat({44100, 1});
    ring.setFormat({48000, 2}); // the first one stays
    EXPECT_EQ(ring.format(), (AudioFormat{44100, 1}));
    EXPECT_GE(ring.capacityFrames(), 2000); // room for 1000 stereo frames, so 2000 mono ones
}

TEST(StreamRing, FullRingRefusesWhatDoesNotFitAndNeverOverwrites) {
    StreamRing ring(16);
    ring.setFormat({48000, 2});
    const int64_t capacity = ring.capacityFrames();
    std::vector<float> in(size_t(capacity + 10) * 2);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(i);
    EXPECT_EQ(ring.write(in.data(), capacity + 10), capacity);
    EXPECT_EQ(ring.space(), 0);
    EXPECT_EQ(ring.write(in.data(), 1), 0);

    std::vector<float> out(in.size());
    EXPECT_EQ(ring.read(out.data(), 3), 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 5);
    // Three frames of room, written across the end of the storage.
    EXPECT_EQ(ring.write(in.data() + capacity * 2, 5), 3);
    EXPECT_EQ(ring.read(out.data(), capacity + 10), capacity);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[size_t(capacity - 3) * 2 - 1], float((capacity)*2 - 1));
    EXPECT_EQ(out[size_t(capacity) * 2 - 1], float((capacity + 3) * 2 - 1));
    EXPECT_EQ(ring.available(), 0);
    EXPECT_EQ(ring.framesWritten(), capacity + 3);
    EXPECT_EQ(ring.framesRead(), capacity + 3);
}

TEST(StreamRing, EveryFrameCrossesFromWriterToReaderThreadInOrder) {
    StreamRing ring(256);
    ring.setFormat({44100, 2});
    constexpr int64_t total = 2'000'000;
    std::thread writer([&] {
        std::vector<float> block(2 * 97);
        int64_t next = 0;
        while (next < total) {
            const int64_t n = std::min<int64_t>(97, total - next);
            for (int64_t i = 0; i < n; ++i) {
                block[size_t(i) * 2] = float((next + i) % 100000);
                block[size_t(i) * 2 + 1] = -float((next + i) % 100000);
            }
            int64_t done = 0;
            while (done < n) done += ring.write(block.data() + done * 2, n - done);
            next += n;
        }
    });
    std::vector<float> block(2 * 61);
    int64_t seen = 0;
    int64_t wrong = 0;
    while (seen < total) {
        const int64_t n = ring.read(block.data(), 61);
        for (int64_t i = 0; i < n; ++i) {
            const float expected = float((seen + i) % 100000);
            if (block[size_t(i) * 2] != expected || block[size_t(i) * 2 + 1] != -expected) ++wrong;
        }
        seen += n;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ring.available(), 0);
}
