/*
 * Computes when B starts against A, how long they overlap and how long the timeline is, and turns
 * a timeline position back into A's marker. Helpers first make times finite and hold speeds to
 * 0.5…2; of() then divides file time by rate, and startNextFor() multiplies it back.
 */
#include "Views/Editor/Transition.h"

#include "Core/TimeFormat.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

double finite(double value) { return std::isfinite(value) ? value : 0.0; }

double rate(const std::optional<double>& speed) {
    const double value = speed.value_or(1.0);
    if (!(value >= 0.5)) return 0.5; // below 0.5 or no number
    return std::min(value, 2.0);
}

double endOf(const PlaylistItem& item) {
    const double duration = finite(item.duration);
    return item.cueOut ? std::min(duration, finite(*item.cueOut)) : duration;
}

double airOf(const PlaylistItem& item) {
    return std::max(0.0, endOf(item) - finite(item.cueIn)) / rate(item.speed);
}

QString withComma(QString text) { return text.replace(QLatin1Char('.'), QLatin1Char(',')); }

} // namespace

// With A from 10 to 190 s at speed 1 and startNext at 184, airA is 180 and sB 174; a B of 200 s
// overlaps by 6 and transTotal is 376.
Transition Transition::of(const PlaylistItem& a, const std::optional<PlaylistItem>& b) {
    Transition t;
    t.rateA = rate(a.speed);
    t.rateB = b ? rate(b->speed) : 1.0;
    t.endA = endOf(a);
    t.airA = airOf(a);
    t.airB = b ? airOf(*b) : 0.0;
    const double cueIn = finite(a.cueIn);
    const double startNext = a.startNext ? finite(*a.startNext) : t.endA;
    t.sB = (startNext - cueIn) / t.rateA;
    // A B that ends before A overlaps only for its own length.
    t.overlap = t.sB < t.airA ? std::min(t.sB + t.airB, t.airA) - t.sB : 0.0;
    t.transTotal = std::max(t.airA, t.sB + t.airB) + 2;
    t.previewTransitionPoint = std::min(cueIn + t.sB * t.rateA, t.endA);
    return t;
}

double Transition::startNextFor(const PlaylistItem& a, double x) {
    const Transition t = of(a, std::nullopt);
    x = std::min(std::max(std::isnan(x) ? 0.0 : x, 0.0), t.airA + 120);
    // Returning endA itself avoids the rounding of dividing and multiplying by the rate.
    if (std::fabs(x - t.airA) < 0.0005) return t.endA;
    return finite(a.cueIn) + x * t.rateA;
}

QString Transition::overlapText(double overlap) {
    return withComma(QLocale::c().toString(finite(overlap), 'f', 2));
}

QString Transition::startText(double sB) { return withComma(TimeFormat::precise(finite(sB))); }

} // namespace vorn
