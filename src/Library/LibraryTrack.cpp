#include "Library/LibraryTrack.h"

#include "Core/TextTools.h"
#include "Library/TagReader.h"

#include <QHash>
#include <QStringList>

namespace vorn {

namespace {

// Most tags are plain ASCII, where folding is lower-casing; the full Unicode fold
// (decompose, drop accents, case-fold) only runs for texts that need it.
QString searchFold(const QString& text) {
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? text.toLower() : TextTools::fold(text);
}

QString fileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString joinedSearchText(const LibraryTrack& track) {
    const QChar blank(QLatin1Char(' '));
    return track.title + blank + track.artist + blank + track.album + blank + track.genre + blank + track.year + blank
        + track.category + blank + fileName(track.path);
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

QStringList LibraryTrack::searchWords(const QString& query) {
    QStringList words;
    for (const QString& piece : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) words.append(searchFold(piece));
    return words;
}

bool LibraryTrack::matches(const QString& query) const { return matchesWords(searchWords(query)); }

bool LibraryTrack::matchesWords(const QStringList& foldedWords) const {
    if (foldedWords.isEmpty()) return true;
    const QString folded = foldedSearchText.isEmpty() ? searchFold(joinedSearchText(*this)) : QString();
    const QString& text = foldedSearchText.isEmpty() ? folded : foldedSearchText;
    for (const QString& word : foldedWords)
        if (!text.contains(word)) return false;
    return true;
}

void LibraryTrack::refreshSearchText() { foldedSearchText = searchFold(joinedSearchText(*this)); }

QString LibraryTrack::searchText() const {
    return foldedSearchText.isEmpty() ? searchFold(joinedSearchText(*this)) : foldedSearchText;
}

bool LibraryTrack::operator==(const LibraryTrack& other) const {
    return path == other.path && title == other.title && artist == other.artist && album == other.album
        && genre == other.genre && year == other.year && duration == other.duration && edited == other.edited
        && hasMarkers == other.hasMarkers && added == other.added && loudness == other.loudness && bpm == other.bpm
        && bpmSource == other.bpmSource && category == other.category && lastPlayed == other.lastPlayed
        && playCount == other.playCount && intro == other.intro && missing == other.missing && notes == other.notes;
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
