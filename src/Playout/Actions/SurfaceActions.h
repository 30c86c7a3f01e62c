#pragma once

#include "Playout/Actions/SurfaceAction.h"

namespace vorn {

class Station;

// The one dispatcher every control input ends in: keypads, MIDI, the console link,
// the remote control and timed events all press their actions here. Main thread
// only; it never waits and starts no background work.
class SurfaceActions {
public:
    SurfaceActions() = delete;

    // Carries the action out on the shared station, its jingle bank and the ON AIR switch.
    static void press(const SurfaceAction& action);
    // The same on a given station.
    static void press(const SurfaceAction& action, Station& station);
};

} // namespace vorn
