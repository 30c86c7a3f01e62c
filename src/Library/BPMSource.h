#pragma once

#include <QString>
#include <optional>

namespace vorn {

// Where a stored tempo came from. The raw texts are what the track database keeps
// in `bpm_source`; they compare exactly ("Manual" is no source).
enum class BPMSource { tag, measured, manual };

QString toString(BPMSource source);
std::optional<BPMSource> bpmSourceFromString(const QString& text);
// The interface label in the chosen language ("uit tag", "gemeten", "handmatig").
QString label(BPMSource source);

} // namespace vorn
