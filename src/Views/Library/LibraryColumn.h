#pragma once

#include <QList>
#include <QString>

namespace vorn {

// The thirteen columns of the library table, in their order, with the header, the widths
// and the kind of value each sorts by.
enum class LibraryColumn { title, artist, genre, year, album, bpm, category, duration, loudness, intro, added, lastPlayed, notes };

struct LibraryColumnInfo {
    LibraryColumn column;
    const char* header; // looked up in the interface language
    int minWidth;
    int idealWidth;
    bool text; // sorts in the standard order of texts; else by a number
};

const QList<LibraryColumnInfo>& libraryColumns();
const LibraryColumnInfo& libraryColumnInfo(LibraryColumn column);
QString libraryColumnHeader(LibraryColumn column);

// One entry of the table's sort order.
struct LibrarySortKey {
    LibraryColumn column = LibraryColumn::artist;
    bool ascending = true;
    bool operator==(const LibrarySortKey&) const = default;
};
using LibrarySortOrder = QList<LibrarySortKey>;

// Artist, then title, both ascending.
LibrarySortOrder defaultLibrarySortOrder();
// A click on a column's header: its key moves to the front, ascending; when it is in front
// already its direction turns.
LibrarySortOrder afterHeaderClick(LibrarySortOrder order, LibraryColumn column);

} // namespace vorn
