/*
 * Shows an HTML page in a window of its own and feeds it by running JavaScript on a repeating
 * timer. open() builds the window, the web view and the bridge script, then starts the timer;
 * push() does nothing until pageLoaded() has set `loaded`. Data goes one way, as JSON text placed
 * inside script calls. windowWillClose() drops the timer, view and window, so the next open()
 * builds them anew, while the web profile is kept for reuse.
 */
#include "Views/Display/DisplayScreen.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Surfaces/RemoteControl.h"
#include "Views/Windows/AuxPanel.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>
#include <unistd.h>

namespace vorn {

DisplayScreen& DisplayScreen::shared() {
    // Allocated and not deleted, so no destructor runs during static destruction, when the
    // application object may already be gone.
    static DisplayScreen* const screen = new DisplayScreen; // lives for the whole run
    return *screen;
}

DisplayScreen::DisplayScreen() : DisplayScreen(Options{}) {}

// Empty functions are filled in here because calling an empty std::function throws; open() and
// push() then call them unchecked. A null `traffic` stays null and is resolved by traffic() at
// each use.
DisplayScreen::DisplayScreen(Options given) : options(std::move(given)) {
    if (!options.page) options.page = &DisplayScreen::panelPage;
    if (!options.status)
        options.status = [] { return RemoteControl::status(Station::shared(), SilenceMonitor::shared()); };
    if (!options.timers) options.timers = &RepeatingTimer::start;
}

DisplayScreen::~DisplayScreen() {
    // The timer goes first so that no push reaches a window being destroyed. The profile, a child
    // of this object, is destroyed after this body and so after the window; a web page must not
    // outlive its profile.
    timer.reset();
    delete panel.data();
}

void DisplayScreen::prepareApplication() {
    // The browser engine's sandbox cannot run as root; anyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Takes effect only when set before the application object is constructed, and Qt WebEngine
    // needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::optional<QString> DisplayScreen::panelPage() {
    QFile file(QStringLiteral(":/web/vtpanel-vorn.html"));
    // Only a failed open gives nullopt; an empty file gives an empty string, which open() accepts
    // as a page.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// The traffic answer is fixed when the window is built: switching traffic later changes what
// push() sends, but not what this object returns until the window is opened again.
QString DisplayScreen::bridgeScript(bool trafficOn) {
    // `result` is pasted in as JavaScript source, so a string needs its own quotes:
    // value("layout", "0") gives `layout: function () { return 0; }`.
    const auto value = [](const char* name, const char* result) {
        return QStringLiteral("%1: function () { return %2; }")
            .arg(QLatin1String(name), QLatin1String(result));
    };
    const auto nothing = [](const char* name) {
        return QStringLiteral("%1: function () {}").arg(QLatin1String(name));
    };
    const QStringList members{
        value("display", "true"),  value("trafficOn", trafficOn ? "true" : "false"),
        value("layout", "0"),      value("view", "2"),
        nothing("setView"),        value("provinces", "''"),
        nothing("setProvinces"),   value("minKm", "0"),
        nothing("setMinKm"),       value("trafficFollow", "true"),
        nothing("refreshTraffic"), nothing("press"),
        nothing("showVorn"),       nothing("restoreScreen"),
        nothing("showOther"),      nothing("ready"),
    };
    return QStringLiteral("window.Vorn = {") + members.join(QStringLiteral(", ")) + QStringLiteral("};");
}

QString DisplayScreen::json(const QJsonObject& document) {
    QString text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    // JSON allows these two in strings; older JavaScript ends a statement at them.
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

// With one screen whose available area is 1920×1040 at (0, 0), a 1280×800 window lands at (320,
// 120). A screen smaller than the window gives a negative offset, so the window overhangs equally
// on both sides. The second screen's area is used whole, whatever `size` says.
QRect DisplayScreen::defaultFrame(const QList<QScreen*>& screens, QSize size) {
    if (screens.size() >= 2) return screens.at(1)->availableGeometry();
    const QRect area = screens.isEmpty() ? QRect(QPoint(0, 0), size) : screens.first()->availableGeometry();
    return QRect(
        QPoint(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2),
        size);
}

QWidget* DisplayScreen::window() const { return panel.data(); }

void DisplayScreen::toggle() {
    if (panel) panel->close();
    else open();
}

void DisplayScreen::open() {
    if (panel) {
        if (panel->isMinimized()) panel->showNormal();
        panel->raise();
        panel->activateWindow();
        return;
    }
    // Fetched before anything is built, so a failure leaves `panel` null and the next call tries
    // again.
    const std::optional<QString> page = options.page();
    if (!page) {
        AppLog::shared().log(AppLog::Kind::error, L("Presentatiescherm: pagina niet gevonden in de app"));
        return;
    }

    // A profile of its own that keeps nothing on disk: the page needs no cache or storage.
    if (!profile) profile = new QWebEngineProfile(this);
    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("vorn-bridge"));
    bridge.setSourceCode(bridgeScript(TrafficInfo::enabled()));
    // The bridge must exist before the page's own scripts run, and in the main world, since
    // objects of an isolated world are invisible to them.
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(false);

    // The script and page text are captured by value, so the builder does not depend on locals of
    // open().
    const auto build = [this, bridge, page = *page](const AuxClose&) -> QWidget* {
        auto* web = new QWebEngineView;
        auto* content = new QWebEnginePage(profile, web);
        content->setBackgroundColor(Qt::black);
        content->scripts().insert(bridge);
        web->setPage(content);
        // Connected before setHtml(), so the end of the load cannot be missed.
        connect(content, &QWebEnginePage::loadFinished, this, [this] { pageLoaded(); });
        web->setHtml(page, QUrl());
        view = web;
        return web;
    };
    panel = new AuxPanel(build, {}, autosave);
    panel->setObjectName(QStringLiteral("displayScreen"));
    panel->setWindowTitle(L("Presentatiescherm"));
    // The panel is the connection's context, so the connection ends with it and the captured raw
    // pointer is not used afterwards.
    connect(&AppLanguage::shared(), &AppLanguage::didChange, panel,
            [window = panel.data()] { window->setWindowTitle(L("Presentatiescherm")); });
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);
    panel->setAutoFillBackground(true);
    panel->setMinimumSize(640, 400);
    connect(panel, &AuxPanel::closing, this, &DisplayScreen::windowWillClose);

    const QSize size(1280, 800);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QRect frame = defaultFrame(screens, size);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The compositor places windows itself: the screen and the size are what can be asked.
        panel->winId();
        // windowHandle() is null until a native window exists; the winId() call above forces one.
        if (screens.size() >= 2) panel->windowHandle()->setScreen(screens.at(1));
        panel->resize(frame.size());
    } else {
        if (screens.size() >= 2) panel->setScreen(screens.at(1));
        panel->setGeometry(frame);
    }
    // Runs after the default placement so that a saved frame overrides it, and before show() so
    // that the window does not jump.
    panel->restoreFrame(); // a frame off every screen, or unreadable, counts as none
    panel->show();
    panel->raise();
    panel->activateWindow();

    timer = options.timers(pushMilliseconds, [this] { push(); });
    traffic().start();
}

void DisplayScreen::pageLoaded() {
    if (!view) return;
    loaded = true;
    // A freshly loaded page knows no traffic yet; clearing the time makes the push below send it
    // at once.
    lastTraffic.reset();
    // The `&&` guard skips the call when the page does not define the function, instead of raising
    // a script error.
    view->page()->runJavaScript(QStringLiteral("window.vornOnline && vornOnline(true);"));
    push();
}

void DisplayScreen::push() {
    if (!loaded || !view) return;
    QString script =
        QStringLiteral("window.vornStatus && vornStatus(") + json(options.status()) + QStringLiteral(");");
    const double now = Clock::elapsed();
    // With ticks of 0.3 s, traffic sent at 0 s is not due at 9.9 s and goes out again at 10.2 s.
    if (TrafficInfo::enabled() && (!lastTraffic || now - *lastTraffic > trafficSeconds)) {
        lastTraffic = now;
        script += QStringLiteral("window.vtpanelTraffic && vtpanelTraffic(") + json(traffic().statusJSON()) +
                  QStringLiteral(");");
    }
    view->page()->runJavaScript(script);
}

void DisplayScreen::windowWillClose() {
    timer.reset();
    loaded = false;
    view = nullptr;
    // The panel is still emitting its own signal here, so it is deleted later; clearing the
    // pointer at once lets open() build a new window meanwhile.
    if (panel) panel->deleteLater();
    panel = nullptr;
}

} // namespace vorn
