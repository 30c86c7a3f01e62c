// The running playlist to and from files: audio files and folders through an open
// panel, the own JSON list and m3u / m3u8 lists, the own list written through a
// save panel, and clearing the playlist without touching what is on air.
#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/FileFolders.h"
#include "Playout/Stored/PlaylistFile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace vorn {

namespace {

// A panel on the active window: window-modal there (the other windows, and the
// automation, carry on), application-modal when no window is active. It deletes
// itself when closed. Nothing without a widget application.
QFileDialog* makePanel(const QString& title) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QWidget* window = QApplication::activeWindow();
    auto* panel = new QFileDialog(window, title);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return panel;
}

QString audioFilter() {
    QStringList patterns;
    for (const QString& extension : PlaylistItem::audioExtensions()) patterns << QStringLiteral("*.") + extension;
    patterns.sort();
    return L("Audio") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString ownListFilter() { return L("Vorn-playlist") + QStringLiteral(" (*.vornlist)"); }

// Files and folders together, several at once. Qt's own dialog only accepts a
// folder in folder mode, so accepting is taken over.
class AddFilesPanel : public QFileDialog {
public:
    explicit AddFilesPanel(QWidget* window) : QFileDialog(window, L("Bestanden toevoegen")) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, false);
        setNameFilter(audioFilter());
        setLabelText(QFileDialog::Accept, L("Toevoegen"));
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    void accept() override { QDialog::accept(); }

    // What is selected in the list, files and folders alike; else what was typed.
    QList<QUrl> chosen() const {
        QStringList paths;
        if (const auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")))
            if (const auto* model = qobject_cast<const QFileSystemModel*>(view->model()))
                for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
                    if (index.column() == 0) paths.append(model->filePath(index));
        if (paths.isEmpty()) paths = selectedFiles();
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        return urls;
    }
};

} // namespace

void Station::addFilesWithPanel() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QWidget* window = QApplication::activeWindow();
    auto* panel = new AddFilesPanel(window);
    panel->setDirectory(FileFolders::start(FileFolders::audio));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(panel, &QDialog::accepted, this, [this, panel] {
        const QList<QUrl> chosen = panel->chosen();
        if (!chosen.isEmpty()) FileFolders::remember(FileFolders::audio, chosen.first().toLocalFile());
        insert(chosen, std::nullopt);
    });
    panel->open();
}

void Station::openPlaylistWithPanel() {
    QFileDialog* panel = makePanel(L("Open playlist"));
    if (!panel) return;
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(L("Playlists") + QStringLiteral(" (*.vornlist *.m3u *.m3u8)"));
    panel->setDirectory(FileFolders::start(FileFolders::playlist));
    QObject::connect(panel, &QDialog::accepted, this, [this, panel] {
        const QList<QUrl> chosen = panel->selectedUrls();
        if (chosen.isEmpty()) return;
        FileFolders::remember(FileFolders::playlist, chosen.first().toLocalFile());
        openPlaylist(chosen.first());
    });
    panel->open();
}

void Station::savePlaylistWithPanel() {
    QFileDialog* panel = makePanel(L("Bewaar playlist als"));
    if (!panel) return;
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(ownListFilter());
    panel->setDefaultSuffix(PlaylistFile::ownExtension);
    panel->setDirectory(FileFolders::start(FileFolders::playlist));
    panel->selectFile(QStringLiteral("Playlist.vornlist"));
    QObject::connect(panel, &QDialog::accepted, this, [this, panel] {
        const QList<QUrl> chosen = panel->selectedUrls();
        if (chosen.isEmpty()) return;
        FileFolders::remember(FileFolders::playlist, chosen.first().toLocalFile());
        savePlaylist(chosen.first());
    });
    panel->open();
}

void Station::openPlaylist(const QUrl& url) {
    if (!url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    if (PlaylistFile::isM3U(url)) readM3UList(path);
    else readOwnList(path);
}

void Station::readOwnList(const QString& path) {
    const auto bytes = PlaylistFile::readRegularFile(path);
    if (!bytes) return;
    auto opened = PlaylistFile::decode(*bytes);
    if (!opened) return;
    clearPlaylist();
    playlistSignal.notify();
    items.append(std::move(*opened));
    scheduleSave();
    loadIdleDecks();
}

void Station::readM3UList(const QString& path) {
    const auto bytes = PlaylistFile::readRegularFile(path);
    if (!bytes) return;
    const auto list = PlaylistFile::readM3U(*bytes, QFileInfo(path).absolutePath());
    if (!list) return; // not UTF-8: the playlist stays as it was
    clearPlaylist(); // also for a list without entries
    // Every stream before every file: the streams are added at once, the files are
    // read in the background and join the end when they are ready.
    for (const PlaylistFile::StreamEntry& stream : list->streams) addStream(stream.url, stream.title, 60, std::nullopt);
    if (!list->files.isEmpty()) insert(list->files, std::nullopt);
}

void Station::savePlaylist(const QUrl& url) {
    if (!url.isLocalFile()) return;
    // Through a temporary file: an interrupted save never destroys the list it replaces.
    saveQueue().async([list = items, path = url.toLocalFile()] {
        PlaylistFile::writeAtomically(path, PlaylistFile::encode(list));
    });
}

void Station::clearPlaylist() {
    QSet<QUuid> onAir;
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        if (deck->isActive()) {
            if (deck->item()) onAir.insert(deck->item()->id);
        } else {
            ejectDeck(*deck); // a loaded but idle main deck is emptied
        }
    }
    playlistSignal.notify();
    items.removeIf([&](const PlaylistItem& item) { return !onAir.contains(item.id); });
    scheduleSave();
}

} // namespace vorn
