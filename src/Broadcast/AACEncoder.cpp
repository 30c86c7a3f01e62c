/*
 * Encodes blocks of float samples to AAC LC with FFmpeg and returns the packets with an ADTS
 * header in front of each. encode makes the samples finite, resamples them where needed and queues
 * them in a FIFO, from which appendPackets feeds the encoder whole frames. finish empties the
 * resampler, sends the remainder as a short frame and drains the encoder; after that both methods
 * return nothing.
 */
#include "Broadcast/AACEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vorn {

struct AACEncoder::Codec {
    AVCodecContext* context = nullptr;
    SwrContext* resampler = nullptr; // only for rates other than 44100 and 48000
    AVAudioFifo* fifo = nullptr;     // whole 1024-frame frames go to the encoder
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    double inputRate = 0;
    double outputRate = 0;
    int channels = 0;
    // Counts samples at the output rate, matching the encoder's time base of one sample.
    int64_t nextPTS = 0;
    bool finished = false;
    std::vector<float> planes[2];    // the block, made finite
    std::vector<float> resampled[2]; // and at the output rate

    // FFmpeg's free functions accept pointers that are still null, so create can return at any
    // failed step and what was made by then is released here.
    ~Codec() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&resampler);
        avcodec_free_context(&context);
    }
};

std::unique_ptr<AACEncoder> AACEncoder::create(double inputSampleRate, int bitrate, int channels) {
    // The range test is negated so that a NaN rate is refused as well.
    if (!(inputSampleRate >= 1 && inputSampleRate <= 1e6) || channels < 1 || channels > 2 || bitrate <= 0)
        return nullptr;
    auto codec = std::make_unique<Codec>();
    codec->inputRate = inputSampleRate;
    // 44100 is kept and every other rate becomes 48000, so input at 32000 is resampled while input
    // at 48000 is not.
    codec->outputRate = inputSampleRate == 44100 ? 44100 : 48000;
    codec->channels = channels;

    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!aac || !(codec->context = avcodec_alloc_context3(aac))) return nullptr;
    AVCodecContext* c = codec->context;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = int(codec->outputRate);
    av_channel_layout_default(&c->ch_layout, channels);
    // The bitrate comes in kilobits per second: 128 becomes 128000. Widening it first keeps the
    // product from overflowing an int.
    c->bit_rate = int64_t(bitrate) * 1000;
    c->profile = FF_PROFILE_AAC_LOW;
    c->time_base = AVRational{1, c->sample_rate};
    // The encoder sets frame_size when it opens, so the FIFO and the frame can only be sized after
    // this.
    if (avcodec_open2(c, aac, nullptr) < 0 || c->frame_size <= 0) return nullptr;

    if (inputSampleRate != codec->outputRate) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        const int made = swr_alloc_set_opts2(&codec->resampler, &layout, AV_SAMPLE_FMT_FLTP, c->sample_rate,
                                             &layout, AV_SAMPLE_FMT_FLTP, int(std::lround(inputSampleRate)), 0,
                                             nullptr);
        // Released before the result is checked, so the failing path frees it too.
        av_channel_layout_uninit(&layout);
        if (made < 0 || swr_init(codec->resampler) < 0) return nullptr;
    }
    // Four frames is only the starting size; av_audio_fifo_write enlarges the FIFO when a block
    // needs more.
    codec->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, channels, c->frame_size * 4);
    codec->frame = av_frame_alloc();
    codec->packet = av_packet_alloc();
    if (!codec->fifo || !codec->frame || !codec->packet) return nullptr;
    codec->frame->format = AV_SAMPLE_FMT_FLTP;
    codec->frame->sample_rate = c->sample_rate;
    codec->frame->nb_samples = c->frame_size;
    // av_frame_get_buffer sizes the samples from the format, frame count and layout, so these have
    // to be set first.
    if (av_channel_layout_copy(&codec->frame->ch_layout, &c->ch_layout) < 0 ||
        av_frame_get_buffer(codec->frame, 0) < 0)
        return nullptr;
    return std::unique_ptr<AACEncoder>(new AACEncoder(std::move(codec)));
}

AACEncoder::AACEncoder(std::unique_ptr<Codec> c) : codec(std::move(c)) {}

AACEncoder::~AACEncoder() = default;

double AACEncoder::inputSampleRate() const { return codec->inputRate; }
double AACEncoder::outputSampleRate() const { return codec->outputRate; }
int AACEncoder::channelCount() const { return codec->channels; }

namespace {

// FFmpeg's AAC encoder refuses a frame with a non-finite sample (and every frame
// whose window reaches it), so such samples go in as silence.
void copyFinite(const float* from, std::vector<float>& to, int64_t count) {
    to.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) to[size_t(i)] = std::isfinite(from[i]) ? from[i] : 0.0f;
}

} // namespace

// The result is often empty, because samples wait until a frame is full: with 1024-frame frames
// and blocks of 480, the third block brings 1440, of which 1024 go to the encoder and 416 stay.
// With one channel, right is not read.
QByteArray AACEncoder::encode(const float* left, const float* right, int64_t count) {
    QByteArray out;
    // FFmpeg takes its counts as int, so a larger block is refused before the conversion.
    if (count <= 0 || codec->finished || count > std::numeric_limits<int>::max()) return out;
    copyFinite(left, codec->planes[0], count);
    if (codec->channels > 1) copyFinite(right, codec->planes[1], count);
    void* planes[2] = {codec->planes[0].data(), codec->planes[1].data()};
    int frames = int(count);
    if (codec->resampler) {
        // An upper bound that includes what the resampler still holds; swr_convert then answers
        // how many frames it really wrote.
        const int room = swr_get_out_samples(codec->resampler, frames);
        if (room < 0) return out;
        for (int ch = 0; ch < codec->channels; ++ch) codec->resampled[ch].resize(size_t(std::max(room, 1)));
        uint8_t* outPlanes[2] = {reinterpret_cast<uint8_t*>(codec->resampled[0].data()),
                                 reinterpret_cast<uint8_t*>(codec->resampled[1].data())};
        const uint8_t* inPlanes[2] = {static_cast<const uint8_t*>(planes[0]),
                                      static_cast<const uint8_t*>(planes[1])};
        frames = swr_convert(codec->resampler, outPlanes, room, inPlanes, frames);
        if (frames < 0) return out;
        planes[0] = codec->resampled[0].data();
        planes[1] = codec->resampled[1].data();
    }
    if (frames > 0 && av_audio_fifo_write(codec->fifo, planes, frames) < frames) return out;
    appendPackets(out);
    return out;
}

// The resampler has to be emptied before finished is set and appendPackets runs, or its last
// samples would miss the final frame.
QByteArray AACEncoder::finish() {
    QByteArray out;
    if (codec->finished) return out;
    if (codec->resampler) {
        // What the resampler holds back for its filter comes out with no more input.
        const int room = swr_get_out_samples(codec->resampler, 0);
        if (room > 0) {
            for (int ch = 0; ch < codec->channels; ++ch) codec->resampled[ch].resize(size_t(room));
            uint8_t* outPlanes[2] = {reinterpret_cast<uint8_t*>(codec->resampled[0].data()),
                                     reinterpret_cast<uint8_t*>(codec->resampled[1].data())};
            const int frames = swr_convert(codec->resampler, outPlanes, room, nullptr, 0);
            void* planes[2] = {codec->resampled[0].data(), codec->resampled[1].data()};
            if (frames > 0) av_audio_fifo_write(codec->fifo, planes, frames);
        }
    }
    codec->finished = true; // the rest goes in as one short last frame, then the encoder is drained
    appendPackets(out);
    return out;
}

void AACEncoder::appendPackets(QByteArray& out) {
    AVCodecContext* c = codec->context;
    AVFrame* frame = codec->frame;
    auto drain = [&] {
        while (avcodec_receive_packet(c, codec->packet) == 0) {
            const int size = codec->packet->size;
            // The ADTS length field has 13 bits and so ends at 8191 bytes, header included. A
            // packet above the limit is dropped whole.
            if (size > 0 && size <= maximumPacketBytes) {
                const auto header = adtsHeader(size, codec->outputRate, codec->channels);
                out.append(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
                out.append(reinterpret_cast<const char*>(codec->packet->data), size);
            }
            av_packet_unref(codec->packet);
        }
    };
    for (;;) {
        const int held = av_audio_fifo_size(codec->fifo);
        // With 1500 frames held and a frame size of 1024, encoding takes 1024 and leaves 476 for
        // later; once finished, the next pass takes those 476 too.
        const int take = codec->finished ? std::min(held, c->frame_size) : (held >= c->frame_size ? c->frame_size : 0);
        if (take <= 0) break;
        // The encoder may still hold a reference to the last frame's samples.
        if (av_frame_make_writable(frame) < 0) break;
        frame->nb_samples = take;
        if (av_audio_fifo_read(codec->fifo, reinterpret_cast<void**>(frame->data), take) < take) break;
        frame->pts = codec->nextPTS;
        codec->nextPTS += take;
        const int sent = avcodec_send_frame(c, frame);
        // Packets are collected after each frame, even a refused one, because an encoder with
        // output waiting may not accept more input.
        drain();
        if (sent < 0) break; // that frame is lost; the encoder goes on with the next
    }
    if (codec->finished) {
        // A null frame tells the encoder that no more input comes, so it gives out the packets it
        // has held back.
        avcodec_send_frame(c, nullptr);
        drain();
    }
}

// The length counts the 7 header bytes and is spread over three of them. A 371-byte stereo packet
// at 48000 has length 378, which gives FF F1 4C 80 2F 5F FC: 378 >> 3 is 2F, and the low three
// bits, 2, go to the top of 5F. The frequency index is 4 for 44100 and 3 for 48000.
std::array<uint8_t, 7> AACEncoder::adtsHeader(int packetBytes, double outputSampleRate, int channels) {
    const int length = packetBytes + 7;
    const int frequencyIndex = outputSampleRate == 44100 ? 4 : 3;
    const int configuration = channels & 7;
    return {
        0xFF,
        0xF1, // sync, MPEG-4, layer 0, no CRC
        uint8_t((1 << 6) | (frequencyIndex << 2) | ((configuration >> 2) & 1)), // profile 1 is AAC LC
        uint8_t(((configuration & 3) << 6) | ((length >> 11) & 3)),
        uint8_t((length >> 3) & 0xFF),
        uint8_t(((length & 7) << 5) | 0x1F),
        0xFC, // buffer fullness 0x7FF: variable rate; one raw data block
    };
}

} // namespace vorn
