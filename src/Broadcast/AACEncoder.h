#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>

namespace vorn {

// Blocks of 32-bit float PCM in, AAC-LC out, every packet a self-contained ADTS frame:
// the byte stream the streaming server gets as its source body and the hourly
// recordings hold as they are. FFmpeg's own AAC-LC encoder does the coding; input at
// a rate other than 44100 or 48000 Hz is resampled to 48000 first. One owner on one
// thread; keeps what does not yet fill a packet for the next call.
class AACEncoder {
public:
    // None when FFmpeg cannot make the encoder for these values (bit rate in kbit/s).
    static std::unique_ptr<AACEncoder> create(double inputSampleRate, int bitrate, int channels);
    ~AACEncoder();
    AACEncoder(const AACEncoder&) = delete;
    AACEncoder& operator=(const AACEncoder&) = delete;

    double inputSampleRate() const;
    double outputSampleRate() const; // 44100 for 44100 in, 48000 for everything else
    int channelCount() const;

    // Zero or more whole ADTS frames; early calls may give none while the encoder
    // fills its first packets. `right` is not read with one channel. Samples that are
    // not finite (a broken plug-in) are coded as silence.
    QByteArray encode(const float* left, const float* right, int64_t count);
    // Everything the encoder still holds, as the last frames of this stream; the
    // encoder takes nothing after it. For a file that is being closed.
    QByteArray finish();

    // The 7 bytes before a packet of `packetBytes` bytes: MPEG-4, AAC LC, no CRC, the
    // rate's frequency index, the channel configuration, a variable-rate fullness.
    static std::array<uint8_t, 7> adtsHeader(int packetBytes, double outputSampleRate, int channels);
    // The longest packet an ADTS frame can carry: its length field has 13 bits.
    static constexpr int maximumPacketBytes = (1 << 13) - 1 - 7;

private:
    struct Codec;
    explicit AACEncoder(std::unique_ptr<Codec> codec);
    void appendPackets(QByteArray& out);

    std::unique_ptr<Codec> codec;
};

} // namespace vorn
