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
#include <taglib/tag.h>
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
void fillInEmbeddedID3(Tags& tags, const QByteArray& data) {
    if (data.size() > 10 && data.startsWith("ID3"))
        tags.fillIn(parseID3(std::uint8_t(data[3]), std::uint8_t(data[5]), QByteArrayView(data).sliced(10)));
}

std::uint64_t nextChunk(std::uint64_t offset, std::uint32_t size) { return offset + 8 + size + (size & 1); }

// The chunks after a RIFF or AIFF form header, each as its id, where its data starts and
// its size in the form's byte order, until the file ends, the limit is reached or the
// visitor answers false.
template <typename Visit>
void walkChunks(Handle& handle, std::uint32_t (*sizeField)(QByteArrayView, qsizetype), Visit visit) {
    const auto length = handle.length();
    if (!length || *length < smallestChunkedFile) return;
    std::uint64_t offset = 12;
    for (int chunk = 0; chunk < maxChunkHeaders; ++chunk) {
        const QByteArray header = read(handle, offset, 8);
        if (header.size() < 8) break;
        const std::uint32_t size = sizeField(header, 4);
        if (!visit(fourCC(header, 0), offset + 8, size)) break;
        offset = nextChunk(offset, size);
        if (*length < offset + 8) break;
    }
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
    bool isOpen() const override { return handle.isOpen(); }
    void seek(long offset, Position from) override {
        const long base = from == Beginning ? 0 : from == Current ? position : size;
        position = std::max<long>(0, base + offset);
    }
    long tell() const override { return position; }
    long length() override { return size; }
    void truncate(long) override {}

private:
    static constexpr qint64 windowSize = 8 * 1024;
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

TagReader::Tags read(Handle& handle, const QString& path) {
    if (!handle.isOpen()) return {};
    auto own = parseOwn(handle);
    if (!own) return {}; // too short to be audio: TagLib is not asked either
    Tags tags = *own;
    // Filling in a record that has every field would change nothing; skipping TagLib
    // then is what keeps well-tagged files fast.
    if (!(tags.hasAllTexts() && tags.bpm)) tags.fillIn(coreAudio(handle, path));
    return tags;
}

std::optional<TagReader::Tags> parseOwn(Handle& handle) {
    const QByteArray head = read(handle, 0, 12);
    if (head.size() < 4) return std::nullopt;
    const QString magic = fourCC(head, 0);
    if (magic.startsWith(QLatin1String("ID3"))) return id3(handle, 0);
    if (magic == QLatin1String("RIFF") || magic == QLatin1String("RF64")) return riff(handle);
    if (magic == QLatin1String("FORM")) return aiff(handle);
    if (magic == QLatin1String("fLaC")) return flac(handle);
    return Tags();
}

TagReader::Tags id3(Handle& handle, std::uint64_t offset) {
    const QByteArray header = read(handle, offset, 10);
    if (header.size() < 10 || !fourCC(header, 0).startsWith(QLatin1String("ID3"))) return {};
    const qint64 size = std::min<qint64>(syncsafe(header, 6), maxID3Body);
    const QByteArray body = size > 0 ? read(handle, offset + 10, size) : QByteArray();
    return parseID3(std::uint8_t(header[3]), std::uint8_t(header[5]), body);
}

TagReader::Tags riff(Handle& handle) {
    Tags tags;
    walkChunks(handle, le32, [&](const QString& chunkId, std::uint64_t data, std::uint32_t size) {
        const QString id = chunkId.toLower();
        if (id == QLatin1String("list")) {
            const QByteArray list = read(handle, data, std::min<qint64>(size, maxListData));
            if (list.startsWith("INFO")) tags.fillIn(riffInfo(list));
        } else if (id == QLatin1String("id3 ")) {
            fillInEmbeddedID3(tags, read(handle, data, std::min<qint64>(size, maxID3Body)));
        }
        return size != 0xFFFFFFFF; // the RF64 placeholder: the real size is elsewhere
    });
    return tags;
}

TagReader::Tags riffInfo(QByteArrayView data) {
    Tags tags;
    qint64 position = 4;
    while (position + 8 <= data.size()) {
        const QString id = fourCC(data, position);
        const std::uint32_t size = le32(data, position + 4);
        const qint64 end = position + 8 + qint64(size);
        if (end > data.size()) break;
        const QString text = infoText(data.sliced(position + 8, size));
        if (!text.isEmpty()) {
            if (id == QLatin1String("INAM")) {
                if (!tags.title) tags.title = text;
            } else if (id == QLatin1String("IART")) {
                if (!tags.artist) tags.artist = text;
            } else if (id == QLatin1String("IPRD")) {
                if (!tags.album) tags.album = text;
            } else if (id == QLatin1String("IGNR") || id == QLatin1String("IGRE")) {
                if (!tags.genre) tags.genre = TagReader::cleanGenre(text);
            } else if (id == QLatin1String("ICRD")) {
                if (!tags.year) tags.year = TagReader::fourDigitYear(text);
            }
        }
        position = end + (size & 1);
    }
    return tags;
}

TagReader::Tags aiff(Handle& handle) {
    Tags tags;
    walkChunks(handle, be32, [&](const QString& id, std::uint64_t data, std::uint32_t size) {
        if (id == QLatin1String("ID3 ") || id == QLatin1String("id3 ")) {
            fillInEmbeddedID3(tags, read(handle, data, std::min<qint64>(size, maxID3Body)));
        } else if (id == QLatin1String("NAME") && !tags.title) {
            // Stored as found, even empty: an AIFF name chunk is the file's own word on it.
            tags.title = aiffText(read(handle, data, std::min<qint64>(size, maxAiffText)));
        } else if (id == QLatin1String("AUTH") && !tags.artist) {
            tags.artist = aiffText(read(handle, data, std::min<qint64>(size, maxAiffText)));
        }
        return true;
    });
    return tags;
}

TagReader::Tags flac(Handle& handle) {
    Tags tags;
    std::uint64_t offset = 4;
    for (int block = 0; block < maxFlacBlocks; ++block) {
        const QByteArray header = read(handle, offset, 4);
        if (header.size() < 4) break;
        const auto type = std::uint8_t(header[0]) & 0x7F;
        const bool last = std::uint8_t(header[0]) & 0x80;
        const std::uint32_t length = be32(header, 0) & 0x00FFFFFF;
        if (type == 4)
            tags.fillIn(vorbisComments(length > 0 ? read(handle, offset + 4, length) : QByteArray()));
        if (last) break;
        offset += 4 + length;
    }
    return tags;
}

TagReader::Tags vorbisComments(QByteArrayView data) {
    Tags tags;
    const qint64 vendorLength = le32(data, 0);
    const std::uint32_t announced = le32(data, vendorLength + 4);
    if (announced == 0) return tags;
    const std::uint32_t count = std::min(announced, maxVorbisComments);
    qint64 length = le32(data, vendorLength + 8);
    if (length == 0) return tags;
    qint64 position = vendorLength + 12;
    for (std::uint32_t taken = 0;;) {
        if (length > data.size() - position) break;
        const QString comment = QString::fromUtf8(data.sliced(position, length));
        const qsizetype equals = comment.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            const QString key = comment.left(equals).toUpper();
            const QString value = TagReader::trimBlanks(comment.mid(equals + 1));
            if (!value.isEmpty()) {
                if (key == QLatin1String("TITLE")) {
                    if (!tags.title) tags.title = value;
                } else if (key == QLatin1String("ARTIST")) {
                    if (!tags.artist) tags.artist = value;
                } else if (key == QLatin1String("ALBUM")) {
                    if (!tags.album) tags.album = value;
                } else if (key == QLatin1String("GENRE")) {
                    if (!tags.genre) tags.genre = TagReader::cleanGenre(value);
                } else if (key == QLatin1String("DATE") || key == QLatin1String("YEAR")) {
                    if (!tags.year) tags.year = TagReader::fourDigitYear(value);
                } else if (key == QLatin1String("BPM") || key == QLatin1String("TEMPO")) {
                    if (!tags.bpm) tags.bpm = TagReader::bpmValue(value);
                }
            }
        }
        if (++taken == count) break;
        const qint64 end = position + length;
        length = le32(data, end);
        if (length == 0) break;
        position = end + 4;
    }
    return tags;
}

TagReader::Tags coreAudio(const QString& path) {
    Handle handle(path);
    return coreAudio(handle, path);
}

TagReader::Tags coreAudio(Handle& handle, const QString& path) {
    if (!handle.isOpen()) return {};
    SharedStream stream(handle, path);
    const TagLib::FileRef file(&stream, false);
    if (file.isNull() || !file.file()) return {};
    const TagLib::PropertyMap properties = file.file()->properties();
    Tags tags;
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
    return tags;
}

} // namespace vorn::FileTagParser
