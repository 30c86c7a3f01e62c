#include "Library/PlaylistItemFactory.h"

#include "Core/AppLanguage.h"
#include "Core/TextTools.h"
#include "Library/TagReader.h"
#include "Library/TrackDatabase.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

namespace vorn::PlaylistItemFactory {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Counts the frames the decoder actually delivers, with the codec's own delay and
// gapless padding already dropped by libavcodec.
std::optional<qint64> decodedFrames(AVFormatContext* format, int streamIndex, AVCodecContext* codec) {
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) return std::nullopt;
    qint64 frames = 0;
    const auto drain = [&] {
        while (avcodec_receive_frame(codec, frame.get()) == 0) {
            frames += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && avcodec_send_packet(codec, packet.get()) == 0) drain();
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(codec, nullptr);
    drain();
    return frames;
}

// The frames of a lossy stream from its packets alone, without decoding: each packet's
// length less the encoder delay and padding that the container states (the LAME/Info
// frame of an MP3, the edit list of an MP4) as skip side data. Nothing when a packet
// carries no length.
std::optional<qint64> packetFrames(AVFormatContext* format, int streamIndex, int rate) {
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) return std::nullopt;
    const AVRational timeBase = format->streams[streamIndex]->time_base;
    qint64 frames = 0;
    bool complete = true;
    while (complete && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            if (packet->duration <= 0) complete = false;
            frames += av_rescale_q(packet->duration, timeBase, AVRational{1, rate});
            size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8) frames -= qint64(AV_RL32(skip)) + qint64(AV_RL32(skip + 4));
        }
        av_packet_unref(packet.get());
    }
    if (!complete) return std::nullopt;
    return std::max<qint64>(frames, 0);
}

// Codecs whose container header states the exact number of frames.
bool statesExactLength(AVCodecID codec) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    const bool lossless = descriptor && (descriptor->props & AV_CODEC_PROP_LOSSLESS);
    return lossless && !(descriptor->props & AV_CODEC_PROP_LOSSY);
}

const QCollator& fileBrowserOrder() {
    // The file manager's order: case-insensitive, digit runs by their value. One per
    // thread: a collator sets itself up on its first compare, so one shared by the
    // pool's threads would be set up by several at once.
    thread_local const QCollator collator = [] {
        // Qt's collator ignores the numeric mode under the C locale; the root order keeps it.
        QCollator c{QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

bool hasAudioExtension(const QString& path) {
    return PlaylistItem::audioExtensions().contains(QFileInfo(path).suffix().toLower());
}

// Hidden entries are skipped; folders reached through a link are not entered, so a
// link back up the tree cannot make the walk endless.
void collectAudioFiles(const QString& folder, QStringList& found) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink()) collectAudioFiles(entry.filePath(), found);
        } else if (hasAudioExtension(entry.fileName())) {
            found.append(entry.filePath());
        }
    }
}

template <typename T> std::optional<T> orElse(const std::optional<T>& first, const std::optional<T>& second) {
    return first ? first : second;
}

} // namespace

std::optional<AudioLength> audioLength(const QString& path) {
    // Regular files only: opening a named pipe or a device would block the reader.
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // Only the file protocol: a path must never make FFmpeg open a network address or a device.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray target = "file:" + QFile::encodeName(path);
    AVFormatContext* opened = nullptr;
    const int status = avformat_open_input(&opened, target.constData(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) return std::nullopt;
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;

    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return std::nullopt;
    const AVStream* stream = format->streams[index];
    const int rate = stream->codecpar->sample_rate;
    if (rate <= 0) return std::nullopt;

    // A file counts as audio only when its decoder really opens.
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return std::nullopt;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return std::nullopt;

    AudioLength length;
    length.sampleRate = rate;
    // WAV, AIFF and FLAC headers state the length exactly. Lossy streams are counted
    // from their packets, so the encoder's delay and padding do not count; where the
    // packets give no lengths, the decoder's frames are counted.
    const bool stated = stream->duration != AV_NOPTS_VALUE && stream->duration >= 0 &&
                        format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    if (stated && statesExactLength(stream->codecpar->codec_id)) {
        length.frames = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate});
        return length;
    }
    if (const auto counted = packetFrames(format.get(), index, rate)) {
        length.frames = *counted;
        return length;
    }
    if (av_seek_frame(format.get(), index, 0, AVSEEK_FLAG_BACKWARD) < 0) return std::nullopt;
    avcodec_flush_buffers(codec.get());
    const auto decoded = decodedFrames(format.get(), index, codec.get());
    if (!decoded) return std::nullopt;
    length.frames = *decoded;
    return length;
}

NameGuess guessFromFileName(const QString& fileName) {
    const QString name = QFileInfo(fileName).completeBaseName();
    const qsizetype separator = name.indexOf(QStringLiteral(" - "));
    if (separator < 0) return {QString(), name};
    return {TextTools::trimBlanksAndTabs(name.left(separator)),
            TextTools::trimBlanksAndTabs(name.mid(separator + 3))};
}

std::optional<PlaylistItem> makeHere(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    const auto length = audioLength(path);
    if (!length) return std::nullopt;
    const double duration = length->seconds();

    const NameGuess guess = guessFromFileName(path);
    const TagReader::Tags tags = TagReader::read(path);

    PlaylistItem item(url, tags.title.value_or(guess.title), tags.artist.value_or(guess.artist), duration);
    item.album = tags.album;
    item.genre = tags.genre;
    item.year = tags.year;

    TrackDatabase& database = TrackDatabase::shared();
    const auto record = database.record(path, duration);
    if (record && record->edited) {
        // A person or an analysis has worked on this file: their data win, but the
        // length is always the one measured now.
        item.title = record->title.value_or(item.title);
        item.artist = record->artist.value_or(item.artist);
        item.album = orElse(record->album, item.album);
        item.genre = orElse(record->genre, item.genre);
        item.year = orElse(record->year, item.year);
        item.cueIn = std::min(duration, record->cueIn);
        item.cueOut = record->cueOut;
        item.fadeIn = record->fadeIn;
        item.introEnd = record->introEnd;
        item.startNext = record->startNext;
        item.fadeOut = record->fadeOut;
        item.gainDB = record->gainDB;
        item.speed = record->speed;
        item.fadeShape = record->fadeShape ? fadeShapeFromString(*record->fadeShape) : std::nullopt;
    } else {
        database.registerItem(item);
    }
    if (tags.bpm) database.setTagBPM(path, *tags.bpm);
    return item;
}

QFuture<std::optional<PlaylistItem>> make(const QUrl& url) {
    auto promise = std::make_shared<QPromise<std::optional<PlaylistItem>>>();
    QFuture<std::optional<PlaylistItem>> future = promise->future();
    promise->start();
    // A pool of its own: a caller on the global pool may wait for the item without
    // taking the thread the item would be made on.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setObjectName(QStringLiteral("PlaylistItemFactory"));
        return threads;
    }();
    pool->start([promise, url] {
        promise->addResult(makeHere(url));
        promise->finish();
    });
    return future;
}

PlaylistItem stream(const QUrl& url, const QString& title, double minutes) {
    QString name = title;
    if (name.isEmpty()) name = url.host();
    if (name.isEmpty()) name = url.toString();
    const double duration = minutes >= 1 ? minutes * 60 : 60;
    PlaylistItem item(url, name, L("Stream"), duration);
    item.fadeOut = duration - 3;
    return item;
}

QList<QUrl> expandAudioFiles(const QList<QUrl>& urls) {
    QList<QUrl> result;
    for (const QUrl& url : urls) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty() && QFileInfo(path).isDir()) {
            QStringList found;
            collectAudioFiles(path, found);
            const QCollator& order = fileBrowserOrder();
            std::stable_sort(found.begin(), found.end(),
                             [&](const QString& a, const QString& b) { return order.compare(a, b) < 0; });
            for (const QString& file : found) result.append(QUrl::fromLocalFile(file));
        } else if (hasAudioExtension(url.isLocalFile() ? path : url.path())) {
            result.append(url);
        }
    }
    return result;
}

} // namespace vorn::PlaylistItemFactory
