#pragma once

#include "Scheduling/PlaylistGenerator.h"

#include <QString>
#include <QWidget>

namespace vorn {

// One line of a generated block: its start, the track, the details or category with the
// relaxed rule in the warning colour, and the track's length.
class ResultRow : public QWidget {
    Q_OBJECT
public:
    ResultRow(const GeneratedEntry& entry, const QString& time, QWidget* parent = nullptr);

    // "Artiest – Titel", or the title alone for an empty artist.
    static QString trackLine(const LibraryTrack& track);
    // Genre, year and the rounded BPM that are present, joined with " · ".
    static QString details(const LibraryTrack& track);
};

} // namespace vorn
