#pragma once

#include "Core/PlaylistItem.h"

#include <QColor>
#include <QString>
#include <optional>

namespace vorn {

// A stretch of an item that a player's bar can run over instead of the whole item: the
// intro while it plays, the end from the start-next marker on.
struct PlayerBarSegment {
    double from = 0; // file seconds
    double to = 0;
    QString label;   // shown as it stands
    QColor color;

    // The segment that contains the file position, or none.
    static std::optional<PlayerBarSegment> at(const PlaylistItem& item, double position);

    bool operator==(const PlayerBarSegment&) const = default;
};

} // namespace vorn
