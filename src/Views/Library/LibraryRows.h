#pragma once

#include "Library/LibraryFilter.h"
#include "Views/Library/LibraryColumn.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace vorn {

class Library;
class LibraryTrack;

// The rows the library window shows: the library's selection for the filter (none counts as
// all tracks) and the search, as positions in Library::tracks(), sorted by the sort order.
// Text columns sort in the standard order of names, number columns by the track's sort
// keys; a value that is no finite number sorts as an absent one. The per-row keys of a text
// column are made the first time it sorts after a change of rows, from the place of each
// text in the standard order, which every window of the run shares. Main thread.
class LibraryRows {
public:
    explicit LibraryRows(const Library& library);
    ~LibraryRows();
    LibraryRows(const LibraryRows&) = delete;
    LibraryRows& operator=(const LibraryRows&) = delete;

    // At every Library::tracksChanged: the keys of the earlier rows no longer hold, unless
    // only the rows' missing flags changed.
    void tracksChanged();
    QList<qsizetype> rows(const std::optional<LibraryFilter>& filter, const QString& query,
                          const LibrarySortOrder& order);
    void sort(QList<qsizetype>& positions, const LibrarySortOrder& order);

    // The number a number column sorts a track by.
    static double numberKey(const LibraryTrack& track, LibraryColumn column);

private:
    const std::vector<qint64>& textKeys(LibraryColumn column);

    const Library& library;
    static constexpr size_t columnCount = 13;
    std::array<std::vector<qint64>, columnCount> keys; // per row of Library::tracks(); empty: not made yet
    const void* keyedRows = nullptr; // the rows of the last tracksChanged
    qsizetype keyedCount = 0;
};

} // namespace vorn
