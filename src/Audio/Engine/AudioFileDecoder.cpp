#include "Audio/Engine/AudioFileDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vorn {

namespace {

constexpr int ioBufferSize = 64 * 1024;
// Decoding restarts at least this far before a seek target: enough for the MP3 bit
// reservoir and the overlap of every transform codec (AAC, Vorbis), plus twice the
// pre-roll a codec declares (Opus: 80 ms, after which its output is the same as
// an unbroken decode's only some time later).
constexpr int prerollPackets = 4;
constexpr int64_t prerollSamples = 4096;
// A forward seek this short decodes on instead of restarting.
constexpr int64_t decodeOnLimit = 16384;

// Our own reader over an opened descriptor, so FFmpeg never opens a path itself.
int readFile(void* opaque, uint8_t* buffer, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n > 0) return int(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Demuxers that would open further files (playlists, references) get nothing.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct SkipSamples {
    int64_t start = 0;
    int64_t end = 0;
};

SkipSamples takeSkipSamples(AVPacket* packet) {
    size_t size = 0;
    uint8_t* data = av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!data || size < 8) return {};
    SkipSamples skip{int64_t(AV_RL32(data)), int64_t(AV_RL32(data + 4))};
    // Trimming is ours (from the index): the decoder hands out every sample.
    std::memset(data, 0, 8);
    return skip;
}

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The sample-frame count of an AIFF or AIFF-C file's COMM chunk. FFmpeg reads
// it as a count of blocks for compressed codecs (GSM), so it is read here.
std::optional<int64_t> aiffFrameCount(int fd) {
    uint8_t header[12];
    if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header) || std::memcmp(header, "FORM", 4) != 0 ||
        (std::memcmp(header + 8, "AIFF", 4) != 0 && std::memcmp(header + 8, "AIFC", 4) != 0))
        return std::nullopt;
    off_t at = 12;
    for (int chunk = 0; chunk < 64; ++chunk) {
        uint8_t head[14];
        if (::pread(fd, head, sizeof head, at) != ssize_t(sizeof head)) return std::nullopt;
        const uint32_t size = bigEndian32(head + 4);
        if (std::memcmp(head, "COMM", 4) == 0) {
            if (size < 18) return std::nullopt;
            return int64_t(bigEndian32(head + 10));
        }
        at += 8 + off_t(size) + off_t(size & 1);
    }
    return std::nullopt;
}

} // namespace

struct AudioFileDecoder::Context {
    int fd = -1;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    const AVCodec* decoder = nullptr;
    SwrContext* converter = nullptr;
    // Only while open() walks the packets of a container whose time stamps are
    // coarser than a sample: the codec's own frame lengths.
    AVCodecParserContext* parser = nullptr;
    AVCodecContext* parserCodec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    int converterFormat = -1; // the sample format `converter` was made for
    int converterChannels = 0;
    int64_t lastRawEnd = 0; // raw sample just past the last packet sent to the decoder
    std::vector<float> converted[2];

    ~Context() {
        if (parser) av_parser_close(parser);
        avcodec_free_context(&parserCodec);
        swr_free(&converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
        if (fd >= 0) ::close(fd);
    }
};

AudioFileDecoder::AudioFileDecoder() : context(std::make_unique<Context>()) {}
AudioFileDecoder::~AudioFileDecoder() = default;

AudioFileDecoder::OpenResult AudioFileDecoder::open(const std::string& path, const char* demuxers) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {nullptr, errno == ENOENT ? "Bestand bestaat niet" : "Bestand niet te openen", errno};
    if (!S_ISREG(info.st_mode)) return {nullptr, "Geen gewoon bestand (map, apparaat of pipe)"};

    std::unique_ptr<AudioFileDecoder> decoder(new AudioFileDecoder);
    decoder->filePath = path;
    Context& c = *decoder->context;
    // Non-blocking, so a FIFO swapped in after the check cannot hang the open; the
    // second check on the descriptor closes that gap.
    c.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (c.fd < 0) return {nullptr, "Bestand niet te openen", errno};
    if (::fstat(c.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {nullptr, "Geen gewoon bestand (map, apparaat of pipe)"};
    ::fcntl(c.fd, F_SETFL, ::fcntl(c.fd, F_GETFL) & ~O_NONBLOCK);

    auto* buffer = static_cast<uint8_t*>(av_malloc(ioBufferSize));
    c.io = buffer ? avio_alloc_context(buffer, ioBufferSize, 0, &c.fd, readFile, nullptr, seekFile) : nullptr;
    c.format = avformat_alloc_context();
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (!c.io || !c.format || !c.packet || !c.frame) {
        if (!c.io) av_free(buffer);
        return {nullptr, "Onvoldoende geheugen om het bestand te openen"};
    }
    c.format->pb = c.io;
    c.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    c.format->io_open = refuseOpen;
    // Freed with the format context; FFmpeg refuses a probed format not on the list.
    if (demuxers) c.format->format_whitelist = av_strdup(demuxers);
    if (avformat_open_input(&c.format, path.c_str(), nullptr, nullptr) < 0) {
        // avformat_open_input frees the context on failure.
        return {nullptr, "Bestandsformaat niet herkend"};
    }
    if (avformat_find_stream_info(c.format, nullptr) < 0) return {nullptr, "Bestandsformaat niet herkend"};
    const AVCodec* codec = nullptr;
    c.stream = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (c.stream < 0 || !codec) {
        return {nullptr, c.stream == AVERROR_DECODER_NOT_FOUND ? "Audioformaat wordt niet ondersteund"
                                                               : "Geen audiospoor in het bestand"};
    }
    for (unsigned i = 0; i < c.format->nb_streams; ++i)
        if (int(i) != c.stream) c.format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = c.format->streams[c.stream];
    c.timeBase = stream->time_base;
    const int rate = stream->codecpar->sample_rate;
    const int channels = stream->codecpar->ch_layout.nb_channels;
    if (rate <= 0 || channels < 1) return {nullptr, "Audioformaat wordt niet ondersteund"};

    static constexpr const char* byteSeekable[] = {"mp3", "aac", "flac", "wav", "ogg", "ac3", "eac3"};
    for (const char* name : byteSeekable)
        if (std::strcmp(c.format->iformat->name, name) == 0 && !(c.format->iformat->flags & AVFMT_NO_BYTE_SEEK))
            decoder->byteSeeks = true;
    c.decoder = codec;
    if (!decoder->reopenCodec()) return {nullptr, "Audioformaat wordt niet ondersteund"};

    decoder->processingFormat = AudioFormat{double(rate), channels >= 2 ? 2u : 1u};
    decoder->preroll = prerollSamples + 2 * int64_t(std::max(0, stream->codecpar->seek_preroll));
    if (std::string failure = decoder->scan(); !failure.empty()) return {nullptr, failure};
    if (decoder->frameCount <= 0) return {nullptr, "Bestand bevat geen audio"};
    if (!decoder->restartAt(0)) return {nullptr, "Bestand niet te lezen"};
    return {std::move(decoder), {}};
}

bool AudioFileDecoder::reopenCodec() {
    Context& c = *context;
    avcodec_free_context(&c.codec);
    c.codec = avcodec_alloc_context3(c.decoder);
    if (!c.codec || avcodec_parameters_to_context(c.codec, c.format->streams[c.stream]->codecpar) < 0) return false;
    // Packets carry our own sample numbers (raw samples, priming included).
    c.codec->pkt_timebase = AVRational{1, c.codec->sample_rate};
    c.codec->thread_count = 1;
    return avcodec_open2(c.codec, c.decoder, nullptr) >= 0;
}

// One pass over the packets: where each starts in raw samples and the priming
// and padding the container declares; then the first packet and the last few are
// decoded for where frame 0 and the end lie.
std::string AudioFileDecoder::scan() {
    Context& c = *context;
    const AVCodecParameters* parameters = c.format->streams[c.stream]->codecpar;
    const int rate = parameters->sample_rate;
    const AVRational samples{1, rate};
    // Time stamps count samples where a sample is a whole number of ticks (Ogg,
    // MP4, FLAC, CAF, MP3's fine time base); Matroska's milliseconds and the
    // 90 kHz clock of raw AC-3 round each packet, and there the codec's own frame
    // lengths are summed.
    const bool exactStamps = c.timeBase.num > 0 && c.timeBase.den % (int64_t(c.timeBase.num) * rate) == 0;
    // The codec's parser says how many samples each packet decodes to, whatever
    // the container's stamps claim.
    c.parser = av_parser_init(parameters->codec_id);
    c.parserCodec = c.parser ? avcodec_alloc_context3(nullptr) : nullptr;
    if (c.parserCodec && avcodec_parameters_to_context(c.parserCodec, parameters) >= 0)
        c.parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    else if (c.parser) {
        av_parser_close(c.parser);
        c.parser = nullptr;
    }
    int64_t raw = 0; // just past the last packet, as far as known
    int64_t padding = 0;
    int64_t paddedPacket = 0; // raw start of the packet that declared padding
    int64_t lastPosition = -1;
    std::optional<int64_t> countedEnd; // where the previous packet's samples end, by the codec's count
    int64_t previousCounted = 0;
    packets.reserve(1024);
    for (;;) {
        const int result = av_read_frame(c.format, c.packet);
        if (result == AVERROR_EOF) break;
        if (result < 0) {
            if (result == AVERROR(EAGAIN)) continue;
            break; // a damaged tail: what was read so far counts
        }
        if (c.packet->stream_index != c.stream) {
            av_packet_unref(c.packet);
            continue;
        }
        // The samples the packet decodes to, by the codec (its parser, else its fixed
        // frame size or the packet's bytes).
        int64_t counted = -1;
        if (c.parser) {
            uint8_t* out = nullptr;
            int outSize = 0;
            c.parser->duration = -1;
            av_parser_parse2(c.parser, c.parserCodec, &out, &outSize, c.packet->data, c.packet->size,
                             AV_NOPTS_VALUE, AV_NOPTS_VALUE, -1);
            if (c.parser->duration > 0) counted = c.parser->duration;
        }
        if (counted <= 0) {
            const int64_t bySize =
                av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(parameters), c.packet->size);
            if (bySize > 0) counted = bySize;
        }
        int64_t duration = exactStamps ? -1 : counted;
        if (duration <= 0 && c.packet->duration > 0)
            duration = av_rescale_q(c.packet->duration, c.timeBase, samples);
        if (duration <= 0) duration = counted;

        int64_t start = raw;
        bool stamped = false;
        if (exactStamps && c.packet->pts != AV_NOPTS_VALUE) {
            const int64_t at = av_rescale_q(c.packet->pts, c.timeBase, samples);
            if (packets.empty() || at >= packets.back().rawStart) {
                start = at;
                stamped = true;
            }
            // Decoded samples follow each other: a stamp that disagrees with the
            // running count by less than two of the codec's frames is the stamp's
            // error, not a gap or an overlap (a real gap, as in a cut file, is larger).
            if (countedEnd && previousCounted > 0 && std::llabs(at - *countedEnd) < 2 * previousCounted) {
                start = *countedEnd;
                stamped = true;
            }
        }
        // A packet with neither a time stamp nor a length cannot be placed.
        if (!stamped && duration < 0) {
            av_packet_unref(c.packet);
            return "Bestandsformaat niet herkend";
        }
        const SkipSamples skip = takeSkipSamples(c.packet);
        priming += skip.start;
        if (skip.end > 0) {
            padding += skip.end;
            paddedPacket = start;
        }
        if (c.packet->pos >= 0 && c.packet->pos <= lastPosition) positionsAscending = false;
        if (c.packet->pos >= 0) lastPosition = c.packet->pos;
        packets.push_back({c.packet->pos, c.packet->pts, start, c.packet->size});
        raw = std::max(raw, start + std::max<int64_t>(counted > 0 && stamped ? counted : duration, 0));
        countedEnd = counted > 0 ? std::optional<int64_t>(start + counted) : std::nullopt;
        previousCounted = counted;
        av_packet_unref(c.packet);
    }
    if (c.parser) {
        av_parser_close(c.parser);
        c.parser = nullptr;
        avcodec_free_context(&c.parserCodec);
    }
    if (packets.empty()) return "Bestand bevat geen audio";
    // Sentinel: the raw end.
    packets.push_back({-1, AV_NOPTS_VALUE, raw, 0});
    packets.shrink_to_fit();

    // Frame 0 lies the priming after the stream's first packet, and never before
    // the decoder's first sample (Vorbis gives nothing for its first packet; an MP4
    // priming frame is dropped whole).
    const std::optional<Span> head = decodedSpan(0, true);
    if (!head) return "Bestand bevat geen audio";
    priming = std::max(packets.front().rawStart + priming, head->first);
    // The end is where the last frame that decodes whole ends, less the padding.
    const size_t last = packets.size() - 2;
    std::optional<Span> tail;
    for (size_t back = prerollPackets + 1;; back *= 4) {
        size_t from = last > back ? last - back : 0;
        while (from > 0 && packets[from].rawStart > packets[last].rawStart - preroll) --from;
        tail = decodedSpan(from, false);
        if (tail || from == 0) break;
    }
    if (!tail) return "Bestand bevat geen audio";
    int64_t end = tail->end;
    if (padding > 0 && end > paddedPacket) end = std::max(paddedPacket, end - padding);
    frameCount = std::max<int64_t>(0, end - priming);
    // A count the container states exactly ends the file within its last packet.
    if (const std::optional<int64_t> stated = statedFrames();
        stated && *stated > 0 && *stated < frameCount && *stated >= packets[last].rawStart - priming)
        frameCount = *stated;
    return {};
}

// The frame count the container states, where it states one exactly.
std::optional<int64_t> AudioFileDecoder::statedFrames() const {
    const Context& c = *context;
    if (std::strcmp(c.format->iformat->name, "aiff") == 0) return aiffFrameCount(c.fd);
    const AVStream* stream = c.format->streams[c.stream];
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 ||
        c.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::nullopt;
    const AVRational samples{1, stream->codecpar->sample_rate};
    const int64_t frames = av_rescale_q(stream->duration, c.timeBase, samples);
    // Only a whole number of frames is a count (an estimate from the bit rate is not).
    if (av_rescale_q(frames, samples, c.timeBase) != stream->duration) return std::nullopt;
    return frames;
}

// Decodes from packet `index` on, to the end or to the first frame, and answers
// the raw samples the decoder delivered; none when nothing decoded.
std::optional<AudioFileDecoder::Span> AudioFileDecoder::decodedSpan(size_t index, bool firstFrameOnly) {
    Context& c = *context;
    if (!restartAt(index)) return std::nullopt;
    std::optional<Span> span;
    bool drained = false;
    int failures = 0;
    for (;;) {
        const int received = avcodec_receive_frame(c.codec, c.frame);
        if (received == 0) {
            const int64_t count = c.frame->nb_samples;
            if (count > 0) {
                const int64_t at = c.frame->pts != AV_NOPTS_VALUE ? c.frame->pts : (span ? span->end : c.lastRawEnd);
                if (!span) span = Span{at, at};
                span->end = std::max(span->end, at + count);
            }
            av_frame_unref(c.frame);
            if (firstFrameOnly && span) break;
            continue;
        }
        if (received == AVERROR_EOF) break;
        if (received != AVERROR(EAGAIN)) {
            if (++failures > 1000) break; // a decoder that keeps failing: what it gave counts
            continue;
        }
        if (drained) break;
        drained = !feedPacket();
    }
    return span;
}

// The last packet that starts at or before raw sample `rawFrame`.
size_t AudioFileDecoder::packetFor(int64_t rawFrame) const {
    const auto after = std::upper_bound(packets.begin(), packets.end() - 1, rawFrame,
                                        [](int64_t value, const Packet& p) { return value < p.rawStart; });
    return after == packets.begin() ? 0 : size_t(after - packets.begin() - 1);
}

// Which packet of the index a freshly read packet is: by byte position where the
// container gives ascending ones, else by time stamp; after a restart, a packet
// with neither (Ogg gives no time stamps before a page's end is known) is the
// first packet at the position restarted at, and once one matched, each further
// packet is the next in the index. The size must agree too.
std::optional<size_t> AudioFileDecoder::indexOf(const void* raw) const {
    const auto* packet = static_cast<const AVPacket*>(raw);
    const auto body = packets.begin(), bodyEnd = packets.end() - 1;
    if (positionsAscending && packet->pos >= 0) {
        const auto found = std::lower_bound(body, bodyEnd, packet->pos,
                                            [](const Packet& p, int64_t value) { return p.position < value; });
        if (found != bodyEnd && found->position == packet->pos) return size_t(found - body);
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        const auto found = std::lower_bound(body, bodyEnd, packet->pts,
                                            [](const Packet& p, int64_t value) { return p.pts < value; });
        if (found != bodyEnd && found->pts == packet->pts) return size_t(found - body);
    }
    size_t guess = nextIndex;
    if (!synced) {
        if (packet->pos < 0 || packet->pos != packets[restartIndex].position) return std::nullopt;
        guess = restartIndex;
        while (guess > 0 && packets[guess - 1].position == packet->pos) --guess;
    }
    if (guess + 1 < packets.size() && packets[guess].size == packet->size) return guess;
    return std::nullopt;
}

bool AudioFileDecoder::restartAt(size_t index) {
    Context& c = *context;
    const Packet& target = packets[index];
    // Byte positions are exact in the streams that resynchronise on any frame
    // (MP3, ADTS, FLAC, WAV); containers that keep their own reading
    // state (MP4, CAF, Matroska, Ogg, AIFF) seek by time stamp, to or before the packet.
    int result = -1;
    if (target.position >= 0 && byteSeeks)
        result = av_seek_frame(c.format, c.stream, target.position, AVSEEK_FLAG_BYTE);
    if (result < 0 && target.pts != AV_NOPTS_VALUE)
        result = av_seek_frame(c.format, c.stream, target.pts, AVSEEK_FLAG_BACKWARD);
    // A fresh decoder rather than a flushed one: some keep state across a flush
    // (AAC's window shapes), and a restart at the first packet must give exactly
    // what the first decode gave.
    const bool reopened = reopenCodec();
    for (auto& channel : pending) channel.clear();
    pendingOffset = 0;
    endOfInput = !reopened;
    synced = false;
    restartIndex = nextIndex = index;
    c.lastRawEnd = target.rawStart;
    pendingStart = decodedUpTo = target.rawStart - priming;
    return reopened && result >= 0;
}

// Decodes the next packet's worth of frames into `pending`. False at the end.
bool AudioFileDecoder::decodeMore() {
    Context& c = *context;
    while (!endOfInput) {
        const int received = avcodec_receive_frame(c.codec, c.frame);
        if (received == 0) {
            takeFrame();
            av_frame_unref(c.frame);
            return true;
        }
        if (received == AVERROR_EOF) {
            endOfInput = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) continue; // a broken frame: the gap is filled below

        feedPacket(); // at the end of the input it drains what the decoder holds
    }
    return false;
}

// Sends the next packet of the stream to the decoder, numbered by its raw start;
// at the end of the input it starts the drain and answers false.
bool AudioFileDecoder::feedPacket() {
    Context& c = *context;
    const AVRational samples{1, int(processingFormat.sampleRate)};
    for (;;) {
        const int result = av_read_frame(c.format, c.packet);
        if (result < 0) {
            if (result == AVERROR(EAGAIN)) continue;
            avcodec_send_packet(c.codec, nullptr);
            return false;
        }
        if (c.packet->stream_index != c.stream) {
            av_packet_unref(c.packet);
            continue;
        }
        const std::optional<size_t> found = indexOf(c.packet);
        // Until a packet of the index is met, what a seek lands on (a container
        // header frame, a partial frame) is not sent: its frame number is unknown.
        if (!found && !synced) {
            av_packet_unref(c.packet);
            continue;
        }
        synced = true;
        if (found) nextIndex = *found + 1;
        const int64_t start = found ? packets[*found].rawStart : c.lastRawEnd;
        takeSkipSamples(c.packet);
        // The decoder sees the index's numbers, which follow the samples: each
        // packet lasts until the next one starts.
        int64_t duration = found ? packets[*found + 1].rawStart - start : 0;
        if (duration <= 0 && c.packet->duration > 0) duration = av_rescale_q(c.packet->duration, c.timeBase, samples);
        if (duration <= 0) duration = av_get_audio_frame_duration2(c.format->streams[c.stream]->codecpar,
                                                                   c.packet->size);
        c.packet->pts = c.packet->dts = start;
        c.packet->duration = duration;
        c.lastRawEnd = start + duration;
        avcodec_send_packet(c.codec, c.packet); // a damaged packet is dropped; its frames become a gap
        av_packet_unref(c.packet);
        return true;
    }
}

// Converts the decoded frame to float and appends the part past what is pending.
void AudioFileDecoder::takeFrame() {
    Context& c = *context;
    AVFrame* frame = c.frame;
    const int count = frame->nb_samples;
    if (count <= 0) return;
    const uint32_t outChannels = processingFormat.channels;
    if (!c.converter || c.converterFormat != frame->format ||
        c.converterChannels != frame->ch_layout.nb_channels) {
        swr_free(&c.converter);
        AVChannelLayout in{}, out{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        av_channel_layout_default(&out, int(outChannels));
        const int rate = int(processingFormat.sampleRate);
        if (swr_alloc_set_opts2(&c.converter, &out, AV_SAMPLE_FMT_FLTP, rate, &in, AVSampleFormat(frame->format),
                                rate, 0, nullptr) < 0 ||
            swr_init(c.converter) < 0)
            swr_free(&c.converter);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        c.converterFormat = frame->format;
        c.converterChannels = frame->ch_layout.nb_channels;
    }
    for (uint32_t ch = 0; ch < outChannels; ++ch) c.converted[ch].resize(size_t(count));
    uint8_t* out[2] = {reinterpret_cast<uint8_t*>(c.converted[0].data()),
                       reinterpret_cast<uint8_t*>(outChannels > 1 ? c.converted[1].data() : nullptr)};
    int produced = c.converter ? swr_convert(c.converter, out, count, const_cast<const uint8_t**>(frame->extended_data),
                                             count)
                               : -1;
    if (produced < 0) {
        ++decodeErrors;
        produced = count;
        for (uint32_t ch = 0; ch < outChannels; ++ch) std::fill(c.converted[ch].begin(), c.converted[ch].end(), 0.0f);
    }

    int64_t first = frame->pts != AV_NOPTS_VALUE ? frame->pts - priming : decodedUpTo;
    int64_t skip = 0;
    if (first < decodedUpTo) { // overlaps what we have: keep only the new part
        skip = decodedUpTo - first;
        if (skip >= produced) return;
        first = decodedUpTo;
    }
    // Drop what was consumed so the pending buffer stays one packet long.
    if (pendingOffset > 0) {
        for (uint32_t ch = 0; ch < outChannels; ++ch)
            pending[ch].erase(pending[ch].begin(), pending[ch].begin() + std::ptrdiff_t(pendingOffset));
        pendingStart += int64_t(pendingOffset);
        pendingOffset = 0;
    }
    if (first > decodedUpTo) { // a packet was lost: silence keeps the frame numbers
        if (first > nextFrame) ++decodeErrors;
        const int64_t gap = first - decodedUpTo;
        for (uint32_t ch = 0; ch < outChannels; ++ch) pending[ch].insert(pending[ch].end(), size_t(gap), 0.0f);
        decodedUpTo = first;
    }
    for (uint32_t ch = 0; ch < outChannels; ++ch)
        pending[ch].insert(pending[ch].end(), c.converted[ch].begin() + skip, c.converted[ch].begin() + produced);
    decodedUpTo += produced - skip;
}

bool AudioFileDecoder::seek(int64_t frame) {
    frame = std::clamp<int64_t>(frame, 0, frameCount);
    const int64_t available = pendingStart + int64_t(pendingOffset);
    if (frame >= available && frame <= decodedUpTo + decodeOnLimit && !(frame > decodedUpTo && endOfInput)) {
        nextFrame = frame; // close ahead: read() decodes on to it
        return true;
    }
    size_t index = packetFor(frame + priming);
    const int64_t wanted = frame + priming - preroll;
    int back = 0;
    while (index > 0 && (back < prerollPackets || packets[index].rawStart > wanted)) {
        --index;
        ++back;
    }
    const bool ok = restartAt(index);
    nextFrame = frame;
    if (!ok) {
        ++decodeErrors;
        nextFrame = frameCount;
    }
    return ok;
}

uint32_t AudioFileDecoder::read(float* const* channels, uint32_t frames) {
    const uint32_t outChannels = processingFormat.channels;
    uint32_t done = 0;
    while (done < frames && nextFrame < frameCount) {
        const int64_t want = std::min<int64_t>(frames - done, frameCount - nextFrame);
        if (nextFrame >= pendingStart + int64_t(pendingOffset) && nextFrame < decodedUpTo) {
            const size_t from = size_t(nextFrame - pendingStart);
            const auto n = uint32_t(std::min<int64_t>(want, decodedUpTo - nextFrame));
            for (uint32_t ch = 0; ch < outChannels; ++ch)
                std::memcpy(channels[ch] + done, pending[ch].data() + from, n * sizeof(float));
            done += n;
            nextFrame += n;
            pendingOffset = size_t(nextFrame - pendingStart);
            continue;
        }
        if (nextFrame >= decodedUpTo) {
            // Drop the pending frames before the target so the buffer stays short.
            if (!pending[0].empty()) {
                for (auto& channel : pending) channel.clear();
                pendingStart = decodedUpTo;
                pendingOffset = 0;
            }
            if (decodeMore()) continue;
        } else if (nextFrame < pendingStart + int64_t(pendingOffset)) {
            seek(nextFrame); // never happens through the public calls; kept safe
            continue;
        }
        // The decoder ended before the frames the container promised: silence keeps
        // length() exact.
        ++decodeErrors;
        if (endOfInput && earlyEnd.load(std::memory_order_relaxed) < 0)
            earlyEnd.store(decodedUpTo, std::memory_order_release);
        const auto n = uint32_t(want);
        for (uint32_t ch = 0; ch < outChannels; ++ch) std::fill_n(channels[ch] + done, n, 0.0f);
        done += n;
        nextFrame += n;
    }
    return done;
}

} // namespace vorn
