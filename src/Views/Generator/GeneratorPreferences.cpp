/*
 * Maps each choice of the generator window to a key in Settings and keeps no copy, so every getter
 * asks the store again. The tempo getters go through Tempo, while their setters write Tempo's keys
 * directly.
 */
#include "Views/Generator/GeneratorPreferences.h"

#include "Core/Settings.h"
#include "Scheduling/PlaylistGenerator.h"
#include "Scheduling/ProgramClock.h"

#include <algorithm>

namespace vorn::GeneratorPreferences {

namespace {
// Supplies the fallbacks for the hours, both separations and filling the hour, so a default
// changed in GeneratorSettings applies here too.
const GeneratorSettings defaults;
}

Mode mode() { return Settings::integer(modeKey, 0) == 1 ? Mode::weekPlan : Mode::clocks; }
void setMode(Mode mode) { Settings::setInteger(modeKey, mode == Mode::weekPlan ? 1 : 0); }

// Clamped as a 64-bit number before narrowing to int: 0 reads as 1 and 100 as 24. The setter
// stores its argument unclamped.
int hours() { return int(std::clamp<qint64>(Settings::integer(hoursKey, defaults.hours), 1, 24)); }
void setHours(int hours) { Settings::setInteger(hoursKey, hours); }

double artistSep() { return Settings::number(GeneratorSettings::artistSepKey, defaults.artistSep); }
void setArtistSep(double minutes) { Settings::setNumber(GeneratorSettings::artistSepKey, minutes); }

double titleSep() { return Settings::number(GeneratorSettings::titleSepKey, defaults.titleSep); }
void setTitleSep(double hours) { Settings::setNumber(GeneratorSettings::titleSepKey, hours); }

bool fillHour() { return Settings::flag(fillHourKey, defaults.fillHour); }
void setFillHour(bool fill) { Settings::setFlag(fillHourKey, fill); }

bool replacePending() { return Settings::flag(replaceKey, false); }
void setReplacePending(bool replace) { Settings::setFlag(replaceKey, replace); }

double slowBelow() { return Tempo::slowBelow(); }
void setSlowBelow(double bpm) { Settings::setNumber(Tempo::slowBelowKey, bpm); }

double upFrom() { return Tempo::upFrom(); }
void setUpFrom(double bpm) { Settings::setNumber(Tempo::upFromKey, bpm); }

} // namespace vorn::GeneratorPreferences
