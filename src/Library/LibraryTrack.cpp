#include "Library/LibraryTrack.h"

#include "Core/TextTools.h"
#include "Library/TagReader.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstring>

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

QStringView fileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringView(path) : QStringView(path).mid(slash + 1);
}

QString searchTextOf(const LibraryTrack& track) {
    QString folded;
    const QStringView name = fileName(track.path);
    if (foldParts({track.title, track.artist, track.album, track.genre, track.year, track.category, name},
                  folded))
        return folded;
    const QChar blank(QLatin1Char(' '));
    return TextTools::fold(track.title + blank + track.artist + blank + track.album + blank + track.genre +
                           blank + track.year + blank + track.category + blank + name.toString());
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

} // namespace

std::optional<int> LibraryTrack::yearValue() const {
    const auto digits = TagReader::fourDigitYear(year);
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
    if (!foldedSearchText.isEmpty()) return containsAll(foldedSearchText, query.words);
    return containsAll(searchTextOf(*this).toUtf8(), query.words);
}

bool LibraryTrack::matchesWords(const QStringList& foldedWords) const {
    SearchQuery query{QString()};
    for (const QString& word : foldedWords) query.words.append(word.toUtf8());
    return matches(query);
}

void LibraryTrack::refreshSearchText() { foldedSearchText = searchTextOf(*this).toUtf8(); }

QString LibraryTrack::searchText() const {
    return foldedSearchText.isEmpty() ? searchTextOf(*this) : QString::fromUtf8(foldedSearchText);
}

bool LibraryTrack::operator==(const LibraryTrack& other) const {
    return path == other.path && title == other.title && artist == other.artist && album == other.album &&
           genre == other.genre && year == other.year && duration == other.duration &&
           edited == other.edited && hasMarkers == other.hasMarkers && added == other.added &&
           loudness == other.loudness && bpm == other.bpm && bpmSource == other.bpmSource &&
           category == other.category && lastPlayed == other.lastPlayed && playCount == other.playCount &&
           intro == other.intro && missing == other.missing && notes == other.notes;
}

size_t qHash(const LibraryTrack& track, size_t seed) {
    QtPrivate::QHashCombine combine;
    const auto optionalHash = [](const std::optional<double>& value) {
        return value ? ::qHash(*value) + 1 : size_t(0);
    };
    seed = combine(seed, track.path);
    seed = combine(seed, track.title);
    seed = combine(seed, track.artist);
    seed = combine(seed, track.album);
    seed = combine(seed, track.genre);
    seed = combine(seed, track.year);
    seed = combine(seed, track.duration);
    seed = combine(seed, track.edited);
    seed = combine(seed, track.hasMarkers);
    seed = combine(seed, track.added);
    seed = combine(seed, optionalHash(track.loudness));
    seed = combine(seed, optionalHash(track.bpm));
    seed = combine(seed, track.bpmSource ? toString(*track.bpmSource) : QString());
    seed = combine(seed, track.category);
    seed = combine(seed, optionalHash(track.lastPlayed));
    seed = combine(seed, track.playCount);
    seed = combine(seed, optionalHash(track.intro));
    seed = combine(seed, track.missing);
    seed = combine(seed, track.notes);
    return seed;
}

} // namespace vorn
