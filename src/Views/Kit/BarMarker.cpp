/*
 * Turns a playlist item's optional times into coloured positions along its progress bar, with one
 * shared constant per colour and a hash over both marker fields.
 */
#include "Views/Kit/BarMarker.h"

#include <QHash>
#include <algorithm>

namespace vorn {

const QColor& BarMarker::introColor() { static const QColor c = QColor::fromRgbF(0.95f, 0.80f, 0.20f); return c; }
const QColor& BarMarker::startNextColor() { static const QColor c = QColor::fromRgbF(0.25f, 0.60f, 1.00f); return c; }
const QColor& BarMarker::fadeOutColor() { static const QColor c = QColor::fromRgbF(0.95f, 0.55f, 0.15f); return c; }

size_t qHash(const BarMarker& marker, size_t seed) {
    return ::qHashMulti(seed, marker.fraction, marker.color.rgba64().toArgb32());
}

QList<BarMarker> barMarkers(const PlaylistItem& item) {
    const double span = item.effectiveEnd() - item.cueIn;
    // Written as a negation so that a NaN span also ends here, before the division.
    if (!(span > 0)) return {};
    // With cue-in 10 and end 210, an intro end at 30 gives 20 / 200 = 0.1; times outside the span
    // stick to the nearer end.
    auto at = [&](double time) { return std::clamp((time - item.cueIn) / span, 0.0, 1.0); };
    QList<BarMarker> markers;
    if (item.introEnd) markers.push_back({at(*item.introEnd), BarMarker::introColor()});
    if (item.startNext) markers.push_back({at(*item.startNext), BarMarker::startNextColor()});
    if (item.fadeOut) markers.push_back({at(*item.fadeOut), BarMarker::fadeOutColor()});
    return markers;
}

} // namespace vorn
