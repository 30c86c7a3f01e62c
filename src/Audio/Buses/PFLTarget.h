#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// Where a deck's pre-fade listen sounds: the PFL output (the preview bus) or the deck's own output.
enum class PFLTarget { pflOutput, playerOutput };

QString toString(PFLTarget target);
std::optional<PFLTarget> pflTargetFromString(const QString& text);
const QList<PFLTarget>& allPFLTargets();
QString label(PFLTarget target);

} // namespace vorn
