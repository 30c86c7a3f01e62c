#include "Audio/Streams/StreamDecoder.h"

#include "Core/AppLanguage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>

namespace vorn {

namespace {

constexpr int ioBufferBytes = 16 * 1024;

// The ring is drained by the deck's render thread, which cannot signal anyone; a
// full ring is polled at a fraction of its length.
constexpr auto ringPoll = std::chrono::milliseconds(5);

} // namespace

StreamDecoder::StreamDecoder(Container kind, std::shared_ptr<StreamRing> target, Callbacks handlers)
    : container(kind), ring(std::move(target)), callbacks(std::move(handlers)), pipe(size_t(pipeBytes)) {
    worker = std::thread([this] { run(); });
}

StreamDecoder::~StreamDecoder() {
    close();
    if (worker.joinable()) worker.join();
    swr_free(&resampler);
}

int64_t StreamDecoder::room() const {
    if (discarding.load(std::memory_order_relaxed)) return pipeBytes;
    std::lock_guard guard(mutex);
    // The bytes held back while looking for a tag go into the pipe with later ones.
    return ended ? 0 : std::max<int64_t>(0, pipeBytes - pipeCount - int64_t(sizeof lead));
}

void StreamDecoder::push(const char* data, int64_t size) {
    if (size < 1 || discarding.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard guard(mutex);
        if (ended) return;
        if (!leadDone && skipLeadingTag(data, size) > 0) enqueue(lead, leadCount);
        enqueue(data, size);
    }
    wake.notify_one();
}

void StreamDecoder::enqueue(const char* data, int64_t size) {
    const int64_t n = std::min(size, pipeBytes - pipeCount);
    if (n < 1) return;
    const int64_t tail = (pipeHead + pipeCount) % pipeBytes;
    const int64_t first = std::min(n, pipeBytes - tail);
    std::memcpy(pipe.data() + tail, data, size_t(first));
    std::memcpy(pipe.data(), data + first, size_t(n - first));
    pipeCount += n;
}

// Consumes the tag's bytes from the front of `data`. Answers how many held-back head
// bytes turned out not to be a tag and must be passed on (leadCount of them).
int64_t StreamDecoder::skipLeadingTag(const char*& data, int64_t& size) {
    while (size > 0 && !leadDone) {
        if (tagLeft > 0) {
            const int64_t n = std::min(size, tagLeft);
            data += n;
            size -= n;
            tagLeft -= n;
            leadDone = tagLeft == 0;
            continue;
        }
        lead[leadCount++] = *data++;
        --size;
        const auto byte = [this](int i) { return uint8_t(lead[i]); };
        if (leadCount <= 3 && lead[leadCount - 1] != "ID3"[leadCount - 1]) {
            leadDone = true;
            return leadCount;
        }
        if (leadCount < 10) continue;
        // "ID3", version and revision (never 0xFF), flags, four size bytes of 7 bits.
        const bool valid = byte(3) != 0xff && byte(4) != 0xff && byte(6) < 0x80 && byte(7) < 0x80 &&
                           byte(8) < 0x80 && byte(9) < 0x80;
        if (!valid) {
            leadDone = true;
            return leadCount;
        }
        tagLeft = (int64_t(byte(6)) << 21 | int64_t(byte(7)) << 14 | int64_t(byte(8)) << 7 | byte(9)) +
                  ((byte(5) & 0x10) ? 10 : 0); // a footer follows the tag
        leadDone = tagLeft == 0;
    }
    return 0;
}

void StreamDecoder::endOfStream() {
    {
        std::lock_guard guard(mutex);
        ended = true;
    }
    wake.notify_one();
}

void StreamDecoder::close() {
    {
        std::lock_guard guard(mutex);
        closed = true;
    }
    wake.notify_one();
}

int StreamDecoder::readThunk(void* opaque, uint8_t* into, int size) {
    return static_cast<StreamDecoder*>(opaque)->readPacket(into, size);
}

// FFmpeg's read callback, on the decoder thread: waits for bytes, the end or a close.
int StreamDecoder::readPacket(uint8_t* into, int size) {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return closed.load() || ended || pipeCount > 0; });
    if (closed.load() || pipeCount == 0) return AVERROR_EOF;
    const int64_t n = std::min<int64_t>(size, pipeCount);
    const int64_t first = std::min(n, pipeBytes - pipeHead);
    std::memcpy(into, pipe.data() + pipeHead, size_t(first));
    std::memcpy(into + first, pipe.data(), size_t(n - first));
    pipeHead = (pipeHead + n) % pipeBytes;
    pipeCount -= n;
    return int(n);
}

void StreamDecoder::failOnce(const QString& text) {
    // From here on the bytes are received and dropped, as the source's contract says.
    if (discarding.exchange(true)) return;
    bool streamOver = false;
    {
        std::lock_guard guard(mutex);
        pipeCount = 0;
        streamOver = ended;
    }
    // Once the server has closed, the source has said so; running out of bytes is
    // no second failure.
    if (!closed.load() && !streamOver && callbacks.fail) callbacks.fail(text);
}

void StreamDecoder::run() {
    pthread_setname_np(pthread_self(), "Vorn stream dec");

    auto* buffer = static_cast<uint8_t*>(av_malloc(ioBufferBytes));
    AVIOContext* io =
        avio_alloc_context(buffer, ioBufferBytes, 0, this, &StreamDecoder::readThunk, nullptr, nullptr);
    AVFormatContext* format = avformat_alloc_context();
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto cleanUp = [&] {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    };
    if (!io || !format || !packet || !frame) {
        failOnce(L("Stream-formaat wordt niet ondersteund"));
        cleanUp();
        return;
    }
    io->seekable = 0;
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;

    // The container comes from the server's MIME type, never from probing: only
    // these two demuxers ever see the peer's bytes.
    const AVInputFormat* input = av_find_input_format(container == Container::aac ? "aac" : "mp3");
    const int opened = avformat_open_input(&format, nullptr, input, nullptr);
    if (opened < 0) {
        format = nullptr; // freed by the failed open
        failOnce(L("Stream-formaat niet te openen (%1)").arg(opened));
        cleanUp();
        return;
    }

    const AVStream* stream = format->nb_streams > 0 ? format->streams[0] : nullptr;
    const AVCodec* decoder = stream && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO
                                 ? avcodec_find_decoder(stream->codecpar->codec_id)
                                 : nullptr;
    codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
        avcodec_open2(codec, decoder, nullptr) < 0) {
        failOnce(L("Stream-formaat wordt niet ondersteund"));
        cleanUp();
        return;
    }

    auto drainFrames = [&] {
        while (!discarding.load() && !closed.load() && avcodec_receive_frame(codec, frame) == 0) {
            deliver(frame);
            av_frame_unref(frame);
        }
    };
    while (!closed.load() && !discarding.load()) {
        if (av_read_frame(format, packet) < 0) break; // the end, or closed
        if (packet->stream_index == stream->index) {
            // A packet the decoder refuses is dropped; the next one may decode again.
            const int sent = avcodec_send_packet(codec, packet);
            if (sent >= 0 || sent == AVERROR(EAGAIN)) drainFrames();
        }
        av_packet_unref(packet);
    }
    if (!closed.load() && !discarding.load()) {
        avcodec_send_packet(codec, nullptr);
        drainFrames();
    }
    cleanUp();
}

bool StreamDecoder::configureResampler(const AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (resampler && resamplerRate == frame->sample_rate && resamplerFormat == frame->format &&
        resamplerChannels == channels)
        return true;
    swr_free(&resampler);
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, channels);
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) return false;
    AVChannelLayout out{};
    av_channel_layout_default(&out, int(output.channels));
    const int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_FLT, int(output.sampleRate), &in,
                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    resamplerRate = frame->sample_rate;
    resamplerFormat = frame->format;
    resamplerChannels = channels;
    return true;
}

void StreamDecoder::deliver(const AVFrame* frame) {
    const int channels = frame->ch_layout.nb_channels;
    if (channels < 1 || frame->sample_rate <= 0 || frame->nb_samples < 1) return;
    if (output.sampleRate <= 0) {
        // The stream's first format is the one it keeps: a later change (a server
        // that falls back to another source) is converted to it.
        output = {double(frame->sample_rate), channels == 1 ? 1u : 2u};
        ring->setFormat(output);
        if (callbacks.formatKnown) callbacks.formatKnown(output);
    }
    if (!configureResampler(frame)) {
        failOnce(L("Stream-formaat wordt niet ondersteund"));
        return;
    }
    const int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room < 1) return;
    scratch.resize(size_t(room) * output.channels);
    auto* out = reinterpret_cast<uint8_t*>(scratch.data());
    const int made = swr_convert(resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    if (made < 1) return;

    const float* from = scratch.data();
    int64_t left = made;
    while (left > 0 && !closed.load()) {
        const int64_t written = ring->write(from, left);
        from += written * output.channels;
        left -= written;
        if (left > 0) std::this_thread::sleep_for(ringPoll);
    }
}

} // namespace vorn
