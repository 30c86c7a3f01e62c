// The one way to learn an audio file's tags: the own parser (with TagLib behind it),
// and FFmpeg's metadata only for what is still missing after that.
#include "Library/TagReader.h"

#include "Library/FileTagParser.h"

#include <QFile>
#include <QLocale>

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace vorn::TagReader {

namespace {

bool endsWithAny(const QString& id, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes)
        if (id.endsWith(QLatin1String(suffix))) return true;
    return false;
}

// The MP4 genre atom counts from 1; its number's integer part is the reference.
std::optional<QString> genreAtNumber(double n) {
    if (!(n >= 1.0 && n < double(id3Genres().size() + 1))) return std::nullopt;
    return id3Genres()[int(n) - 1];
}

void appendItems(std::vector<MetadataItem>& items, const AVDictionary* dictionary, const QString& prefix) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        MetadataItem item;
        item.identifier = prefix + QString::fromUtf8(entry->key).toLower();
        item.string = QString::fromUtf8(entry->value);
        items.push_back(std::move(item));
    }
}

void appendCommon(std::vector<MetadataItem>& common, const AVDictionary* dictionary) {
    static const std::pair<const char*, const QString*> keys[] = {{"title", &commonTitle},
                                                                  {"artist", &commonArtist},
                                                                  {"album", &commonAlbumName},
                                                                  {"date", &commonCreationDate}};
    for (const auto& [key, identifier] : keys) {
        if (const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0)) {
            MetadataItem item;
            item.identifier = *identifier;
            item.string = QString::fromUtf8(entry->value);
            common.push_back(std::move(item));
        }
    }
}

} // namespace

// One open file for every reader: the own parser, TagLib through a stream over the
// same descriptor, FFmpeg through an I/O context over it; each asked only for what the
// ones before could not read. The open refuses a name
// that is not a regular file, so a named pipe, socket or device returns at once.
Tags read(const QString& path) {
    FileTagParser::Handle handle(path);
    if (!handle.isOpen()) return {};
    FileTagParser::Reading own = FileTagParser::readWhole(handle, path);
    // A complete set of texts is the usual case; FFmpeg's open is the slow path. Where the
    // readers before it read every tag block FFmpeg would, it could add nothing.
    if (own.whole || own.tags.hasAllTexts()) return own.tags;
    own.tags.fillIn(fromMediaMetadata(loadMediaMetadata(handle)));
    return own.tags;
}

MediaMetadata loadMediaMetadata(const QString& path) {
    FileTagParser::Handle handle(path);
    return loadMediaMetadata(handle);
}

namespace {

// FFmpeg reads the open file by offset, like the own parser, never by name.
struct HandleReader {
    FileTagParser::Handle& handle;
    std::uint64_t position = 0;

    static int readPacket(void* opaque, std::uint8_t* buffer, int size) {
        auto* self = static_cast<HandleReader*>(opaque);
        const QByteArray bytes = FileTagParser::read(self->handle, self->position, size);
        if (bytes.isEmpty()) return AVERROR_EOF;
        std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
        self->position += std::uint64_t(bytes.size());
        return int(bytes.size());
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* self = static_cast<HandleReader*>(opaque);
        const auto length = std::int64_t(self->handle.length().value_or(0));
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return length;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += std::int64_t(self->position);
            break;
        case SEEK_END:
            offset += length;
            break;
        default:
            return AVERROR(EINVAL);
        }
        if (offset < 0) return AVERROR(EINVAL);
        self->position = std::uint64_t(offset);
        return offset;
    }
};

} // namespace

MediaMetadata loadMediaMetadata(FileTagParser::Handle& handle) {
    if (!handle.isOpen()) return {};
    constexpr int bufferSize = 32 * 1024;
    HandleReader reader{handle};
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer) return {};
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &reader, &HandleReader::readPacket, nullptr,
                                         &HandleReader::seek);
    if (!io) {
        av_free(buffer);
        return {};
    }
    const auto freeIO = [&] {
        av_freep(&io->buffer);
        avio_context_free(&io);
    };
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        freeIO();
        return {};
    }
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Nothing but this file: no protocol may be opened from inside it (playlists, references).
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&context, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) { // the context is freed by the failed open
        freeIO();
        return {};
    }

    MediaMetadata metadata;
    const QString format = QString::fromLatin1(context->iformat->name).section(QLatin1Char(','), 0, 0);
    appendCommon(metadata.common, context->metadata);
    appendItems(metadata.items, context->metadata, format + QLatin1Char('/'));
    // Ogg and some other containers keep their tags on the stream, not the container.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        appendCommon(metadata.common, stream->metadata);
        appendItems(metadata.items, stream->metadata, format + QLatin1String("/stream/"));
    }
    avformat_close_input(&context);
    freeIO();
    return metadata;
}

namespace {

bool isGenreIdentifier(const QString& id) {
    return id.contains(QLatin1String("genre")) || endsWithAny(id, {"/tcon", "/tco", "/gnre", "/%a9gen"});
}
bool isYearIdentifier(const QString& id) {
    return endsWithAny(id, {"/tyer", "/tdrc", "/tye", "/%a9day", "/date", "/year"});
}
bool isBpmIdentifier(const QString& id) { return endsWithAny(id, {"/tbpm", "/tbp", "/tmpo", "/bpm", "/tempo"}); }

} // namespace

Tags fromMediaMetadata(const MediaMetadata& metadata) {
    Tags tags;
    tags.title = firstString(metadata.common, commonTitle);
    tags.artist = firstString(metadata.common, commonArtist);
    tags.album = firstString(metadata.common, commonAlbumName);
    for (const MetadataItem& item : metadata.items) {
        const QString id = item.identifier.toLower();
        if (!tags.genre && isGenreIdentifier(id)) tags.genre = genreValue(item, id);
        if (!tags.year && isYearIdentifier(id))
            if (const auto text = stringValue(item)) tags.year = fourDigitYear(*text);
        if (!tags.bpm && isBpmIdentifier(id))
            if (const auto text = stringValue(item)) tags.bpm = bpmValue(*text);
        if (!tags.title && id.endsWith(QLatin1String("/title"))) tags.title = stringValue(item);
        if (!tags.artist && id.endsWith(QLatin1String("/artist"))) tags.artist = stringValue(item);
        if (!tags.album && id.endsWith(QLatin1String("/album"))) tags.album = stringValue(item);
    }
    if (!tags.year)
        if (const auto date = firstString(metadata.common, commonCreationDate))
            tags.year = fourDigitYear(*date);
    return tags;
}

bool mayHoldField(QStringView name) {
    const QString key = name.trimmed().toString().toLower();
    const QString id = QStringLiteral("x/") + key; // the common keys are among the suffixes
    if (isGenreIdentifier(id) || isYearIdentifier(id) || isBpmIdentifier(id) ||
        endsWithAny(id, {"/title", "/artist", "/album"}))
        return true;
    if (key == QLatin1String("originaldate")) return true; // TagLib's second key for the year
    // FFmpeg turns the keys "TIT2", "TDRC", "TCO" and their like into "title", "date", "genre".
    return (key.size() == 3 || key.size() == 4) && key.startsWith(QLatin1Char('t'));
}

bool hasField(const Tags& tags, Field field) {
    switch (field) {
    case Field::title:
        return bool(tags.title);
    case Field::artist:
        return bool(tags.artist);
    case Field::album:
        return bool(tags.album);
    case Field::genre:
        return bool(tags.genre);
    case Field::year:
        return bool(tags.year);
    case Field::bpm:
        return bool(tags.bpm);
    }
    return false;
}

Tags readAVFoundation(const QString& path) { return fromMediaMetadata(loadMediaMetadata(path)); }

std::optional<QString> firstString(const std::vector<MetadataItem>& items, const QString& identifier) {
    for (const MetadataItem& item : items)
        if (item.identifier == identifier) return stringValue(item);
    return std::nullopt;
}

std::optional<QString> stringValue(const MetadataItem& item) {
    if (item.string) {
        const QString trimmed = item.string->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    if (item.number) return QString::number(*item.number, 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

std::optional<QString> genreValue(const MetadataItem& item, const QString& identifier) {
    if (identifier.endsWith(QLatin1String("/gnre"))) {
        if (item.number) return genreAtNumber(*item.number);
        if (item.data && item.data->size() >= 2)
            return genreAtNumber(
                double(std::uint8_t(item.data->at(0)) * 256 + std::uint8_t(item.data->at(1))));
    }
    const auto text = stringValue(item);
    if (!text) return std::nullopt;
    return cleanGenre(*text);
}

} // namespace vorn::TagReader
