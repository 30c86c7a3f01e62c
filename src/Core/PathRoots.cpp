/*
 * Works out each folder from the environment and Qt's standard locations on every call, with
 * nothing cached and no folder created. logs() builds on stateHome(), and iconFile() looks first
 * inside what resources() returns.
 */
#include "Core/PathRoots.h"

#include "Core/Product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    // An unset, empty or relative value is not absolute and falls through to the folder under
    // home.
    if (QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

QString PathRoots::temporary() { return QDir::tempPath(); }

QString PathRoots::resources() {
    const QString fromEnvironment = qEnvironmentVariable("VORN_RESOURCES");
    // Taken without a look at the disk, so a set path wins even when no such folder exists.
    if (QDir::isAbsolutePath(fromEnvironment)) return QDir::cleanPath(fromEnvironment);
    QStringList candidates;
    // applicationDirPath() needs the application object; before that exists, this candidate is
    // left out.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vorn-playout");
#ifdef VORN_SOURCE_RESOURCES
    candidates << QStringLiteral(VORN_SOURCE_RESOURCES);
#endif
#ifdef VORN_INSTALLED_RESOURCES
    candidates << QStringLiteral(VORN_INSTALLED_RESOURCES);
#endif
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
    // When no candidate is a folder, the last one is still returned, so a result is no proof that
    // it exists.
    return candidates.isEmpty() ? QString() : QDir::cleanPath(candidates.last());
}

QString PathRoots::iconFile() {
    const QString name = Product::bundleIdentifier + QStringLiteral(".svg");
    QStringList candidates{resources() + QStringLiteral("/icons/") + name};
    if (QCoreApplication::instance()) {
        const QString desktopIcons = QStringLiteral("/../share/icons/hicolor/scalable/apps/");
        candidates << QCoreApplication::applicationDirPath() + desktopIcons + name;
    }
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
    return {};
}

} // namespace vorn
