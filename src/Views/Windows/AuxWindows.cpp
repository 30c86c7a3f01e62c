/*
 * Keeps a registry of open panels by key and leads each through the same life: show brings an
 * existing panel forward or builds a new one, and windowWillClose frees its key at once but its
 * widgets later, from the event loop. The tables for titles, close callbacks and kept content
 * share the registry's keys and are cleared together with it. Each open operation assembles a
 * Request for show, some after closing another panel or recording state. Language signals walk the
 * registry to rebuild contents and set titles again.
 */
#include "Views/Windows/AuxWindows.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/Theme.h"
#include "Views/Help/HelpView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

const QString jinglesDetachedKey = QStringLiteral("jinglesDetached");

} // namespace

AuxWindows& AuxWindows::shared() {
    static AuxWindows* instance = new AuxWindows(); // lives for the whole run
    return *instance;
}

AuxWindows::AuxWindows() {
    AppLanguage& language = AppLanguage::shared();
    // The content first, so that it shows the new language when the titles change with it.
    connect(&language, &AppLanguage::codeChanged, this, &AuxWindows::rebuildContents);
    connect(&language, &AppLanguage::didChange, this, &AuxWindows::retitle);
}

QWidget* AuxWindows::window(const QString& key) const { return open.value(key).data(); }

QString AuxWindows::frameKey(const QString& autosave) { return AuxPanel::frameKey(autosave); }

QString AuxWindows::editorKey(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// Shrinks each direction on its own and never enlarges: 1400 by 820 on an available 1280 by 800 at
// the origin becomes 1152 by 720 at (64, 40). The arithmetic stays in floating point until the
// end, so each value is rounded once.
QRect AuxWindows::fittedFrame(QSize requested, const QRect& visible) {
    const double width = std::min<double>(requested.width(), 0.9 * visible.width());
    const double height = std::min<double>(requested.height(), 0.9 * visible.height());
    const QPointF centre = QRectF(visible).center();
    const QRectF frame(centre.x() - width / 2, centre.y() - height / 2, width, height);
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

QScreen* AuxWindows::chooseScreen() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->objectName() == QLatin1String("main") && widget->screen())
            return widget->screen();
    if (QWidget* active = QApplication::activeWindow(); active && active->screen()) return active->screen();
    return QGuiApplication::primaryScreen();
}

void AuxWindows::show(Request request) {
    // For an open panel the new request is dropped whole, its title, content and onClose included;
    // the panel keeps those it was opened with.
    if (AuxPanel* existing = open.value(request.key)) {
        if (existing->isMinimized()) existing->showNormal();
        existing->raise();
        existing->activateWindow();
        return;
    }
    if (!request.content) return;

    const QString key = request.key;
    // The closure looks the panel up by key when it is called, so once the key is gone it does
    // nothing.
    QPointer<AuxWindows> manager(this);
    AuxClose close = [manager, key] {
        if (!manager) return;
        if (AuxPanel* panel = manager->open.value(key)) panel->close();
    };
    auto* panel = new AuxPanel(std::move(request.content), std::move(close), request.autosave);
    panel->resize(request.size);
    panel->setWindowTitle(request.title());
    titles.insert(key, request.title);
    // Changing a window flag hides a visible widget, so this has to come before show.
    if (request.floating) panel->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    panel->setLeastSize(request.minSize);
    connect(panel, &AuxPanel::closing, this, &AuxWindows::windowWillClose);
    // Deleted by someone else without closing: the key must not outlive it.
    connect(panel, &QObject::destroyed, this, [this, key] {
        // After a normal close the key is either gone or holds a newer, living panel, so the late
        // deletion of the old one leaves a reopened panel alone. The pointer is null only when the
        // panel died while registered; its close callback is then dropped uncalled.
        if (open.contains(key) && !open.value(key)) {
            open.remove(key);
            titles.remove(key);
            onClose.remove(key);
            keepingContent.remove(key);
        }
    });

    // The centred frame is the fallback, and a usable saved frame then replaces it. Both are set
    // while the panel is hidden, so neither overwrites the stored frame.
    if (QScreen* screen = chooseScreen()) panel->setGeometry(fittedFrame(request.size, screen->availableGeometry()));
    panel->restoreFrame();

    // The constructor has already built the content by now, so a builder that calls its close
    // function straight away finds no key to close.
    open.insert(key, panel);
    if (request.keepsContent) keepingContent.insert(key);
    if (request.onClose) onClose.insert(key, std::move(request.onClose));
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void AuxWindows::windowWillClose(QObject* object) {
    auto* panel = qobject_cast<AuxPanel*>(object);
    if (!panel) return;
    QString key;
    bool found = false;
    // The signal carries the panel, not its key, hence the search by pointer. A second close of
    // the same panel finds no entry and stops, so the callback runs at most once.
    for (auto it = open.cbegin(); it != open.cend(); ++it) {
        if (it.value() == panel) {
            key = it.key();
            found = true;
            break;
        }
    }
    if (!found) return;
    open.remove(key);
    titles.remove(key);
    keepingContent.remove(key);
    std::function<void()> callback = onClose.take(key);
    // After the current event: release the content (and its state), then the callback.
    QPointer<AuxPanel> closing(panel);
    // The panel is still inside its own closeEvent here, possibly called from a button in its
    // content, so deleting now would destroy widgets in the middle of their calls. The callback
    // runs even if the panel has died in the meantime.
    QMetaObject::invokeMethod(
        this,
        [closing, callback = std::move(callback)] {
            if (closing) {
                closing->releaseContent();
                closing->deleteLater();
            }
            if (callback) callback();
        },
        Qt::QueuedConnection);
}

void AuxWindows::retitle() {
    // The table holds functions rather than texts, so calling them again gives the title in the
    // language now in force.
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        if (it.value() && titles.contains(it.key())) it.value()->setWindowTitle(titles.value(it.key())());
}

void AuxWindows::rebuildContents() {
    // A builder run from this loop must not open or close a panel, because that changes the hash
    // being walked.
    for (auto it = open.cbegin(); it != open.cend(); ++it)
        if (it.value() && !keepingContent.contains(it.key())) it.value()->buildContent();
}

// MARK: the panels

void AuxWindows::openLibrary() {
    // The values follow the order of Request's fields. The last one, keepsContent, is left out and
    // stays false, so a change of language rebuilds this content.
    show({QStringLiteral("library"), [] { return L("Bibliotheek"); }, {1200, 720}, {800, 400},
          QStringLiteral("VornLibrary"), true, nullptr, given.library});
}

void AuxWindows::openGenerator() {
    show({QStringLiteral("generator"), [] { return L("Playlist-generator"); }, {1400, 820}, {1150, 600},
          QStringLiteral("VornGenerator"), true, nullptr, given.generator});
}

void AuxWindows::openEvents() {
    show({QStringLiteral("events"), [] { return L("Tijdgestuurde acties"); }, {980, 620}, {820, 480},
          QStringLiteral("VornEvents"), true, nullptr, given.events});
}

void AuxWindows::openLog() {
    show({QStringLiteral("log"), [] { return L("Logboek"); }, {900, 560}, {600, 300}, QStringLiteral("VornLog"),
          true, nullptr, given.log});
}

// A panel that can neither come forward nor be built does not open, and then its open
// operation changes nothing either.
bool AuxWindows::opens(const QString& key, const Content& content) const { return open.value(key) || content; }

void AuxWindows::openJingles() {
    if (!opens(QStringLiteral("jingles"), given.jingles)) return;
    // Also written when the panel only comes forward; the callback of the request that opened it
    // is still the one that clears the flag.
    Settings::setFlag(jinglesDetachedKey, true);
    show({QStringLiteral("jingles"), [] { return QStringLiteral("Jingles"); }, {1000, 360}, {600, 260},
          QStringLiteral("VornJingles"), false, [] { Settings::setFlag(jinglesDetachedKey, false); },
          given.jingles});
}

void AuxWindows::openHelp() {
    show({QStringLiteral("help"), [] { return L("Vorn Playout Handleiding"); }, {1000, 700}, {700, 420},
          QStringLiteral("VornHelp"), false, nullptr, [](const AuxClose&) { return new HelpView; }});
}

void AuxWindows::openTraffic() {
    if (!opens(QStringLiteral("traffic"), given.traffic)) return;
    // Runs on each call that passes the check, also when the panel is already open, whereas
    // trafficClosed runs once per close.
    if (given.trafficOpened) given.trafficOpened();
    show({QStringLiteral("traffic"), [] { return L("Verkeer"); }, {1080, 640}, {960, 360},
          QStringLiteral("VornTraffic"), true, given.trafficClosed, given.traffic});
}

void AuxWindows::toggleTraffic() {
    if (AuxPanel* panel = open.value(QStringLiteral("traffic"))) panel->close();
    else openTraffic();
}

void AuxWindows::openFileEditor(const QUrl& url) {
    const QString name = QFileInfo(url.path()).fileName();
    Content content;
    // Without a factory the content stays empty and show returns without opening anything.
    if (given.fileEditor)
        content = [make = given.fileEditor, url](const AuxClose& close) { return make(url, close); };
    // The key uses the path alone, so opening the same file again brings its editor forward.
    // Without an autosave name no frame is stored, and each editor opens centred.
    show({QStringLiteral("file-") + url.path(), [name] { return L("Audio-editor – %1").arg(name); }, {1240, 860},
          {900, 560}, std::nullopt, true, nullptr, std::move(content), true});
}

void AuxWindows::openEditor(const QUuid& itemID) {
    Content content;
    if (given.editor)
        content = [make = given.editor, itemID](const AuxClose& close) { return make(itemID, close); };
    show({QStringLiteral("editor-") + editorKey(itemID), [] { return L("Audio-editor"); }, {1240, 680}, {900, 540},
          std::nullopt, true, nullptr, std::move(content), true});
}

void AuxWindows::openVoiceTrack(const QUuid& afterID) {
    const QString key = QStringLiteral("voicetrack-") + editorKey(afterID);
    // Closing a panel removes its key from the registry during the call, so the loop walks a copy
    // of the keys. Panels for other items close first; one for the same item stays and comes
    // forward.
    const QStringList keys = open.keys();
    for (const QString& other : keys)
        if (other.startsWith(QLatin1String("voicetrack-")) && other != key)
            if (AuxPanel* panel = open.value(other)) panel->close();
    Content content;
    if (given.voiceTrack)
        content = [make = given.voiceTrack, afterID](const AuxClose& close) { return make(afterID, close); };
    show({key, [] { return L("Voice track opnemen"); }, {680, 480}, {620, 440}, QStringLiteral("VornVoiceTrack"),
          true, nullptr, std::move(content), true});
}

void AuxWindows::openLibraryPicker(const QString& purpose, std::function<void(const QUrl&)> onPick) {
    const QString key = QStringLiteral("library-picker");
    // Closed rather than brought forward, because show would drop the new purpose and onPick. The
    // key is free as soon as close returns, so the request below builds a new panel.
    if (AuxPanel* panel = open.value(key)) panel->close();
    Content content;
    if (given.libraryPicker)
        content = [make = given.libraryPicker, onPick = std::move(onPick)](const AuxClose& close) {
            // Passed on without being moved out of the closure, since a change of language calls
            // this again and needs the same onPick.
            return make(onPick, close);
        };
    show({key, [purpose] { return L("Kies uit bibliotheek – %1").arg(purpose); }, {720, 520}, {560, 360},
          QStringLiteral("VornLibraryPicker"), true, nullptr, std::move(content)});
}

} // namespace vorn
