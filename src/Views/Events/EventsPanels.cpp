/*
 * Runs the file dialogs and the file manager call that stand behind the default answers of the
 * events window. The open and save panels block until they are closed and give back one path.
 */
#include "Views/Events/EventsPanels.h"

#include "Core/AppLanguage.h"
#include "Core/FileFolders.h"
#include "Core/PlaylistItem.h"
#include "Views/Kit/FileReveal.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace vorn {

QString EventsPanels::filter(bool playlist) {
    if (playlist) return L("Playlists") + QStringLiteral(" (*.vornlist *.m3u *.m3u8)");
    QStringList patterns;
    for (const QString& extension : PlaylistItem::audioExtensions()) patterns << QStringLiteral("*.") + extension;
    // Sorted so the filter reads the same whatever order the extensions come in: flac and mp3 end
    // up as "(*.flac *.mp3)".
    patterns.sort();
    return L("Audio") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString EventsPanels::openPanel(QWidget* parent, bool playlist) {
    QFileDialog panel(parent);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setNameFilter(filter(playlist));
    // Playlists and audio files each have their own remembered folder. It is updated only after a
    // file was accepted, so cancelling leaves the starting folder as it was.
    const QString& kind = playlist ? FileFolders::playlist : FileFolders::audio;
    panel.setDirectory(FileFolders::start(kind));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return {};
    FileFolders::remember(kind, panel.selectedFiles().constFirst());
    return panel.selectedFiles().constFirst();
}

// The proposed path is split in two: its folder is where the panel opens, its last part is the
// name filled in.
QString EventsPanels::savePanel(QWidget* parent, const QString& proposed) {
    const QFileInfo file(proposed);
    QFileDialog panel(parent);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDirectory(file.absolutePath());
    panel.selectFile(file.fileName());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return {};
    return QFileInfo(panel.selectedFiles().constFirst()).absoluteFilePath();
}

void EventsPanels::revealFile(const QString& path) {
    if (QFileInfo::exists(path)) {
        FileReveal::show(path);
        return;
    }
    // A file that is not there yet still has a folder to show; if that is missing too, nothing
    // happens.
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir(folder).exists()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace vorn
