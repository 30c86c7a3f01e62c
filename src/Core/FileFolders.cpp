/*
 * Keeps the last chosen folder for each kind in a map in memory, filled by remember() and
 * consulted by start().
 */
#include "Core/FileFolders.h"

#include "Core/PathRoots.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vorn {

namespace {

QHash<QString, QString>& lastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

QString FileFolders::start(const QString& kind) {
    const QString last = lastFolders().value(kind);
    // The folder may have been removed since it was chosen, so it is checked again.
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    // absolutePath() gives the folder that contains the music root.
    const QString music = QFileInfo(PathRoots::music()).absolutePath();
    if (QFileInfo(music).isDir()) return music;
    return QDir::homePath();
}

void FileFolders::remember(const QString& kind, const QString& chosen) {
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    lastFolders().insert(kind, info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace vorn
