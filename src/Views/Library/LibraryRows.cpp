#include "Views/Library/LibraryRows.h"

#include "Library/Library.h"
#include "Views/Library/LibraryTextOrder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>

namespace vorn {

namespace {

std::optional<LibraryTrack::Text> textField(LibraryColumn column) {
    using Text = LibraryTrack::Text;
    switch (column) {
    case LibraryColumn::title:
        return Text::title;
    case LibraryColumn::artist:
        return Text::artist;
    case LibraryColumn::genre:
        return Text::genre;
    case LibraryColumn::year:
        return Text::year;
    case LibraryColumn::album:
        return Text::album;
    case LibraryColumn::category:
        return Text::category;
    case LibraryColumn::notes:
        return Text::notes;
    default:
        return std::nullopt;
    }
}

// The place of every text met in each text column, kept for the whole run: a window opened
// again, or a reload after an edit, only places the texts it has not met.
LibraryTextOrder& textOrder(LibraryColumn column) {
    static std::array<std::unique_ptr<LibraryTextOrder>, 13> orders;
    std::unique_ptr<LibraryTextOrder>& order = orders[size_t(column)];
    if (!order) order = std::make_unique<LibraryTextOrder>();
    return *order;
}

// What a non-finite stored value sorts as: the key of an absent one.
double finiteOr(double value, double absent) { return std::isfinite(value) ? value : absent; }

} // namespace

LibraryRows::LibraryRows(const Library& library)
    : library(library), keyedRows(library.tracks().constData()), keyedCount(library.tracks().size()) {}

LibraryRows::~LibraryRows() = default;

void LibraryRows::tracksChanged() {
    // The library sets the missing flags of rows it has published in place, in the same
    // list; every new read is a new list, made while the old one still lived, so it has
    // another address. The same list means the same texts in the same places.
    const QList<LibraryTrack>& tracks = library.tracks();
    const bool sameRows = tracks.constData() == keyedRows && tracks.size() == keyedCount && keyedCount > 0;
    keyedRows = tracks.constData();
    keyedCount = tracks.size();
    if (sameRows) return;
    for (std::vector<qint64>& column : keys) column = {};
}

double LibraryRows::numberKey(const LibraryTrack& track, LibraryColumn column) {
    switch (column) {
    case LibraryColumn::bpm:
        return finiteOr(track.bpmSort(), 0);
    case LibraryColumn::loudness:
        return finiteOr(track.loudnessSort(), -100);
    case LibraryColumn::intro:
        return finiteOr(track.introSort(), -1);
    case LibraryColumn::lastPlayed:
        return finiteOr(track.lastPlayedSort(), 0);
    case LibraryColumn::duration:
        return finiteOr(track.duration(), 0);
    case LibraryColumn::added:
        return finiteOr(track.added(), 0);
    default:
        return 0;
    }
}

const std::vector<qint64>& LibraryRows::textKeys(LibraryColumn column) {
    std::vector<qint64>& made = keys[size_t(column)];
    const QList<LibraryTrack>& tracks = library.tracks();
    if (!made.empty() || tracks.isEmpty()) return made;
    const LibraryTrack::Text field = *textField(column);
    std::vector<std::string_view> texts;
    texts.reserve(size_t(tracks.size()));
    for (const LibraryTrack& track : tracks) texts.push_back(track.bytes(field));
    made = textOrder(column).ranks(texts);
    return made;
}

void LibraryRows::sort(QList<qsizetype>& positions, const LibrarySortOrder& order) {
    if (order.isEmpty() || positions.size() < 2) return;
    struct Key {
        const std::vector<qint64>* ranks; // text column
        LibraryColumn column;
        bool ascending;
    };
    std::vector<Key> sortKeys;
    for (const LibrarySortKey& key : order)
        sortKeys.push_back({textField(key.column) ? &textKeys(key.column) : nullptr, key.column, key.ascending});
    const QList<LibraryTrack>& tracks = library.tracks();
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        for (const Key& key : sortKeys) {
            if (key.ranks) {
                const qint64 x = (*key.ranks)[size_t(a)], y = (*key.ranks)[size_t(b)];
                if (x != y) return key.ascending ? x < y : x > y;
            } else {
                const double x = numberKey(tracks[a], key.column), y = numberKey(tracks[b], key.column);
                if (x != y) return key.ascending ? x < y : x > y;
            }
        }
        return false;
    });
}

QList<qsizetype> LibraryRows::rows(const std::optional<LibraryFilter>& filter, const QString& query,
                                   const LibrarySortOrder& order) {
    QList<qsizetype> positions = library.trackIndexes(filter.value_or(LibraryFilter::all()), query);
    sort(positions, order);
    return positions;
}

} // namespace vorn
