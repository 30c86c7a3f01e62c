/*
 * Holds what is particular to each editor marker: its stored name, label, key, colour, and how it
 * is read from and written to a playlist item. position() and set() speak in file time and
 * translate where the item stores something else, as with the fade-in, which is kept as a length.
 * set() also keeps the cue points apart and lets a start-next marker follow the end.
 */
#include "Views/Editor/MarkerKind.h"

#include "Core/AppLanguage.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// A time that is no finite number counts as 0, so no NaN slips through std::min/max
// (which pass one on depending on the argument order).
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

// The item's end in file time: cue-out where set, but never past the file's duration.
double endOf(const PlaylistItem& item) {
    const double duration = finite(item.duration);
    return item.cueOut ? std::min(duration, finite(*item.cueOut)) : duration;
}

} // namespace

QString toString(MarkerKind kind) {
    switch (kind) {
    case MarkerKind::cueIn:
        return QStringLiteral("cueIn");
    case MarkerKind::fadeIn:
        return QStringLiteral("fadeIn");
    case MarkerKind::intro:
        return QStringLiteral("intro");
    case MarkerKind::startNext:
        return QStringLiteral("startNext");
    case MarkerKind::fadeOut:
        return QStringLiteral("fadeOut");
    case MarkerKind::cueOut:
        return QStringLiteral("cueOut");
    }
    return {};
}

std::optional<MarkerKind> markerKindFromString(const QString& text) {
    // Looks the name up through toString(), so both directions share one list of names.
    for (MarkerKind kind : allMarkerKinds())
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

QList<MarkerKind> allMarkerKinds() {
    // In the order of the enum values; the marker table fills its rows from this list and then
    // finds them by that value.
    return {MarkerKind::cueIn,     MarkerKind::fadeIn,  MarkerKind::intro,
            MarkerKind::startNext, MarkerKind::fadeOut, MarkerKind::cueOut};
}

QString label(MarkerKind kind) {
    switch (kind) {
    case MarkerKind::cueIn:
        return L("Cue in");
    case MarkerKind::fadeIn:
        return L("Einde fade-in");
    case MarkerKind::intro:
        return L("Einde intro");
    case MarkerKind::startNext:
        return L("Start volgende (overgang)");
    case MarkerKind::fadeOut:
        return L("Begin fade-out");
    case MarkerKind::cueOut:
        return L("Cue out");
    }
    return {};
}

QString key(MarkerKind kind) { return QString::number(int(kind) + 1); }

QColor color(MarkerKind kind) {
    switch (kind) {
    case MarkerKind::cueIn:
        return QColor::fromRgbF(0.30f, 0.85f, 0.40f);
    case MarkerKind::fadeIn:
        return QColor::fromRgbF(0.55f, 0.85f, 0.75f);
    case MarkerKind::intro:
        return QColor::fromRgbF(0.95f, 0.80f, 0.20f);
    case MarkerKind::startNext:
        return QColor::fromRgbF(0.25f, 0.60f, 1.00f);
    case MarkerKind::fadeOut:
        return QColor::fromRgbF(0.95f, 0.55f, 0.15f);
    case MarkerKind::cueOut:
        return QColor::fromRgbF(0.95f, 0.25f, 0.25f);
    }
    return {};
}

std::optional<double> position(MarkerKind kind, const PlaylistItem& item) {
    switch (kind) {
    case MarkerKind::cueIn:
        return item.cueIn;
    case MarkerKind::fadeIn:
        if (!item.fadeIn) return std::nullopt;
        // The item stores the fade-in's length, so cue-in 2 with a fade-in of 3 puts the marker at
        // 5.
        return item.cueIn + *item.fadeIn;
    case MarkerKind::intro:
        return item.introEnd;
    case MarkerKind::startNext:
        return item.startNext;
    case MarkerKind::fadeOut:
        return item.fadeOut;
    case MarkerKind::cueOut:
        return item.cueOut;
    }
    return std::nullopt;
}

void set(MarkerKind kind, std::optional<double> value, PlaylistItem& item) {
    const double duration = finite(item.duration);
    std::optional<double> v;
    // Keeps the marker within the file. Only NaN is replaced up front, so plus infinity still ends
    // at the duration instead of at 0.
    if (value) v = std::min(duration, std::max(std::isnan(*value) ? 0.0 : *value, 0.0));

    switch (kind) {
    case MarkerKind::cueIn: {
        // Never closer than 0.1 s to the end, and never before the file's start: on a file
        // shorter than 0.1 s the end rule alone would put it below 0.
        const double end = endOf(item);
        // Clearing means 0 here, as cue-in has no unset state. The fade-in's length is left as it
        // is, so the end of the fade-in moves along with cue-in.
        item.cueIn = std::max(0.0, std::min(end - 0.1, v.value_or(0.0)));
        break;
    }
    case MarkerKind::fadeIn:
        // A marker placed before cue-in gives a fade-in of length 0, which still counts as set.
        if (v) item.fadeIn = std::max(*v - finite(item.cueIn), 0.0);
        else item.fadeIn.reset();
        break;
    case MarkerKind::intro:
        item.introEnd = v;
        break;
    case MarkerKind::startNext:
        item.startNext = v;
        break;
    case MarkerKind::fadeOut:
        item.fadeOut = v;
        break;
    case MarkerKind::cueOut: {
        // Has to be read before cueOut changes, or the old end is lost. With cue-out and
        // start-next both at 180, moving cue-out to 170 takes start-next to 170. Clearing cue-out
        // takes it to the end of the file.
        const double oldEnd = endOf(item);
        // Cue-out stays at least 0.1 s after cue-in, the counterpart of the limit on cue-in.
        if (v) item.cueOut = std::max(*v, finite(item.cueIn) + 0.1);
        else item.cueOut.reset();
        // A start-next marker that sat on the old end moves with the end.
        if (item.startNext && std::fabs(*item.startNext - oldEnd) <= 0.005) item.startNext = endOf(item);
        break;
    }
    }
}

} // namespace vorn
