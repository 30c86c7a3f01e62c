/*
 * Turns a pre-fade listen target into text and back; parsing compares against toString's own
 * output, so both directions stay in step.
 */
#include "Audio/Buses/PFLTarget.h"

#include "Core/AppLanguage.h"

namespace vorn {

QString toString(PFLTarget target) {
    return target == PFLTarget::pflOutput ? QStringLiteral("pflOutput") : QStringLiteral("playerOutput");
}

std::optional<PFLTarget> pflTargetFromString(const QString& text) {
    for (PFLTarget target : allPFLTargets())
        if (toString(target) == text) return target;
    // The match is exact and case-sensitive, so "PFLOutput" ends here.
    return std::nullopt;
}

const QList<PFLTarget>& allPFLTargets() {
    // A target left out here would never be parsed.
    static const QList<PFLTarget> all{PFLTarget::pflOutput, PFLTarget::playerOutput};
    return all;
}

QString label(PFLTarget target) {
    return target == PFLTarget::pflOutput ? L("PFL-uitgang") : L("Eigen uitgang");
}

} // namespace vorn
