#include "Views/Kit/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vorn {

namespace {

void openFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

} // namespace

void FileReveal::show(const QString& path) { show(QStringList{path}); }

void FileReveal::show(const QStringList& paths) {
    QStringList uris;
    QString folder; // of the first file shown
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (path.isEmpty() || !file.exists()) continue;
        if (folder.isEmpty()) folder = file.isDir() ? file.absoluteFilePath() : file.absolutePath();
        uris.append(QUrl::fromLocalFile(file.absoluteFilePath()).toString());
    }
    if (uris.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, folder] {
        if (QDBusPendingReply<>(*watcher).isError()) openFolder(folder);
        watcher->deleteLater();
    });
}

} // namespace vorn
