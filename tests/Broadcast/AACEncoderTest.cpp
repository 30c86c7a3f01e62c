// The AAC encoder's byte stream as players read it: ADTS frames that ffmpeg decodes
// whole, whatever the block sizes, at the rates the header names.
#include "Broadcast/AACEncoder.h"

#include "Broadcast/AudioProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace vorn;
using namespace vorn::test;

namespace {

// The frame index counts from the start of the stream, not of the block, so the phase runs on
// unbroken however the signal is cut up. A peak of 0.3 gives an RMS of 0.3 / sqrt(2) = 0.212, the
// level the tests look for after decoding.
float tone(double frequency, int64_t frame, double rate) {
    return float(0.3 * std::sin(2 * std::numbers::pi * frequency * double(frame) / rate));
}

// The frames in fed are counted at the encoder's input rate; a comparison with decoded frames must
// scale them by output rate over input rate first.
struct Stream {
    QByteArray bytes;
    int64_t fed = 0;
};

// `seconds` of a 440/660 Hz tone fed in blocks of `block` frames, then what the encoder still held.
Stream encodeTone(AACEncoder& encoder, double seconds, int block, bool finish = true) {
    const double rate = encoder.inputSampleRate();
    Stream out;
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    const auto total = int64_t(seconds * rate);
    while (out.fed < total) {
        // The last block is cut to what remains: 96000 frames in blocks of 37 make 2594 full calls
        // and one of 22.
        const int n = int(std::min<int64_t>(block, total - out.fed));
        for (int i = 0; i < n; ++i) {
            l[size_t(i)] = tone(440, out.fed + i, rate);
            r[size_t(i)] = tone(660, out.fed + i, rate);
        }
        out.bytes += encoder.encode(l.data(), r.data(), n);
        out.fed += n;
    }
    // With finish set to false the encoder keeps its tail, and the caller can fetch it separately.
    if (finish) out.bytes += encoder.finish();
    return out;
}

// Walks the frames: every one starts with the sync word, names the same rate and
// channels, and its length leads exactly to the next.
struct Walk {
    int frames = 0;
    bool whole = true;
    uint8_t byte2 = 0, byte3High = 0;
};
// Stops at the first frame that breaks a rule, with frames holding the count of good ones before
// it. Empty input counts as whole with zero frames, so a caller that needs output must check
// frames too.
Walk walkADTS(const QByteArray& bytes) {
    Walk walk;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto* h = reinterpret_cast<const uint8_t*>(bytes.constData() + at);
        // The size test comes first because the others read up to h[6], which must lie inside the
        // array.
        if (bytes.size() - at < 7 || h[0] != 0xFF || h[1] != 0xF1 || h[6] != 0xFC) return walk.whole = false, walk;
        if (walk.frames == 0) {
            walk.byte2 = h[2];
            // Only the top two bits of byte 3 are compared, the low part of the channel
            // configuration. Its bottom two bits belong to the frame length and may differ from
            // frame to frame.
            walk.byte3High = h[3] >> 6;
        } else if (h[2] != walk.byte2 || h[3] >> 6 != walk.byte3High) {
            return walk.whole = false, walk;
        }
        // The 13-bit length spans three bytes and includes the 7 header bytes. For 0x80, 0x2F,
        // 0x5F it is 0 + 376 + 2 = 378, a packet of 371 bytes plus its header.
        const int length = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
        // A frame must carry some payload, and a length of 0 would keep the loop at the same place
        // forever.
        if (length <= 7) return walk.whole = false, walk;
        at += length;
        ++walk.frames;
    }
    // A last frame that claims more bytes than are left carries the position past the end, so only
    // an exact landing counts as whole.
    walk.whole = at == bytes.size();
    return walk;
}

// The name is fixed, so each save into the same folder replaces the one before; finish reading a
// file before saving the next. The file is closed on return, so the tools see all the bytes.
QString save(const QTemporaryDir& folder, const QByteArray& bytes) {
    const QString path = folder.filePath(QStringLiteral("out.aac"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Covers the half-open range from..to, which must not be empty and must lie inside samples.
double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

} // namespace

TEST(AACEncoder, TheHeaderCarriesTheLengthTheRateAndTheChannels) {
    // 371 + 7 = 378 is split over bytes 3 to 5, and the low five bits of 0x5F are all ones,
    // outside the length.
    EXPECT_EQ(AACEncoder::adtsHeader(371, 48000, 2), (std::array<uint8_t, 7>{0xFF, 0xF1, 0x4C, 0x80, 0x2F, 0x5F, 0xFC}));
    EXPECT_EQ(AACEncoder::adtsHeader(371, 44100, 2)[2], 0x50);
    // One channel: channel configuration 1, the top bits of byte 3 are 01.
    EXPECT_EQ(AACEncoder::adtsHeader(371, 48000, 1)[3] >> 6, 1);
    // The longest packet fills the 13-bit length: 8191.
    const auto longest = AACEncoder::adtsHeader(AACEncoder::maximumPacketBytes, 48000, 2);
    EXPECT_EQ(((longest[3] & 3) << 11) | (longest[4] << 3) | (longest[5] >> 5), 8191);
}

TEST(AACEncoder, ChoosesTheOutputRateFromTheInputRate) {
    for (const auto& [input, output, byte2] : {std::tuple{44100.0, 44100.0, 0x50}, std::tuple{48000.0, 48000.0, 0x4C},
                                               std::tuple{32000.0, 48000.0, 0x4C}, std::tuple{96000.0, 48000.0, 0x4C}}) {
        auto encoder = AACEncoder::create(input, 128, 2);
        ASSERT_TRUE(encoder) << input;
        EXPECT_EQ(encoder->outputSampleRate(), output);
        const Walk walk = walkADTS(encodeTone(*encoder, 0.5, 2400).bytes);
        EXPECT_TRUE(walk.whole) << input;
        EXPECT_GT(walk.frames, 0);
        EXPECT_EQ(walk.byte2, byte2) << input;
    }
    // Creation yields nothing for a zero bit rate, a zero input rate or three channels.
    EXPECT_FALSE(AACEncoder::create(48000, 0, 2));
    EXPECT_FALSE(AACEncoder::create(0, 128, 2));
    EXPECT_FALSE(AACEncoder::create(48000, 128, 3));
}

TEST(AACEncoder, NothingInIsNothingOut) {
    auto encoder = AACEncoder::create(48000, 128, 2);
    ASSERT_TRUE(encoder);
    float sample = 0;
    EXPECT_TRUE(encoder->encode(&sample, &sample, 0).isEmpty());
    EXPECT_TRUE(encoder->encode(&sample, &sample, -3).isEmpty());
    // The first frames stay inside until whole packets come out.
    std::vector<float> silence(100, 0.0f);
    EXPECT_TRUE(encoder->encode(silence.data(), silence.data(), 100).isEmpty());
}

TEST(AACEncoder, ManySmallCallsJoinedAreAStreamFFmpegDecodesWhole) {
    QTemporaryDir folder;
    // Blocks of 37 and 1000 frames never line up with the 1024-frame packets, and 32000 Hz also
    // goes through the change to 48000 Hz.
    for (const auto& [rate, block] : {std::pair{48000.0, 37}, std::pair{44100.0, 2400}, std::pair{32000.0, 1000}}) {
        auto encoder = AACEncoder::create(rate, 128, 2);
        ASSERT_TRUE(encoder);
        const Stream stream = encodeTone(*encoder, 2.0, block);
        ASSERT_TRUE(walkADTS(stream.bytes).whole) << rate;
        const QString path = save(folder, stream.bytes);

        const ProbedStream probed = probeAudio(path);
        EXPECT_EQ(probed.codec, "aac");
        EXPECT_EQ(probed.profile, "LC");
        EXPECT_EQ(probed.sampleRate, int(encoder->outputSampleRate()));
        EXPECT_EQ(probed.channels, 2);

        const Decoded decoded = decodeAudio(path);
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
        // Every frame fed comes out (after the encoder's 1024 frames of priming) and
        // no more than one packet of padding follows.
        const double out = encoder->outputSampleRate();
        // At 32000 Hz, 64000 frames fed become 96000 at 48000 Hz, plus 1024 of priming: 97024.
        const auto expected = double(stream.fed) * out / rate + 1024;
        EXPECT_GE(double(decoded.frames()), expected - 1) << rate;
        EXPECT_LT(double(decoded.frames()), expected + 1024 + 64) << rate;
        // The tone, at its level, on both channels: 0.3 peak is 0.212 RMS.
        EXPECT_NEAR(rms(decoded.left, 4800, decoded.frames() / 2), 0.212, 0.01) << rate;
        // The window starts at frame 4800, well past the priming, and stops halfway, far from the
        // padded end.
        EXPECT_NEAR(rms(decoded.right, 4800, decoded.frames() / 2), 0.212, 0.01) << rate;
    }
}

TEST(AACEncoder, OneChannelNeverReadsTheRight) {
    auto encoder = AACEncoder::create(48000, 64, 1);
    ASSERT_TRUE(encoder);
    std::vector<float> left(48000);
    for (size_t i = 0; i < left.size(); ++i) left[i] = tone(440, int64_t(i), 48000);
    // The null right pointer makes a read of that channel crash the test; the whole second also
    // goes in as one call.
    QByteArray bytes = encoder->encode(left.data(), nullptr, int64_t(left.size()));
    bytes += encoder->finish();
    const Walk walk = walkADTS(bytes);
    EXPECT_TRUE(walk.whole);
    EXPECT_EQ(walk.byte3High, 1);
    QTemporaryDir folder;
    // The channel count comes from the probe because decodeAudio asks for two channels whatever
    // the stream holds.
    EXPECT_EQ(probeAudio(save(folder, bytes)).channels, 1);
}

TEST(AACEncoder, SamplesThatAreNotFiniteAreCodedAsSilence) {
    auto encoder = AACEncoder::create(48000, 128, 2);
    ASSERT_TRUE(encoder);
    QByteArray bytes;
    std::vector<float> l(4800), r(4800);
    for (int block = 0; block < 30; ++block) {
        const bool broken = block >= 10 && block < 20; // 1 s of a plug-in gone wrong
        for (size_t i = 0; i < l.size(); ++i) {
            // The count runs on through the broken second, which covers input frames 48000 to
            // 95999.
            const int64_t frame = block * 4800 + int64_t(i);
            // Left alternates infinity and NaN while right holds negative infinity, so all three
            // kinds are fed.
            l[i] = broken ? (i % 2 ? NAN : INFINITY) : tone(440, frame, 48000);
            r[i] = broken ? -INFINITY : tone(660, frame, 48000);
        }
        bytes += encoder->encode(l.data(), r.data(), int64_t(l.size()));
    }
    bytes += encoder->finish();
    QTemporaryDir folder;
    const Decoded decoded = decodeAudio(save(folder, bytes));
    EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
    // The windows below reach up to frame 141024, so a shorter result must stop the test before
    // they index past the end.
    ASSERT_GE(decoded.frames(), size_t(144000));
    // Priming shifts everything by 1024 frames; stay clear of the edges.
    EXPECT_NEAR(rms(decoded.left, 1024 + 10000, 1024 + 44000), 0.212, 0.01);
    // The window keeps 4000 frames inside the silent second at either end, where the codec's
    // overlap could let the tone through.
    EXPECT_LT(rms(decoded.left, 1024 + 52000, 1024 + 92000), 1e-3);
    EXPECT_LT(rms(decoded.right, 1024 + 52000, 1024 + 92000), 1e-3);
    // The tone is back at full level, so the bad samples left nothing behind in the encoder.
    EXPECT_NEAR(rms(decoded.left, 1024 + 100000, 1024 + 140000), 0.212, 0.01);
}

TEST(AACEncoder, FinishingHandsOutEverythingHeldAndTakesNothingAfter) {
    auto encoder = AACEncoder::create(48000, 128, 2);
    ASSERT_TRUE(encoder);
    const Stream kept = encodeTone(*encoder, 1.0, 2400, false);
    const QByteArray rest = encoder->finish();
    EXPECT_FALSE(rest.isEmpty());
    float sample = 0.1f;
    // After finish, both encode and a second finish return empty.
    EXPECT_TRUE(encoder->encode(&sample, &sample, 1).isEmpty());
    EXPECT_TRUE(encoder->finish().isEmpty());
    QTemporaryDir folder;
    // Without the rest, the frames the encoder still held would be missing.
    const auto held = decodeAudio(save(folder, kept.bytes)).frames();
    const auto whole = decodeAudio(save(folder, kept.bytes + rest)).frames();
    // The limit is 48024, so more than 1000 of the 49024 expected frames must have come from
    // finish.
    EXPECT_LT(double(held), 48000.0 + 1024 - 1000);
    EXPECT_GE(double(whole), 48000.0 + 1024);
}
