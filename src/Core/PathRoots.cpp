#include "Core/PathRoots.h"

#include <QDir>
#include <QStandardPaths>

namespace vorn {

QString PathRoots::applicationSupport() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorn");
}

QString PathRoots::music() {
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + QStringLiteral("/Vorn Playout");
}

QString PathRoots::logs() { return stateHome() + QStringLiteral("/Vorn Playout"); }

QString PathRoots::stateHome() {
    // Qt 6.4 has no standard location for the XDG state folder.
    const QString fromEnvironment = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString PathRoots::temporary() { return QDir::tempPath(); }

} // namespace vorn
