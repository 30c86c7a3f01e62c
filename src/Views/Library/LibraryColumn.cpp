/*
 * Holds the fixed table of the library's columns and works out the sort order that follows a click
 * on a header. The sort functions take and return plain lists, so the caller keeps the current
 * order.
 */
#include "Views/Library/LibraryColumn.h"

#include "Core/AppLanguage.h"

#include <algorithm>

namespace vorn {

const QList<LibraryColumnInfo>& libraryColumns() {
    // The rows must stand in the order of the enum, because libraryColumnInfo uses the enum value
    // as its index. The list is built once, so references into it stay valid.
    static const QList<LibraryColumnInfo> columns{
        {LibraryColumn::title, "Titel", 140, 240, true},
        {LibraryColumn::artist, "Artiest", 100, 180, true},
        {LibraryColumn::genre, "Genre", 60, 110, true},
        {LibraryColumn::year, "Jaar", 40, 50, true}, // as text: "1999", "ca. 1970", "2001-05"
        {LibraryColumn::album, "Album", 80, 160, true},
        {LibraryColumn::bpm, "BPM", 34, 42, false},
        {LibraryColumn::category, "Rubriek", 50, 80, true},
        {LibraryColumn::duration, "Duur", 50, 60, false},
        {LibraryColumn::loudness, "LUFS", 40, 50, false},
        {LibraryColumn::intro, "Intro", 34, 44, false},
        {LibraryColumn::added, "Toegevoegd", 70, 84, false},
        {LibraryColumn::lastPlayed, "Laatst gespeeld", 90, 118, false},
        {LibraryColumn::notes, "Opmerkingen", 80, 160, true},
    };
    return columns;
}

const LibraryColumnInfo& libraryColumnInfo(LibraryColumn column) { return libraryColumns()[int(column)]; }

QString libraryColumnHeader(LibraryColumn column) { return L(libraryColumnInfo(column).header); }

LibrarySortOrder defaultLibrarySortOrder() { return {{LibraryColumn::artist, true}, {LibraryColumn::title, true}}; }

LibrarySortOrder afterHeaderClick(LibrarySortOrder order, LibraryColumn column) {
    if (!order.isEmpty() && order.first().column == column) {
        order.first().ascending = !order.first().ascending;
        return order;
    }
    // The old key is removed first, so a column occurs once. From artist, title a click on title
    // gives title, artist, both ascending; a second click only turns title to descending.
    order.removeIf([column](const LibrarySortKey& key) { return key.column == column; });
    order.prepend({column, true});
    return order;
}

} // namespace vorn
