// ID3v2 tag bodies: unsynchronisation, the extended header, the frame walk and the
// text frames that carry the six fields the library keeps.
#include "Library/ID3v2Body.h"

#include <QStringDecoder>

#include <algorithm>

namespace vorn::FileTagParser {

namespace {

using Tags = TagReader::Tags;

std::uint8_t byteAt(QByteArrayView bytes, qsizetype offset) { return std::uint8_t(bytes[offset]); }

// Drops every 00 that directly follows an FF: the pair FF 00 was written for FF.
QByteArray removeUnsynchronisation(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    bool afterFF = false;
    for (const char c : bytes) {
        const auto b = std::uint8_t(c);
        if (!(afterFF && b == 0x00)) out.append(c);
        afterFF = b == 0xFF;
    }
    return out;
}

std::uint32_t plain32(QByteArrayView bytes, qsizetype offset) {
    return std::uint32_t(byteAt(bytes, offset)) << 24 | std::uint32_t(byteAt(bytes, offset + 1)) << 16 |
           std::uint32_t(byteAt(bytes, offset + 2)) << 8 | std::uint32_t(byteAt(bytes, offset + 3));
}

std::uint32_t plain24(QByteArrayView bytes, qsizetype offset) {
    return std::uint32_t(byteAt(bytes, offset)) << 16 | std::uint32_t(byteAt(bytes, offset + 1)) << 8 |
           std::uint32_t(byteAt(bytes, offset + 2));
}

bool isFrameIdByte(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9'); }

// UTF-16 where every value may start with its own byte-order mark. Without a mark the
// order given holds (little-endian for encoding 1, as the writers that omit it use);
// a trailing odd byte is dropped and a lone surrogate becomes U+FFFD, so a damaged
// text keeps what can be read.
QString utf16Text(QByteArrayView bytes, bool bigEndian) {
    const qsizetype units = bytes.size() / 2;
    QString out;
    out.reserve(units);
    bool valueStart = true;
    for (qsizetype i = 0; i < units; ++i) {
        const auto b0 = char16_t(byteAt(bytes, 2 * i)), b1 = char16_t(byteAt(bytes, 2 * i + 1));
        const char16_t unit = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        if (valueStart && unit == 0xFEFF) {
            valueStart = false;
            continue;
        }
        if (valueStart && unit == 0xFFFE) {
            bigEndian = !bigEndian;
            valueStart = false;
            continue;
        }
        valueStart = unit == 0;
        out.append(QChar(unit));
    }
    // Pair the surrogates; anything unpaired is not text.
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (out[i].isSurrogate()) out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The data of a frame after the flag-dependent prefixes, or absent when the frame's
// content cannot be read as it stands (compressed or encrypted) and must be skipped.
std::optional<QByteArray> frameContent(std::uint8_t version, std::uint8_t formatFlags, QByteArrayView data) {
    qsizetype skip = 0;
    bool unsynchronised = false;
    if (version == 3) {
        if (formatFlags & 0xC0) return std::nullopt; // compression, encryption
        if (formatFlags & 0x20) skip += 1;           // group identity byte
    } else if (version == 4) {
        if (formatFlags & 0x0C) return std::nullopt; // compression, encryption
        if (formatFlags & 0x40) skip += 1;           // group identity byte
        if (formatFlags & 0x01) skip += 4;           // data length indicator
        unsynchronised = formatFlags & 0x02;
    }
    if (skip > data.size()) return std::nullopt;
    const QByteArrayView content = data.sliced(skip);
    return unsynchronised ? removeUnsynchronisation(content) : content.toByteArray();
}

using TagReader::Field;

std::optional<Field> fieldOf(QByteArrayView id) {
    struct Entry {
        const char* id;
        Field field;
    };
    static constexpr Entry table[] = {{"TIT2", Field::title}, {"TT2", Field::title},  {"TPE1", Field::artist},
                                      {"TP1", Field::artist}, {"TALB", Field::album}, {"TAL", Field::album},
                                      {"TCON", Field::genre}, {"TCO", Field::genre},  {"TYER", Field::year},
                                      {"TYE", Field::year},   {"TDRC", Field::year},  {"TDOR", Field::year},
                                      {"TBPM", Field::bpm},   {"TBP", Field::bpm}};
    for (const auto& entry : table)
        if (id == QByteArrayView(entry.id)) return entry.field;
    return std::nullopt;
}

void apply(Tags& tags, Field field, const std::optional<QString>& text) {
    if (!text) return;
    switch (field) {
    case Field::title:
        if (!tags.title) tags.title = text;
        break;
    case Field::artist:
        if (!tags.artist) tags.artist = text;
        break;
    case Field::album:
        if (!tags.album) tags.album = text;
        break;
    case Field::genre:
        if (!tags.genre) tags.genre = TagReader::cleanGenre(*text);
        break;
    case Field::year:
        if (!tags.year) tags.year = TagReader::fourDigitYear(*text);
        break;
    case Field::bpm:
        if (!tags.bpm) tags.bpm = TagReader::bpmValue(*text);
        break;
    }
}

// The text up to the first terminator of the frame's encoding: the description of a
// user-defined text or a comment.
std::optional<QString> leadingText(std::uint8_t encoding, QByteArrayView bytes) {
    qsizetype end = 0;
    if (encoding == 1 || encoding == 2) {
        while (end + 1 < bytes.size() && !(bytes[end] == 0 && bytes[end + 1] == 0)) end += 2;
    } else {
        while (end < bytes.size() && bytes[end] != 0) ++end;
    }
    if (end == 0) return QString();
    return decodeText(QByteArray(1, char(encoding)) + bytes.first(std::min(end, bytes.size())).toByteArray());
}

// Frames this parser does not take that TagLib or FFmpeg may still read as a field: the
// release and original dates, and the free names of user-defined texts, comments and
// private frames. Unreadable content counts as a possible field.
bool mayHoldField(QByteArrayView id, const std::optional<QByteArray>& content) {
    static constexpr const char* dates[] = {"TDRL", "TORY", "TOR", "TDAT", "TDA", "TIME", "TIM", "TRDA", "TRD"};
    for (const char* date : dates)
        if (id == QByteArrayView(date)) return true;
    const bool userText = id == QByteArrayView("TXXX") || id == QByteArrayView("TXX");
    const bool comment = id == QByteArrayView("COMM") || id == QByteArrayView("COM");
    const bool privateFrame = id == QByteArrayView("PRIV");
    if (!userText && !comment && !privateFrame) return false;
    if (!content) return true;
    const QByteArrayView data(*content);
    std::optional<QString> name;
    if (privateFrame) name = QString::fromLatin1(data.first(std::max<qsizetype>(0, data.indexOf('\0'))));
    else if (userText && !data.isEmpty()) name = leadingText(std::uint8_t(data[0]), data.sliced(1));
    else if (comment && data.size() >= 4) name = leadingText(std::uint8_t(data[0]), data.sliced(4));
    return !name || TagReader::mayHoldField(*name);
}

} // namespace

std::uint32_t syncsafe(QByteArrayView bytes, qsizetype offset) {
    return std::uint32_t(byteAt(bytes, offset) & 0x7F) << 21 |
           std::uint32_t(byteAt(bytes, offset + 1) & 0x7F) << 14 |
           std::uint32_t(byteAt(bytes, offset + 2) & 0x7F) << 7 |
           std::uint32_t(byteAt(bytes, offset + 3) & 0x7F);
}

std::optional<QString> decodeText(QByteArrayView data) {
    if (data.isEmpty()) return std::nullopt;
    const QByteArrayView bytes = data.sliced(1);
    std::optional<QString> text;
    switch (byteAt(data, 0)) {
    case 0:
        text = QString::fromLatin1(bytes);
        break;
    case 1:
        text = utf16Text(bytes, false);
        break;
    case 2:
        text = utf16Text(bytes, true);
        break;
    default:
        text = strictUtf8(bytes);
        break;
    }
    if (!text) return std::nullopt;
    QString joined;
    for (const auto piece : QStringView(*text).split(QChar(0), Qt::SkipEmptyParts)) {
        const auto trimmed = piece.trimmed();
        if (trimmed.isEmpty()) continue;
        if (!joined.isEmpty()) joined += QStringLiteral(" / ");
        joined += trimmed;
    }
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

TagReader::Tags parseID3(std::uint8_t version, std::uint8_t flags, QByteArrayView body) {
    return readID3(version, flags, body).tags;
}

Reading readID3(std::uint8_t version, std::uint8_t flags, QByteArrayView body) {
    Reading reading;
    reading.whole = version >= 2 && version <= 4;
    // Before 2.4 the whole tag is unsynchronised at once; 2.4 marks it per frame.
    QByteArray resynchronised;
    if ((flags & 0x80) && version < 4) {
        resynchronised = removeUnsynchronisation(body);
        body = resynchronised;
    }
    const qsizetype idLength = version == 2 ? 3 : 4;
    const qsizetype headerLength = version == 2 ? 6 : 10;

    qint64 position = 0;
    if ((flags & 0x40) && body.size() >= 4)
        position = version == 4 ? qint64(syncsafe(body, 0)) : qint64(plain32(body, 0)) + 4;

    Tags& tags = reading.tags;
    FieldItems items;
    bool walkedToPadding = false;
    while (position + headerLength <= body.size()) {
        const QByteArrayView id = body.sliced(position, idLength);
        bool validId = true;
        for (const char c : id) validId = validId && isFrameIdByte(std::uint8_t(c));
        if (!validId) {
            walkedToPadding = onlyPadding(body.sliced(position));
            break;
        }
        // A 2.4 size with a top bit set was written as a plain number, which TagLib reads
        // and this walk does not.
        if (version == 4)
            for (qsizetype i = 4; i < 8; ++i) reading.whole = reading.whole && !(byteAt(body, position + i) & 0x80);
        const std::uint32_t size = version == 2   ? plain24(body, position + 3)
                                   : version == 4 ? syncsafe(body, position + 4)
                                                  : plain32(body, position + 4);
        if (size == 0) break;
        const qint64 dataStart = position + headerLength;
        if (qint64(size) > body.size() - dataStart) break;
        const std::uint8_t formatFlags = version == 2 ? 0 : byteAt(body, position + 9);
        const QByteArrayView data = body.sliced(dataStart, size);
        // Text frames other than the six fields' would decode to nothing we keep, so
        // they are passed over like every non-text frame.
        if (const auto field = id[0] == 'T' ? fieldOf(id) : std::nullopt) {
            items.add(*field);
            if (const auto content = frameContent(version, formatFlags, data))
                apply(tags, *field, decodeText(*content));
        } else if (reading.whole && mayHoldField(id, frameContent(version, formatFlags, data))) {
            reading.whole = false;
        }
        position = dataStart + size;
    }
    if (position + headerLength > body.size())
        walkedToPadding = position <= body.size() && onlyPadding(body.sliced(position));
    reading.whole = reading.whole && walkedToPadding && items.allFound(tags);
    return reading;
}

bool FieldItems::allFound(const TagReader::Tags& tags) const {
    for (const Field field : {Field::title, Field::artist, Field::album, Field::genre, Field::year, Field::bpm})
        if ((bits & (1u << unsigned(field))) && !TagReader::hasField(tags, field)) return false;
    return true;
}

bool onlyPadding(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

} // namespace vorn::FileTagParser
