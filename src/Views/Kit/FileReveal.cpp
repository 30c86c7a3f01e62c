/*
 * Asks the file manager over D-Bus to select files, and opens their folders instead when there is
 * no session bus or the call fails. The single-path form wraps its path in a list, so both forms
 * pass the same checks.
 */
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
    QStringList uris, folders;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (path.isEmpty() || !file.exists()) continue;
        uris << QUrl::fromLocalFile(file.absoluteFilePath()).toString();
        const QString folder = file.isDir() ? file.absoluteFilePath() : file.absolutePath();
        // Two files in one folder give two URIs but one folder, so the fallback opens that folder
        // once.
        if (!folders.contains(folder)) folders << folder;
    }
    if (uris.isEmpty()) return;
    const auto openFolders = [folders] {
        for (const QString& folder : folders) openFolder(folder);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolders();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // No answer within 3000 ms counts as an error too, and so leads to the folders.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolders] {
        if (QDBusPendingReply<>(*watcher).isError()) openFolders();
        // The watcher has no parent, so it must delete itself once the reply is in.
        watcher->deleteLater();
    });
}

} // namespace vorn
