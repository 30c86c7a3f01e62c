/*
 * Maps each BPMSource to its raw text and back, and to a translated label; both raw directions
 * must spell the texts alike for stored values to round-trip.
 */
#include "Library/BPMSource.h"

#include "Core/AppLanguage.h"

namespace vorn {

QString toString(BPMSource source) {
    switch (source) {
    case BPMSource::tag:
        return QStringLiteral("tag");
    case BPMSource::measured:
        return QStringLiteral("measured");
    case BPMSource::manual:
        return QStringLiteral("manual");
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

std::optional<BPMSource> bpmSourceFromString(const QString& text) {
    if (text == QLatin1String("tag")) return BPMSource::tag;
    if (text == QLatin1String("measured")) return BPMSource::measured;
    if (text == QLatin1String("manual")) return BPMSource::manual;
    // Empty text lands here too.
    return std::nullopt;
}

QString label(BPMSource source) {
    switch (source) {
    case BPMSource::tag:
        return L("uit tag");
    case BPMSource::measured:
        return L("gemeten");
    case BPMSource::manual:
        return L("handmatig");
    }
    return {};
}

} // namespace vorn
