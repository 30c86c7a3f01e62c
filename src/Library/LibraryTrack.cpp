#include "Library/LibraryTrack.h"

#include "Core/TextTools.h"
#include "Library/TagReader.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>

namespace vorn {

namespace {

// The search fold is the library-wide fold (TextTools::fold) of every searched
// text of every row, so it is worked out per character once and looked up after
// that. A character whose fold is not one plain character (surrogate halves,
// spacing marks, Hangul jamo that compose with their neighbours) sends the whole
// text through the full fold instead, which gives the same answer, only slower.
constexpr char16_t unknownFold = 0;
constexpr char16_t dropped = 0xFFFE;
constexpr char16_t needsFullFold = 0xFFFF;
std::array<std::atomic<char16_t>, 65536> foldTable{};

char16_t classifyFold(char16_t unit) {
    if ((unit >= 0xD800 && unit <= 0xDFFF) || (unit >= 0x1100 && unit <= 0x11FF) ||
        (unit >= 0xA960 && unit <= 0xA97F) || (unit >= 0xD7B0 && unit <= 0xD7FF) || unit == dropped ||
        unit == needsFullFold)
        return needsFullFold;
    const QChar character(unit);
    const QString folded = TextTools::fold(QString(character));
    if (folded.isEmpty()) return dropped;
    if (folded.size() != 1) return needsFullFold;
    const QChar result = folded[0];
    if (result.isMark() || result.isSurrogate() || result.combiningClass() != 0 ||
        result.unicode() == dropped || result.unicode() == needsFullFold || result.unicode() == unknownFold)
        return needsFullFold;
    return result.unicode();
}

// Folds the parts into one text, a blank between consecutive parts; false when a
// part needs the full fold.
bool foldParts(std::initializer_list<QStringView> parts, QString& folded) {
    qsizetype total = static_cast<qsizetype>(parts.size()) - 1;
    for (const QStringView part : parts) total += part.size();
    folded.resize(std::max<qsizetype>(total, 0));
    QChar* out = folded.data();
    qsizetype length = 0;
    bool first = true;
    for (const QStringView part : parts) {
        if (!first) out[length++] = QLatin1Char(' ');
        first = false;
        for (const QChar c : part) {
            const char16_t unit = c.unicode();
            if (unit < 0x80) {
                out[length++] = QChar(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
                continue;
            }
            char16_t mapped = foldTable[unit].load(std::memory_order_relaxed);
            if (mapped == unknownFold) {
                mapped = classifyFold(unit);
                foldTable[unit].store(mapped, std::memory_order_relaxed);
            }
            if (mapped == needsFullFold) return false;
            if (mapped != dropped) out[length++] = QChar(mapped);
        }
    }
    folded.truncate(length);
    return true;
}

QString searchFold(const QString& text) {
    QString folded;
    return foldParts({QStringView(text)}, folded) ? folded : TextTools::fold(text);
}

char16_t foldOf(char16_t unit) {
    char16_t mapped = foldTable[unit].load(std::memory_order_relaxed);
    if (mapped == unknownFold) {
        mapped = classifyFold(unit);
        foldTable[unit].store(mapped, std::memory_order_relaxed);
    }
    return mapped;
}

// The same fold straight from UTF-8 (valid, as every row's texts are) into UTF-8,
// appended to `out` from `length` on; false when a character needs the full fold.
// Characters outside the basic plane always do, as their UTF-16 halves do above.
bool foldUTF8(std::string_view text, QByteArray& out, qsizetype& length) {
    char* write = out.data() + length;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            *write++ = char(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++at;
            continue;
        }
        char16_t unit;
        if (lead < 0xE0) {
            unit = char16_t(((lead & 0x1F) << 6) | (at[1] & 0x3F));
            at += 2;
        } else if (lead < 0xF0) {
            unit = char16_t(((lead & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F));
            at += 3;
        } else {
            return false;
        }
        const char16_t mapped = foldOf(unit);
        if (mapped == needsFullFold) return false;
        if (mapped == dropped) continue;
        if (mapped < 0x80) {
            *write++ = char(mapped);
        } else if (mapped < 0x800) {
            *write++ = char(0xC0 | (mapped >> 6));
            *write++ = char(0x80 | (mapped & 0x3F));
        } else {
            *write++ = char(0xE0 | (mapped >> 12));
            *write++ = char(0x80 | ((mapped >> 6) & 0x3F));
            *write++ = char(0x80 | (mapped & 0x3F));
        }
    }
    length = write - out.data();
    return true;
}

std::string_view fileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::array<std::string_view, 7> searchedParts(const LibraryTrack& track) {
    using Text = LibraryTrack::Text;
    return {track.bytes(Text::title),         track.bytes(Text::artist), track.bytes(Text::album),
            track.bytes(Text::genre),         track.bytes(Text::year),   track.bytes(Text::category),
            fileName(track.bytes(Text::path))};
}

// Rows are short texts: finding the first byte with memchr and comparing the rest
// beats a general substring search with its set-up cost per row.
bool containsBytes(const char* text, size_t length, const QByteArray& word) {
    const size_t size = static_cast<size_t>(word.size());
    if (size == 0) return true;
    if (size > length) return false;
    const char first = word[0];
    const char* rest = word.constData() + 1;
    const char* end = text + (length - size) + 1;
    for (const char* at = text; at < end;) {
        at = static_cast<const char*>(std::memchr(at, first, static_cast<size_t>(end - at)));
        if (!at) return false;
        if (std::memcmp(at + 1, rest, size - 1) == 0) return true;
        ++at;
    }
    return false;
}

bool containsAll(const QByteArray& text, const QList<QByteArray>& words) {
    for (const QByteArray& word : words)
        if (!containsBytes(text.constData(), static_cast<size_t>(text.size()), word)) return false;
    return true;
}

// Most stored texts are plain ASCII: eight bytes at a time tell, before the full
// UTF-8 check is needed.
bool isASCII(const char* bytes, qsizetype size) {
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

quint64 sharedHash(const char* bytes, qsizetype size) {
    return std::hash<std::string_view>{}(std::string_view(bytes, size_t(size)));
}

} // namespace

QString LibraryTrack::text(Text field) const {
    const std::string_view utf8 = bytes(field);
    return utf8.empty() ? QString() : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

void LibraryTrack::setText(Text field, const QString& value) {
    // A block of the row's own, never one that other rows or copies read.
    const QByteArray replacement = value.toUtf8();
    auto own = QExplicitlySharedDataPointer<LibraryTrackTexts>(new LibraryTrackTexts);
    qsizetype total = replacement.size();
    for (int i = 0; i < textCount; ++i)
        if (Text(i) != field) total += qsizetype(spans[size_t(i)].size);
    own->bytes.reserve(total);
    std::array<Span, textCount> placed{};
    for (int i = 0; i < textCount; ++i) {
        const std::string_view part =
            Text(i) == field ? std::string_view(replacement.constData(), size_t(replacement.size()))
                             : bytes(Text(i));
        placed[size_t(i)] = {quint32(own->bytes.size()), quint32(part.size())};
        own->bytes.append(part.data(), qsizetype(part.size()));
    }
    spans = placed;
    texts = std::move(own);
}

std::optional<BPMSource> LibraryTrack::bpmSource() const {
    const int stored = (bits >> sourceShift) & 3;
    return stored == 0 ? std::nullopt : std::optional<BPMSource>(BPMSource(stored - 1));
}

void LibraryTrack::setBPMSource(std::optional<BPMSource> value) {
    bits = quint16((bits & ~(3 << sourceShift)) | ((value ? int(*value) + 1 : 0) << sourceShift));
}

std::optional<int> LibraryTrack::yearValue() const {
    const auto digits = TagReader::fourDigitYear(year());
    if (!digits) return std::nullopt;
    bool ok = false;
    const int value = digits->toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

LibraryTrack::SearchQuery::SearchQuery(const QString& query) {
    for (const QString& word : searchWords(query)) words.append(word.toUtf8());
}

QStringList LibraryTrack::searchWords(const QString& query) {
    QStringList words;
    for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words.append(searchFold(piece));
    return words;
}

bool LibraryTrack::matches(const QString& query) const { return matches(SearchQuery(query)); }

bool LibraryTrack::matches(const SearchQuery& query) const {
    if (query.isEmpty()) return true;
    QByteArray text;
    appendSearchText(text);
    return containsAll(text, query.words);
}

bool LibraryTrack::matchesWords(const QStringList& foldedWords) const {
    SearchQuery query{QString()};
    for (const QString& word : foldedWords) query.words.append(word.toUtf8());
    return matches(query);
}

qsizetype LibraryTrack::appendSearchText(QByteArray& out) const {
    const std::array<std::string_view, 7> parts = searchedParts(*this);
    const qsizetype from = out.size();
    qsizetype room = qsizetype(parts.size()) - 1;
    // A folded character takes at most half as many bytes again as the one it came
    // from (two bytes become three at worst).
    for (const std::string_view part : parts) room += qsizetype(part.size()) + qsizetype(part.size()) / 2;
    if (out.capacity() < from + room) out.reserve(std::max(from + room, out.capacity() + out.capacity() / 2));
    out.resize(from + room);
    qsizetype length = from;
    qsizetype fileNameAt = from;
    bool simple = true;
    for (size_t i = 0; i < parts.size() && simple; ++i) {
        if (i > 0) out.data()[length++] = ' ';
        if (i + 1 == parts.size()) fileNameAt = length;
        simple = foldUTF8(parts[i], out, length);
    }
    if (simple) {
        out.truncate(length);
        return fileNameAt;
    }
    // The file name folded apart from the rest gives the same text: a blank composes
    // with nothing and folding is otherwise per character.
    QString rest;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0) rest.append(QLatin1Char(' '));
        rest.append(QString::fromUtf8(parts[i].data(), qsizetype(parts[i].size())));
    }
    const std::string_view name = parts.back();
    out.truncate(from);
    out.append(TextTools::fold(rest).toUtf8());
    out.append(' ');
    fileNameAt = out.size();
    out.append(TextTools::fold(QString::fromUtf8(name.data(), qsizetype(name.size()))).toUtf8());
    return fileNameAt;
}

void LibraryTrack::appendMatchKey(std::string_view text, QByteArray& out) {
    const qsizetype from = out.size();
    out.resize(from + qsizetype(text.size()) + qsizetype(text.size()) / 2);
    qsizetype folded = from;
    if (!foldUTF8(text, out, folded)) {
        out.truncate(from);
        out.append(TextTools::key(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8());
        return;
    }
    // The folded text's runs of letters, digits and marks, one blank between runs;
    // compacted in place, as a run's blank always stands where a dropped character was.
    char* bytes = out.data();
    qsizetype read = from, write = from;
    bool inWord = false;
    while (read < folded) {
        const auto lead = static_cast<unsigned char>(bytes[read]);
        const qsizetype length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3; // folded text is in the basic plane
        bool keep;
        if (length == 1) {
            keep =
                (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || (lead >= '0' && lead <= '9');
        } else {
            const auto at = reinterpret_cast<const unsigned char*>(bytes + read);
            const char32_t point =
                length == 2 ? char32_t(((at[0] & 0x1F) << 6) | (at[1] & 0x3F))
                            : char32_t(((at[0] & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F));
            keep = QChar::isLetterOrNumber(point) || QChar::isMark(point);
        }
        if (keep) {
            if (!inWord && write > from) bytes[write++] = ' ';
            for (qsizetype i = 0; i < length; ++i) bytes[write++] = bytes[read + i];
        }
        inWord = keep;
        read += length;
    }
    out.truncate(write);
}

QString LibraryTrack::searchText() const {
    QByteArray text;
    appendSearchText(text);
    return QString::fromUtf8(text);
}

bool LibraryTrack::operator==(const LibraryTrack& other) const {
    for (int i = 0; i < textCount; ++i)
        if (bytes(Text(i)) != other.bytes(Text(i))) return false;
    // Absent numbers are stored as 0 and compared by their presence bits.
    return durationValue == other.durationValue && addedValue == other.addedValue &&
           loudnessValue == other.loudnessValue && bpmValue == other.bpmValue &&
           lastPlayedValue == other.lastPlayedValue && introValue == other.introValue &&
           playCountValue == other.playCountValue && bits == other.bits;
}

size_t qHash(const LibraryTrack& track, size_t seed) {
    QtPrivate::QHashCombine combine;
    for (int i = 0; i < LibraryTrack::textCount; ++i) {
        const std::string_view text = track.bytes(LibraryTrack::Text(i));
        seed = combine(seed, ::qHash(QByteArrayView(text.data(), qsizetype(text.size()))));
    }
    for (const double value : {track.durationValue, track.addedValue, track.loudnessValue, track.bpmValue,
                               track.lastPlayedValue, track.introValue})
        seed = combine(seed, value);
    seed = combine(seed, track.playCountValue);
    return combine(seed, track.bits);
}

// MARK: - Builder

LibraryTrack::Builder::Builder(qsizetype expectedBytes) : block(new LibraryTrackTexts) {
    block->bytes.reserve(expectedBytes);
}

LibraryTrack LibraryTrack::Builder::row() const {
    LibraryTrack track;
    track.texts = block;
    return track;
}

quint32 LibraryTrack::Builder::store(const char* utf8, qsizetype size) {
    const qsizetype offset = block->bytes.size();
    if (isASCII(utf8, size) || QByteArrayView(utf8, size).isValidUtf8()) {
        block->bytes.append(utf8, size);
    } else {
        block->bytes.append(QString::fromUtf8(utf8, size).toUtf8());
    }
    return quint32(offset);
}

void LibraryTrack::Builder::setText(LibraryTrack& track, Text field, const char* utf8, qsizetype size,
                                    bool shared) {
    Span& span = track.spans[size_t(field)];
    if (size <= 0) {
        span = {};
        return;
    }
    constexpr qsizetype sharedLimit = qsizetype(1) << 24;
    if (!shared || size >= sharedLimit) {
        span.offset = store(utf8, size);
        span.size = quint32(block->bytes.size() - span.offset);
        return;
    }
    // A small table, at most half full, that stays in the cache: once it holds its
    // share of texts, texts not yet in it are stored as they come. The texts that
    // repeat most (genres, years, categories, the usual artists) are in it by then.
    if (sharedTable.empty()) sharedTable.assign(sharedSlots, 0);
    const size_t mask = sharedTable.size() - 1;
    size_t slot = sharedHash(utf8, size) & mask;
    for (; sharedTable[slot]; slot = (slot + 1) & mask) {
        const quint64 entry = sharedTable[slot];
        // Stored texts are the valid form of what came in: equal input, equal entry.
        if (qsizetype(entry & 0xFFFFFF) != size) continue;
        if (std::memcmp(block->bytes.constData() + (entry >> 24), utf8, size_t(size)) != 0) continue;
        span = {quint32(entry >> 24), quint32(size)};
        return;
    }
    span.offset = store(utf8, size);
    span.size = quint32(block->bytes.size() - span.offset);
    // Only a text stored as it came in can be found again by its incoming bytes.
    if (sharedCount < qsizetype(sharedSlots / 2) && qsizetype(span.size) == size &&
        std::memcmp(block->bytes.constData() + span.offset, utf8, size_t(size)) == 0) {
        sharedTable[slot] = (quint64(span.offset) << 24) | quint64(size);
        ++sharedCount;
    }
}

void LibraryTrack::Builder::setTitleFromPath(LibraryTrack& track) {
    // The file name (trailing slashes aside) without its extension; a leading dot
    // is part of the name.
    const Span path = track.spans[size_t(Text::path)];
    std::string_view name = track.bytes(Text::path);
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    name = name.substr(start);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    track.spans[size_t(Text::title)] = {quint32(path.offset + start), quint32(name.size())};
}

LibraryTrack LibraryTrack::Builder::copyOf(const LibraryTrack& track) {
    LibraryTrack copy = track;
    copy.texts = block;
    for (int i = 0; i < textCount; ++i) {
        const Text field = Text(i);
        const std::string_view text = track.bytes(field);
        // The texts that repeat across a library, as a read stores them.
        const bool shared = field != Text::path && field != Text::title;
        setText(copy, field, text.data(), qsizetype(text.size()), shared);
    }
    return copy;
}

void LibraryTrack::Builder::newBlock(qsizetype expectedBytes) {
    if (block->bytes.capacity() > block->bytes.size() + block->bytes.size() / 8) block->bytes.squeeze();
    storedBefore += block->bytes.size();
    block = QExplicitlySharedDataPointer<LibraryTrackTexts>(new LibraryTrackTexts);
    block->bytes.reserve(expectedBytes);
    std::fill(sharedTable.begin(), sharedTable.end(), 0);
    sharedCount = 0;
}

void LibraryTrack::Builder::finish() {
    if (block->bytes.capacity() > block->bytes.size() + block->bytes.size() / 8) block->bytes.squeeze();
    sharedTable = {};
    sharedCount = 0;
}

} // namespace vorn
