#pragma once

#include "Core/PlaylistItem.h"

#include <QColor>
#include <QList>

namespace vorn {

// One marker line on a progress bar: a position along the bar (0 left, 1 right) and its colour.
struct BarMarker {
    double fraction = 0;
    QColor color;

    // The fixed marker colours (not part of Theme): intro end, start-next point, fade-out start.
    static const QColor& introColor();
    static const QColor& startNextColor();
    static const QColor& fadeOutColor();

    bool operator==(const BarMarker& other) const { return fraction == other.fraction && color == other.color; }
};

size_t qHash(const BarMarker& marker, size_t seed = 0);

// The markers of an item's progress bar over its played span (cue-in to end): intro end,
// start-next and fade-out start, each only when the item has it; none when the span is empty.
QList<BarMarker> barMarkers(const PlaylistItem& item);

} // namespace vorn
