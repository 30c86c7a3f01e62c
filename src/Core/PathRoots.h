#pragma once

#include <QString>

namespace vorn {

// The one place that decides where the program keeps its files. Every root
// follows the XDG variables (HOME, XDG_DATA_HOME, XDG_STATE_HOME, the user's
// music folder), so tests move all of them by setting the environment.
class PathRoots {
public:
    static QString applicationSupport(); // ".../Vorn": database, state, plans
    static QString music();              // ".../Vorn Playout" in the music folder
    static QString logs();               // ".../Vorn Playout" in the XDG state folder
    static QString stateHome();          // $XDG_STATE_HOME or ~/.local/state
    static QString temporary();          // the user's temporary folder
    // The folder of the program's shipped data (manual, pages, tables): $VORN_RESOURCES when
    // set, else the share folder beside the installed program, else the source tree's
    // resources (a run from the build tree), else the build's install prefix.
    static QString resources();
    // The program's icon file: among the shipped data, else where an install put it for
    // the desktop beside the installed program (share/icons/hicolor); empty when neither.
    static QString iconFile();
};

} // namespace vorn
