#pragma once

#include "Core/PlaylistItem.h"

#include <QString>
#include <optional>

namespace vorn {

// The numbers of the transition timeline of an item A and the item B that follows it.
// Timeline time is seconds of air time from A's cue-in: A plays from 0 to airA, B from
// sB to sB + airB. Every number is finite whatever the items hold (a time that is no
// number counts as 0, a speed as 0.5).
struct Transition {
    double rateA = 1;
    double rateB = 1;
    double endA = 0; // file time
    double airA = 0;
    double airB = 0;
    double sB = 0;
    double overlap = 0;
    double transTotal = 2;
    double previewTransitionPoint = 0; // file time of A at which a preview starts B

    static Transition of(const PlaylistItem& a, const std::optional<PlaylistItem>& b);

    // A's start-next marker that starts B at timeline time x: from A's cue-in up to 120 s
    // after A's end, on A's end exactly when x lies within half a millisecond of it.
    static double startNextFor(const PlaylistItem& a, double x);

    // "6,00": seconds with two decimals and a decimal comma.
    static QString overlapText(double overlap);
    // "2:54,000": minutes, seconds and milliseconds with a decimal comma; below 0 shows 0.
    static QString startText(double sB);
};

} // namespace vorn
