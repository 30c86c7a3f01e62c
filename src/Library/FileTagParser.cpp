// Reads tags straight from an audio file's own structure: a few bytes to recognise it,
// then chunk and block headers and tag bodies only, each within a fixed limit, so a
// damaged or hostile file ends quickly and never costs more memory than a tag should.
#include "Library/FileTagParser.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <taglib/fileref.h>
#include <taglib/mp4tag.h>
#include <taglib/tag.h>
#include <taglib/xiphcomment.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>

namespace vorn::FileTagParser {

namespace {

using Tags = TagReader::Tags;

std::optional<QString> nonEmpty(QString text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QString utf8OrLatin1(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// An INFO text without the NUL padding and blanks writers leave around it.
QString infoText(QByteArrayView bytes) {
    const QString text = utf8OrLatin1(bytes);
    qsizetype begin = 0, end = text.size();
    auto isPadding = [](QChar c) { return c.isNull() || c.isSpace(); };
    while (begin < end && isPadding(text[begin])) ++begin;
    while (end > begin && isPadding(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// AIFF text chunks are meant to be plain ASCII, but writers put UTF-8 in them (ffmpeg
// among them); taken as ISO Latin-1 alone an "é" would become "Ã©". Text that is not
// valid UTF-8 is still read as ISO Latin-1. Some writers count the pad byte in the chunk
// size, so trailing NULs are dropped; nothing else is trimmed, and empty text stands.
QString aiffText(QByteArrayView bytes) {
    while (!bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
    return utf8OrLatin1(bytes);
}

// The embedded tag of a RIFF "id3 " or AIFF "ID3 " chunk: a whole tag, header included,
// whose own size field is not trusted over the chunk's.
void fillInEmbeddedID3(Reading& reading, const QByteArray& data, std::uint32_t chunkSize) {
    if (data.size() > 10 && data.startsWith("ID3")) {
        const Reading embedded = readID3(std::uint8_t(data[3]), std::uint8_t(data[5]), QByteArrayView(data).sliced(10));
        reading.tags.fillIn(embedded.tags);
        reading.whole = reading.whole && embedded.whole && data.size() == qsizetype(chunkSize);
    } else {
        reading.whole = false; // a chunk TagLib and FFmpeg may still make something of
    }
}

std::uint64_t nextChunk(std::uint64_t offset, std::uint32_t size) { return offset + 8 + size + (size & 1); }

bool isPrintable(QByteArrayView id) {
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The chunks after a RIFF or AIFF form header, each as its id, where its data starts and
// its size in the form's byte order, until the file ends, the limit is reached or the
// visitor answers false. True when the walk met every chunk of the file: it reached the
// end through chunks with readable ids that each fit in the file.
template <typename Visit>
bool walkChunks(Handle& handle, std::uint32_t (*sizeField)(QByteArrayView, qsizetype), Visit visit) {
    const auto length = handle.length();
    if (!length || *length < smallestChunkedFile) return false;
    std::uint64_t offset = 12;
    bool readable = true;
    for (int chunk = 0; chunk < maxChunkHeaders; ++chunk) {
        const QByteArray header = read(handle, offset, 8);
        if (header.size() < 8) return false;
        const std::uint32_t size = sizeField(header, 4);
        readable = readable && isPrintable(QByteArrayView(header).first(4)) && offset + 8 + size <= *length;
        if (!visit(fourCC(header, 0), offset + 8, size)) return false;
        offset = nextChunk(offset, size);
        if (*length < offset + 8) return readable;
    }
    return false;
}

// Through UTF-8: TagLib's wide strings hold UTF-16 units, not the UCS-4 a wchar_t means here.
QString trimmedText(const TagLib::String& value) {
    const std::string utf8 = value.to8Bit(true);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
}

// The joined values of one property, trimmed; absent when there is no text.
std::optional<QString> propertyText(const TagLib::PropertyMap& properties, const char* key) {
    const auto found = properties.find(key);
    if (found == properties.end()) return std::nullopt;
    QString joined;
    for (const auto& value : found->second) {
        const QString text = trimmedText(value);
        if (text.isEmpty()) continue;
        if (!joined.isEmpty()) joined += QStringLiteral(" / ");
        joined += text;
    }
    return nonEmpty(joined);
}

// TagLib reading the file the own parser already holds open: no second open, and its
// many small reads of the same header and tag areas come from one window in memory.
class SharedStream : public TagLib::IOStream {
public:
    SharedStream(Handle& handle, const QString& path)
        : handle(handle), fileName(QFile::encodeName(path)), size(long(handle.length().value_or(0))) {}

    TagLib::FileName name() const override { return fileName.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        if (position >= size || length == 0) return {};
        const long wanted = long(std::min<unsigned long>(length, (unsigned long)(size - position)));
        TagLib::ByteVector bytes;
        if (position >= windowStart && position + wanted <= windowStart + window.size()) {
            bytes.setData(window.constData() + (position - windowStart), unsigned(wanted));
        } else if (wanted <= windowSize) {
            window = vorn::FileTagParser::read(handle, std::uint64_t(position), windowSize);
            windowStart = position;
            const long got = std::min<long>(wanted, long(window.size()));
            bytes.setData(window.constData(), unsigned(got));
        } else {
            const QByteArray direct = vorn::FileTagParser::read(handle, std::uint64_t(position), wanted);
            bytes.setData(direct.constData(), unsigned(direct.size()));
        }
        position += long(bytes.size());
        return bytes;
    }
    // Only ever read: TagLib is opened without saving.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    // Bytes at an offset through the same window: the checks after TagLib's reading find
    // most of them there, without another read of the file.
    QByteArray bytesAt(std::uint64_t offset, qint64 count) {
        seek(long(offset), Beginning);
        const TagLib::ByteVector bytes = readBlock((unsigned long)count);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    bool isOpen() const override { return handle.isOpen(); }
    void seek(long offset, Position from) override {
        const long base = from == Beginning ? 0 : from == Current ? position : size;
        position = std::max<long>(0, base + offset);
    }
    long tell() const override { return position; }
    long length() override { return size; }
    void truncate(long) override {}

private:
    static constexpr qint64 windowSize = 32 * 1024;
    Handle& handle;
    QByteArray fileName;
    long size;
    long position = 0;
    QByteArray window;
    long windowStart = 0;
};

} // namespace

// Non-blocking, so opening a named pipe among the music files returns at once instead
// of waiting for a writer; regular files read the same either way.
Handle::Handle(const QString& path)
    : Handle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}

// The length is taken once: the parser reads one picture of the file, and every read
// is bounded by it.
Handle::Handle(int adoptedDescriptor) : fd_(adoptedDescriptor) {
    if (fd_ < 0) return;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end >= 0) length_ = std::uint64_t(end);
}

Handle::~Handle() {
    if (fd_ >= 0) ::close(fd_); // a failed close loses nothing of a file only read
}

QByteArray read(Handle& handle, std::uint64_t offset, qint64 count) {
    if (!handle.isOpen() || count <= 0) return {};
    const auto length = handle.length();
    if (!length || offset >= *length) return {};
    const qint64 wanted = qint64(std::min<std::uint64_t>(std::uint64_t(count), *length - offset));
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t got =
            ::pread(handle.fd_, bytes.data() + done, size_t(wanted - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

QString fourCC(QByteArrayView bytes, qsizetype offset) {
    if (offset < 0 || bytes.size() - offset < 4) return {};
    return QString::fromUtf8(bytes.sliced(offset, 4));
}

std::uint32_t le32(QByteArrayView bytes, qsizetype offset) {
    if (offset < 0 || bytes.size() - offset < 4) return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint32_t be32(QByteArrayView bytes, qsizetype offset) {
    if (offset < 0 || bytes.size() - offset < 4) return 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data() + offset);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
           std::uint32_t(b[3]);
}

TagReader::Tags read(const QString& path) {
    Handle handle(path);
    return read(handle, path);
}

namespace {

using TagReader::Field;

Reading tagLibReading(Handle& handle, const QString& path);

// The ID3v2 tag at an offset, whole only when its body was read in full.
Reading id3Reading(Handle& handle, std::uint64_t offset) {
    const QByteArray header = read(handle, offset, 10);
    if (header.size() < 10 || !fourCC(header, 0).startsWith(QLatin1String("ID3"))) return {};
    const qint64 announced = syncsafe(header, 6);
    const qint64 size = std::min<qint64>(announced, maxID3Body);
    const QByteArray body = size > 0 ? read(handle, offset + 10, size) : QByteArray();
    Reading reading = readID3(std::uint8_t(header[3]), std::uint8_t(header[5]), body);
    const bool plainSize = !(header[6] & 0x80) && !(header[7] & 0x80) && !(header[8] & 0x80) && !(header[9] & 0x80);
    reading.whole = reading.whole && plainSize && body.size() == announced;
    return reading;
}

Reading riffInfoReading(QByteArrayView data) {
    Reading reading;
    reading.whole = true;
    Tags& tags = reading.tags;
    FieldItems items;
    qint64 position = 4;
    while (position + 8 <= data.size()) {
        const QString id = fourCC(data, position);
        const std::uint32_t size = le32(data, position + 4);
        const qint64 end = position + 8 + qint64(size);
        if (end > data.size()) break;
        const QString text = infoText(data.sliced(position + 8, size));
        if (id == QLatin1String("INAM")) {
            items.add(Field::title);
            if (!tags.title && !text.isEmpty()) tags.title = text;
        } else if (id == QLatin1String("IART")) {
            items.add(Field::artist);
            if (!tags.artist && !text.isEmpty()) tags.artist = text;
        } else if (id == QLatin1String("IPRD")) {
            items.add(Field::album);
            if (!tags.album && !text.isEmpty()) tags.album = text;
        } else if (id == QLatin1String("IGNR") || id == QLatin1String("IGRE")) {
            items.add(Field::genre);
            if (!tags.genre && !text.isEmpty()) tags.genre = TagReader::cleanGenre(text);
        } else if (id == QLatin1String("ICRD")) {
            items.add(Field::year);
            if (!tags.year && !text.isEmpty()) tags.year = TagReader::fourDigitYear(text);
        } else if (TagReader::mayHoldField(id)) {
            reading.whole = false;
        }
        position = end + (size & 1);
    }
    reading.whole = reading.whole && position >= data.size() && items.allFound(tags);
    return reading;
}

Reading riffReading(Handle& handle) {
    Reading reading;
    reading.whole = true;
    const bool walked = walkChunks(handle, le32, [&](const QString& chunkId, std::uint64_t data, std::uint32_t size) {
        const QString id = chunkId.toLower();
        if (id == QLatin1String("list")) {
            const QByteArray list = read(handle, data, std::min<qint64>(size, maxListData));
            if (list.startsWith("INFO")) {
                const Reading info = riffInfoReading(list);
                reading.tags.fillIn(info.tags);
                reading.whole = reading.whole && info.whole && list.size() == qsizetype(size);
            }
        } else if (id == QLatin1String("id3 ")) {
            fillInEmbeddedID3(reading, read(handle, data, std::min<qint64>(size, maxID3Body)), size);
        }
        return size != 0xFFFFFFFF; // the RF64 placeholder: the real size is elsewhere
    });
    reading.whole = reading.whole && walked;
    return reading;
}

Reading aiffReading(Handle& handle) {
    Reading reading;
    reading.whole = true;
    Tags& tags = reading.tags;
    const bool walked = walkChunks(handle, be32, [&](const QString& id, std::uint64_t data, std::uint32_t size) {
        if (id == QLatin1String("ID3 ") || id == QLatin1String("id3 ")) {
            fillInEmbeddedID3(reading, read(handle, data, std::min<qint64>(size, maxID3Body)), size);
        } else if (id == QLatin1String("NAME") && !tags.title) {
            // Stored as found, even empty: an AIFF name chunk is the file's own word on it.
            tags.title = aiffText(read(handle, data, std::min<qint64>(size, maxAiffText)));
        } else if (id == QLatin1String("AUTH") && !tags.artist) {
            tags.artist = aiffText(read(handle, data, std::min<qint64>(size, maxAiffText)));
        }
        return true;
    });
    reading.whole = reading.whole && walked;
    return reading;
}

Reading vorbisReading(QByteArrayView data) {
    Reading reading;
    Tags& tags = reading.tags;
    const qint64 vendorLength = le32(data, 0);
    const std::uint32_t announced = le32(data, vendorLength + 4);
    if (announced == 0) {
        reading.whole = vendorLength + 8 <= data.size();
        return reading;
    }
    const std::uint32_t count = std::min(announced, maxVorbisComments);
    qint64 length = le32(data, vendorLength + 8);
    if (length == 0) return reading;
    qint64 position = vendorLength + 12;
    FieldItems items;
    bool others = false; // a key this parser does not take that another reader may
    for (std::uint32_t taken = 0;;) {
        if (length > data.size() - position) break;
        const QString comment = QString::fromUtf8(data.sliced(position, length));
        const qsizetype equals = comment.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            const QString key = comment.left(equals).toUpper();
            const QString value = TagReader::trimBlanks(comment.mid(equals + 1));
            const bool empty = value.isEmpty();
            if (key == QLatin1String("TITLE")) {
                items.add(Field::title);
                if (!tags.title && !empty) tags.title = value;
            } else if (key == QLatin1String("ARTIST")) {
                items.add(Field::artist);
                if (!tags.artist && !empty) tags.artist = value;
            } else if (key == QLatin1String("ALBUM")) {
                items.add(Field::album);
                if (!tags.album && !empty) tags.album = value;
            } else if (key == QLatin1String("GENRE")) {
                items.add(Field::genre);
                if (!tags.genre && !empty) tags.genre = TagReader::cleanGenre(value);
            } else if (key == QLatin1String("DATE") || key == QLatin1String("YEAR")) {
                items.add(Field::year);
                if (!tags.year && !empty) tags.year = TagReader::fourDigitYear(value);
            } else if (key == QLatin1String("BPM") || key == QLatin1String("TEMPO")) {
                items.add(Field::bpm);
                if (!tags.bpm && !empty) tags.bpm = TagReader::bpmValue(value);
            } else {
                others = others || TagReader::mayHoldField(key);
            }
        }
        if (++taken == count) {
            reading.whole = count == announced && !others && items.allFound(tags);
            break;
        }
        const qint64 end = position + length;
        length = le32(data, end);
        if (length == 0) break;
        position = end + 4;
    }
    return reading;
}

Reading flacReading(Handle& handle) {
    Reading reading;
    std::uint64_t offset = 4;
    bool whole = true;
    const auto fileLength = handle.length().value_or(0);
    for (int block = 0; block < maxFlacBlocks; ++block) {
        const QByteArray header = read(handle, offset, 4);
        if (header.size() < 4) break;
        const auto type = std::uint8_t(header[0]) & 0x7F;
        const bool last = std::uint8_t(header[0]) & 0x80;
        const std::uint32_t length = be32(header, 0) & 0x00FFFFFF;
        if (type == 4) {
            const QByteArray data = length > 0 ? read(handle, offset + 4, length) : QByteArray();
            const Reading comments = vorbisReading(data);
            reading.tags.fillIn(comments.tags);
            whole = whole && comments.whole && data.size() == qsizetype(length);
        }
        whole = whole && offset + 4 + length <= fileLength;
        if (last) {
            reading.whole = whole;
            break;
        }
        offset += 4 + length;
    }
    return reading;
}

// An ID3v1 or APE tag at the end, which TagLib and FFmpeg read beside the tag at the start.
bool endsInTag(Handle& handle) {
    const auto length = handle.length().value_or(0);
    if (length < 32) return false;
    const QByteArray tail = read(handle, length - std::min<std::uint64_t>(length, 128), 128);
    return tail.size() < 32 || tail.startsWith("TAG") || tail.sliced(tail.size() - 32).startsWith("APETAGEX");
}

// A valid MPEG audio frame header: sync, no reserved version, layer, bit rate or sample rate.
bool isMpegFrameHeader(QByteArrayView bytes) {
    if (bytes.size() < 3) return false;
    const auto b1 = std::uint8_t(bytes[1]), b2 = std::uint8_t(bytes[2]);
    return std::uint8_t(bytes[0]) == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x18) != 0x08 && (b1 & 0x06) != 0 &&
           (b2 & 0xF0) != 0xF0 && (b2 & 0x0C) != 0x0C;
}

// Whether the bytes after an ID3v2 tag at the start are MPEG audio: then the tag is the
// only one there, where anything else (a second tag, a FLAC stream) may hold more.
bool audioFollowsTag(Handle& handle) {
    const QByteArray header = read(handle, 0, 10);
    if (header.size() < 10) return false;
    const std::uint64_t footer = std::uint8_t(header[3]) == 4 && (std::uint8_t(header[5]) & 0x10) ? 10 : 0;
    return isMpegFrameHeader(read(handle, 10 + syncsafe(header, 6) + footer, 3));
}

QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

// The own parser's reading, whole only where TagLib (which picks its reader by the file's
// extension) and FFmpeg read no other tag block than the parser did. recognised tells
// whether the first bytes named a format the parser reads.
std::optional<Reading> ownReading(Handle& handle, const QString& path, bool& recognised) {
    const QByteArray head = read(handle, 0, 12);
    if (head.size() < 4) return std::nullopt;
    const QString magic = fourCC(head, 0);
    const QString extension = extensionOf(path);
    Reading reading;
    bool expected = false;
    if (magic.startsWith(QLatin1String("ID3"))) {
        reading = id3Reading(handle, 0);
        expected = extension == QLatin1String("mp3") && audioFollowsTag(handle);
    } else if (magic == QLatin1String("RIFF") || magic == QLatin1String("RF64")) {
        reading = riffReading(handle);
        expected = extension == QLatin1String("wav");
    } else if (magic == QLatin1String("FORM")) {
        reading = aiffReading(handle);
        expected = QStringList{"aif", "aiff", "aifc", "afc"}.contains(extension);
    } else if (magic == QLatin1String("fLaC")) {
        reading = flacReading(handle);
        expected = extension == QLatin1String("flac");
    } else if (isMpegFrameHeader(head)) {
        // MPEG audio from the first byte: no tag at the start, so only one at the end
        // could hold anything.
        reading.whole = true;
        expected = extension == QLatin1String("mp3");
    } else {
        recognised = false;
        return Reading();
    }
    recognised = true;
    reading.whole = reading.whole && expected && !endsInTag(handle);
    return reading;
}

} // namespace

TagReader::Tags id3(Handle& handle, std::uint64_t offset) { return id3Reading(handle, offset).tags; }
TagReader::Tags riff(Handle& handle) { return riffReading(handle).tags; }
TagReader::Tags riffInfo(QByteArrayView data) { return riffInfoReading(data).tags; }
TagReader::Tags aiff(Handle& handle) { return aiffReading(handle).tags; }
TagReader::Tags flac(Handle& handle) { return flacReading(handle).tags; }
TagReader::Tags vorbisComments(QByteArrayView data) { return vorbisReading(data).tags; }

TagReader::Tags read(Handle& handle, const QString& path) { return readWhole(handle, path).tags; }

Reading readWhole(Handle& handle, const QString& path) {
    if (!handle.isOpen()) return {};
    bool recognised = false;
    auto own = ownReading(handle, path, recognised);
    if (!own) return {}; // too short to be audio: TagLib is not asked either
    // A whole reading leaves TagLib nothing to fill in; nor does a record with every
    // field, which is what keeps well-tagged files fast.
    if (own->whole || (own->tags.hasAllTexts() && own->tags.bpm)) return *own;
    const Reading platform = tagLibReading(handle, path);
    own->tags.fillIn(platform.tags);
    // TagLib's reading speaks for the file only where the own parser knows none of its tags.
    own->whole = platform.whole && !recognised;
    return *own;
}

std::optional<TagReader::Tags> parseOwn(Handle& handle) {
    bool recognised = false;
    const auto own = ownReading(handle, QString(), recognised);
    if (!own) return std::nullopt;
    return own->tags;
}

TagReader::Tags coreAudio(const QString& path) {
    Handle handle(path);
    return coreAudio(handle, path);
}

TagReader::Tags coreAudio(Handle& handle, const QString& path) { return tagLibReading(handle, path).tags; }

namespace {

// Whether the Ogg file holds one logical stream at its start: its second page is no
// stream's first. FFmpeg reads the comments of every stream that starts there, TagLib
// those of the first.
bool singleOggStream(SharedStream& stream) {
    const QByteArray first = stream.bytesAt(0, 27 + 255);
    if (first.size() < 27 || !first.startsWith("OggS")) return false;
    const int segments = std::uint8_t(first[26]);
    if (first.size() < 27 + segments) return false;
    std::uint64_t pageLength = 27 + std::uint64_t(segments);
    for (int i = 0; i < segments; ++i) pageLength += std::uint8_t(first[27 + i]);
    const QByteArray second = stream.bytesAt(pageLength, 6);
    return second.size() == 6 && second.startsWith("OggS") && !(std::uint8_t(second[5]) & 0x02);
}

// Whether TagLib's Vorbis comments are every item FFmpeg could take for a field: each
// key is one the property map answered for (and answered), or one no reader takes.
bool xiphCommentsWhole(const TagLib::Ogg::XiphComment& comments, const Tags& tags) {
    static const std::pair<const char*, Field> keys[] = {
        {"TITLE", Field::title}, {"ARTIST", Field::artist},     {"ALBUM", Field::album},
        {"GENRE", Field::genre}, {"DATE", Field::year},         {"ORIGINALDATE", Field::year},
        {"YEAR", Field::year},   {"BPM", Field::bpm},           {"TEMPO", Field::bpm}};
    FieldItems items;
    for (const auto& [key, values] : comments.fieldListMap()) {
        const QString name = trimmedText(key).toUpper();
        const auto known = std::find_if(std::begin(keys), std::end(keys),
                                        [&](const auto& entry) { return name == QLatin1String(entry.first); });
        if (known != std::end(keys)) items.add(known->second);
        else if (TagReader::mayHoldField(name)) return false;
    }
    return items.allFound(tags);
}

std::uint64_t be64(QByteArrayView bytes, qsizetype offset) {
    return std::uint64_t(be32(bytes, offset)) << 32 | be32(bytes, offset + 4);
}

// The atoms of an MP4 file within [begin, end): each as its type and the range of its
// content. True when they fill the range exactly and every visit answered true.
template <typename Visit> bool walkAtoms(SharedStream& stream, std::uint64_t begin, std::uint64_t end, Visit visit) {
    std::uint64_t offset = begin;
    for (int atom = 0; atom < maxChunkHeaders && offset + 8 <= end; ++atom) {
        const QByteArray header = stream.bytesAt(offset, 16);
        if (header.size() < 8) return false;
        std::uint64_t size = be32(header, 0), headerLength = 8;
        if (size == 1) {
            if (header.size() < 16) return false;
            size = be64(header, 8);
            headerLength = 16;
        } else if (size == 0) {
            size = end - offset; // to the end of what holds it
        }
        if (size < headerLength || size > end - offset) return false;
        if (!visit(QByteArrayView(header).sliced(4, 4), offset + headerLength, offset + size)) return false;
        offset += size;
    }
    return offset == end;
}

bool isAtom(QByteArrayView type, const char* name) { return type == QByteArrayView(name, 4); }

// Whether an MP4 file keeps its tags only where TagLib reads them, the item list of
// moov/udta/meta, and every item there that FFmpeg takes for a field is one TagLib
// answered for: FFmpeg also reads QuickTime texts in udta, keys in moov/meta, ID3 in
// meta and the tracks' own udta, so any of those (or anything unknown) leaves it asked.
bool mp4ItemListWhole(SharedStream& stream, std::uint64_t length, const Tags& tags) {
    static const std::pair<const char*, Field> fields[] = {
        {"\xA9nam", Field::title}, {"\xA9" "ART", Field::artist}, {"\xA9" "alb", Field::album},
        {"\xA9gen", Field::genre}, {"gnre", Field::genre},        {"\xA9" "day", Field::year},
        {"tmpo", Field::bpm}};
    FieldItems items;
    const auto freeformName = [&](std::uint64_t begin, std::uint64_t end, bool& named) {
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
            if (isAtom(type, "name") && to - from >= 4 && to - from < 1024)
                named = !TagReader::mayHoldField(QString::fromUtf8(stream.bytesAt(from + 4, qint64(to - from - 4))));
            return true;
        });
    };
    const auto itemList = [&](std::uint64_t begin, std::uint64_t end) {
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
            if (isAtom(type, "----")) {
                bool harmless = false;
                return freeformName(from, to, harmless) && harmless;
            }
            for (const auto& [name, field] : fields)
                if (isAtom(type, name)) items.add(field);
            return true;
        });
    };
    const auto meta = [&](std::uint64_t begin, std::uint64_t end) {
        const QByteArray versionAndFlags = stream.bytesAt(begin, 4);
        if (versionAndFlags.size() == 4 && be32(versionAndFlags, 0) == 0) begin += 4; // MP4's full box
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
            if (isAtom(type, "ilst")) return itemList(from, to);
            return isAtom(type, "hdlr") || isAtom(type, "free") || isAtom(type, "skip");
        });
    };
    const auto userData = [&](std::uint64_t begin, std::uint64_t end) {
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
            if (isAtom(type, "meta")) return meta(from, to);
            return isAtom(type, "free") || isAtom(type, "skip") || isAtom(type, "chpl");
        });
    };
    const auto track = [&](std::uint64_t begin, std::uint64_t end) {
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t, std::uint64_t) {
            return !isAtom(type, "udta") && !isAtom(type, "meta");
        });
    };
    const auto movie = [&](std::uint64_t begin, std::uint64_t end) {
        return walkAtoms(stream, begin, end, [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
            if (isAtom(type, "udta")) return userData(from, to);
            if (isAtom(type, "trak")) return track(from, to);
            return isAtom(type, "mvhd") || isAtom(type, "iods") || isAtom(type, "mvex") || isAtom(type, "free") ||
                   isAtom(type, "skip");
        });
    };
    int movies = 0;
    const bool walked = walkAtoms(stream, 0, length,
                                  [&](QByteArrayView type, std::uint64_t from, std::uint64_t to) {
                                      if (isAtom(type, "moov")) return ++movies == 1 && movie(from, to);
                                      return isAtom(type, "ftyp") || isAtom(type, "mdat") || isAtom(type, "free") ||
                                             isAtom(type, "skip") || isAtom(type, "wide");
                                  });
    return walked && movies == 1 && items.allFound(tags);
}

Reading tagLibReading(Handle& handle, const QString& path) {
    if (!handle.isOpen()) return {};
    SharedStream stream(handle, path);
    const TagLib::FileRef file(&stream, false);
    if (file.isNull() || !file.file()) return {};
    Reading reading;
    Tags& tags = reading.tags;
    const TagLib::PropertyMap properties = file.file()->properties();
    tags.title = propertyText(properties, "TITLE");
    tags.artist = propertyText(properties, "ARTIST");
    tags.album = propertyText(properties, "ALBUM");
    if (const auto genre = propertyText(properties, "GENRE")) tags.genre = TagReader::cleanGenre(*genre);
    // The date of the recording, else its original release date.
    if (const auto year = propertyText(properties, "DATE")) tags.year = TagReader::fourDigitYear(*year);
    else if (const auto original = propertyText(properties, "ORIGINALDATE"))
        tags.year = TagReader::fourDigitYear(*original);
    if (const auto tempo = propertyText(properties, "BPM")) tags.bpm = TagReader::bpmValue(*tempo);
    else if (const auto bpm = propertyText(properties, "TEMPO")) tags.bpm = TagReader::bpmValue(*bpm);
    // The property map is that of the file's main tag; TagLib's combined view also sees
    // the others (an MP3's ID3v1 or APE tag beside its ID3v2 tag).
    if (const TagLib::Tag* combined = file.tag()) {
        auto text = [](const TagLib::String& value) { return nonEmpty(trimmedText(value)); };
        if (!tags.title) tags.title = text(combined->title());
        if (!tags.artist) tags.artist = text(combined->artist());
        if (!tags.album) tags.album = text(combined->album());
        if (!tags.genre)
            if (const auto genre = text(combined->genre())) tags.genre = TagReader::cleanGenre(*genre);
        if (!tags.year && combined->year() > 0)
            tags.year = TagReader::fourDigitYear(QString::number(combined->year()));
    }
    // With every text found nothing asks whether FFmpeg could add more.
    if (tags.hasAllTexts()) return reading;
    if (const auto* comments = dynamic_cast<const TagLib::Ogg::XiphComment*>(file.tag()))
        reading.whole = singleOggStream(stream) && xiphCommentsWhole(*comments, tags);
    else if (dynamic_cast<const TagLib::MP4::Tag*>(file.tag()))
        reading.whole = mp4ItemListWhole(stream, handle.length().value_or(0), tags);
    return reading;
}

} // namespace

} // namespace vorn::FileTagParser
