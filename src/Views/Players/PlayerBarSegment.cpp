/*
 * Picks the bar's segment by comparing a file position with the item's markers, the intro before
 * the tail.
 */
#include "Views/Players/PlayerBarSegment.h"

namespace vorn {

std::optional<PlayerBarSegment> PlayerBarSegment::at(const PlaylistItem& item, double position) {
    // With cueIn 2.0, an introEnd of 2.5 gives no segment and 2.6 does.
    if (item.introEnd && *item.introEnd > item.cueIn + 0.5 && position < *item.introEnd)
        return PlayerBarSegment{item.cueIn, *item.introEnd, QStringLiteral("INTRO"), QColor::fromRgbF(0.95f, 0.80f, 0.20f)};
    const double end = item.effectiveEnd();
    if (item.startNext && *item.startNext > item.cueIn && *item.startNext < end - 0.5 && position >= *item.startNext)
        return PlayerBarSegment{*item.startNext, end, QString::fromUtf8("NEXT → END"),
                                QColor::fromRgbF(0.25f, 0.60f, 1.00f)};
    return std::nullopt;
}

} // namespace vorn
