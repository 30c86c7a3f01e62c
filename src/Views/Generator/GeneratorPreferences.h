#pragma once

#include <QString>

namespace vorn {

// The generator window's stored choices, with their defaults: the visible mode and the
// options of a run. A stored value of the wrong type reads as the default.
namespace GeneratorPreferences {

inline const QString modeKey = QStringLiteral("gen.mode");
inline const QString hoursKey = QStringLiteral("gen.hours");
inline const QString fillHourKey = QStringLiteral("gen.fillHour");
inline const QString replaceKey = QStringLiteral("gen.replace");

enum class Mode { clocks, weekPlan };
Mode mode(); // 1 is the week plan; every other value the clocks
void setMode(Mode mode);
int hours(); // shown within 1…24
void setHours(int hours);
double artistSep(); // minutes
void setArtistSep(double minutes);
double titleSep(); // hours
void setTitleSep(double hours);
bool fillHour();
void setFillHour(bool fill);
bool replacePending();
void setReplacePending(bool replace);
double slowBelow();
void setSlowBelow(double bpm);
double upFrom();
void setUpFrom(double bpm);

} // namespace GeneratorPreferences

} // namespace vorn
