#include "Plugins/PluginLoadingMarker.h"

#include "Core/PathRoots.h"
#include "Plugins/PluginSlot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vorn {

QString PluginLoadingMarker::path() {
    const QString folder = PathRoots::applicationSupport();
    QDir().mkpath(folder); // a folder that cannot be made shows when the file cannot be written
    return folder + QStringLiteral("/plugin-loading.txt");
}

void PluginLoadingMarker::write(const QUuid& slot) {
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(PluginSlot::idText(slot).toUtf8());
    file.commit();
}

std::optional<QString> PluginLoadingMarker::read() {
    const QString location = path();
    // Only a regular file: anything else in its place (a FIFO) could hold up the start.
    if (!QFileInfo(location).isFile()) return std::nullopt;
    QFile file(location);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.read(4096)).trimmed();
}

void PluginLoadingMarker::remove() { QFile::remove(path()); }

} // namespace vorn
