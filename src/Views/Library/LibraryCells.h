#pragma once

#include "Views/Library/LibraryColumn.h"

#include <QColor>
#include <QString>

namespace vorn {

class LibraryTrack;

// What one cell of the library table shows, worked out from the track alone: a text (always
// plain), its colour, an optional symbol before it and the hover help. Numbers never follow
// the C library's locale; a stored value that is no finite number shows as an empty cell.
// The desktop's interface fonts draw digits of one width, so number columns line up as they are.
struct LibraryCell {
    QString text;
    QColor colour;
    QString symbol; // a SymbolIcon name; empty: none
    QColor symbolColour;
    QString toolTip; // empty: none
    bool operator==(const LibraryCell&) const = default;
};

class LibraryCells {
public:
    LibraryCells() = delete;

    static LibraryCell cell(const LibraryTrack& track, LibraryColumn column);

    static LibraryCell title(const LibraryTrack& track);
    static LibraryCell plain(const QString& text); // artist, genre, year, album
    static LibraryCell duration(const LibraryTrack& track);
    static LibraryCell category(const LibraryTrack& track);
    static LibraryCell bpm(const LibraryTrack& track);
    static LibraryCell loudness(const LibraryTrack& track);
    static LibraryCell intro(const LibraryTrack& track);
    static LibraryCell added(const LibraryTrack& track);
    static LibraryCell lastPlayed(const LibraryTrack& track);
    static LibraryCell notes(const LibraryTrack& track);

    static QString bpmHint(const LibraryTrack& track);
    // A number as "%.1f" writes it in the C locale, with a decimal comma: "-14,0".
    static QString oneDecimal(double value);
    static QString lastPlayedHint(const LibraryTrack& track);

    static QColor primary();
    static QColor secondary();
    static QColor introColour();
    static QColor red(); // the desktop's standard red of warnings
};

} // namespace vorn
