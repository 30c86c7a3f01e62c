#include "App/VornApp.h"

#include "Audio/Programme/ProgramInput.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/PathRoots.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/Backtime.h"
#include "Playout/Station/Station.h"
#include "Plugins/PluginManager.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/WeekPlanStore.h"
#include "Traffic/TrafficInfo.h"
#include "Views/Display/DisplayScreen.h"
#include "Views/Planner/GeneratorView.h"
#include "Views/Kit/MessageBoxWidth.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Jingles/JingleWindow.h"
#include "Views/Main/MainView.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/MenuCommands.h"
#include "Views/SidePanel/FreeSpacePanel.h"
#include "Views/Players/MainPlayerView.h"
#include "Views/Playlist/PlaylistView.h"
#include "Views/Meter/ProgramMeterView.h"
#include "Views/Players/TrackInfoViews.h"
#include "Views/Settings/SettingsWindow.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {

namespace {

int signalPipe[2] = {-1, -1};

// Signal context: only the write, nothing else.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

QIcon programIcon() {
    const QString file = PathRoots::iconFile();
    return QIcon::fromTheme(Product::bundleIdentifier, file.isEmpty() ? QIcon() : QIcon(file));
}

} // namespace

VornApp::VornApp() {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Theme::applyToApplication(*application);
}

// A maintenance run still to come would write the settings while the process ends.
VornApp::~VornApp() {
    if (AppDelegate::servicesStarted()) TrackDatabase::shared().callOffMaintenance();
}

Station& VornApp::station() { return Station::shared(); }

AppLanguage& VornApp::language() { return AppLanguage::shared(); }

bool VornApp::trafficOn() { return TrafficInfo::enabled(); }

void VornApp::launch() {
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &VornApp::commitData, Qt::DirectConnection);
        connect(app, &QCoreApplication::aboutToQuit, this, &VornApp::endWithoutRequest);
    }
    mainWindow().show();
}

MainWindow& VornApp::mainWindow() {
    if (window) return *window;
    window = std::make_unique<MainWindow>(station());
    window->setWindowIcon(programIcon());
    MenuCommands::Environment environment;
    environment.trafficOn = &VornApp::trafficOn;
    environment.presentationScreen = [] { DisplayScreen::shared().toggle(); };
    environment.about = [this] { showAbout(); };
    environment.settings = [this] { openSettings(); };
    environment.quit = [this] { requestQuit(QuitCause::menu); };
    menuCommands = new MenuCommands(*window, window->station(), std::move(environment));
    window->closeRequested = [this] { return requestQuit(QuitCause::window); };
    // Plug-in editors float above the main window.
    PluginManager::shared().setEditorParent(window.get());
    // The studio desk, and the jingle grid's own window for when it is detached. The
    // players' information line is known before their panels are built.
    MainPlayerView::setTrackInfoLineMaker(&TrackInfoLine::following);
    auto* desk = new MainView(station(), [this] { menuCommands->action(QStringLiteral("settings"))->trigger(); });
    desk->setSidePanel(new FreeSpacePanel(station()));
    desk->setPlaylistView(new PlaylistView(station(), Library::shared(), BacktimeStore::shared()));
    desk->setProgramMeter(new ProgramMeterView(ProgramInput::shared()));
    window->setContent(desk);
    AuxWindows::Contents contents = AuxWindows::shared().contents();
    contents.jingles = [](const AuxClose&) { return new JingleWindow(Station::shared()); };
    contents.generator = [](const AuxClose&) {
        return new GeneratorView(Station::shared(), ClockStore::shared(), WeekPlanStore::shared(), Library::shared());
    };
    AuxWindows::shared().setContents(std::move(contents));
    return *window;
}

MenuCommands& VornApp::commands() {
    mainWindow();
    return *menuCommands;
}

// The settings window: one, top-level; its pages edit the station and the shared services.
void VornApp::openSettings() {
    if (!settings) settings = new SettingsWindow(SettingsView::Services{&station()});
    settings->show();
    settings->raise();
    settings->activateWindow();
    // Coming back from the settings, the main window's menus read the settings again.
    if (menuCommands) menuCommands->refresh();
}

QString VornApp::credits() {
    return L("Radio playout – onderdeel van de Orvel\nGemaakt door het Vorn-ontwikkelteam");
}

// The standard panel: the program's name, icon and version, and the credits.
void VornApp::showAbout() {
    if (!about) {
        auto* panel = new QMessageBox(window.get());
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setWindowModality(Qt::NonModal);
        panel->setTextFormat(Qt::PlainText);
        Theme::applyDarkScheme(panel);
        panel->setIconPixmap(programIcon().pixmap(64, 64));
        panel->setWindowTitle(L("Over Vorn Playout"));
        panel->setText(Product::name + QLatin1Char('\n') + L("Versie %1").arg(Product::version()));
        panel->setInformativeText(credits());
        panel->setStandardButtons(QMessageBox::Ok);
        widenMessageBox(*panel, 380);
        about = panel;
    }
    about->show();
    about->raise();
    about->activateWindow();
}

bool VornApp::requestQuit(QuitCause cause) { return quit(cause, cause != QuitCause::signal); }

bool VornApp::quit(QuitCause cause, bool ask) {
    if (terminated) {
        QCoreApplication::exit(0);
        return true;
    }
    // The alert is up already: a second request from the menu or the window waits
    // for its answer; a signal goes ahead.
    if (asking && ask) return false;
    QWidget* parent = window ? static_cast<QWidget*>(window.get()) : nullptr;
    asking = ask;
    const AppDelegate::TerminateReply reply = delegate.applicationShouldTerminate(parent, ask);
    asking = false;
    // A signal during the alert ended the program meanwhile.
    if (terminated) return true;
    if (reply == AppDelegate::TerminateReply::cancel) return false;
    // The session manager ends the process itself once every program agreed. Until it
    // does (the logout may still be cancelled) the program runs on as before, with all
    // it holds on disk, and the next request is a whole quit request again.
    if (cause == QuitCause::session) {
        AppDelegate::drainQueues();
        return true;
    }
    delegate.applicationWillTerminate();
    terminated = true;
    QCoreApplication::exit(0); // every event loop, the alert's too
    return true;
}

void VornApp::commitData(QSessionManager& manager) {
    // Only a manager that lets us interact may see the alert; without it, save and agree.
    const bool interact = manager.allowsInteraction();
    const bool agreed = quit(QuitCause::session, interact);
    if (interact) manager.release();
    if (!agreed) manager.cancel();
}

// An end that did not pass a quit request (the session manager's, after it asked)
// still writes everything first.
void VornApp::endWithoutRequest() {
    if (terminated) return;
    delegate.applicationShouldTerminate(nullptr, false);
    delegate.applicationWillTerminate();
    terminated = true;
}

void VornApp::quitOnTerminationSignals() {
    if (signalPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        AppLog::shared().log(AppLog::Kind::error, L("Afsluitsignalen niet op te vangen"));
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        [[maybe_unused]] const auto read = ::read(signalPipe[0], bytes, sizeof bytes);
        requestQuit(QuitCause::signal);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

int VornApp::main(int argc, char* argv[]) {
    // Without TZ the C library looks at /etc/localtime again at every local-time
    // conversion (the clock, backtime, the events' minutes): a file-system call each,
    // many a second. Named as the zone, the file is read once; a change of the system's
    // zone is then seen at the next start.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    DisplayScreen::prepareApplication();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(Product::organisation);
    QApplication::setApplicationName(Product::name);
    QApplication::setApplicationVersion(Product::version());
    QApplication::setDesktopFileName(Product::bundleIdentifier);
    // Every way of ending goes through the quit request, closing the main window too;
    // auxiliary windows closing never quit.
    QApplication::setQuitOnLastWindowClosed(false);
    int status = 0;
    {
        VornApp entry;
        entry.quitOnTerminationSignals();
        entry.launch();
        status = app.exec();
    }
    // Lines logged while the windows went away reach the day file too.
    AppLog::shared().queue().sync([] {});
    return status;
}

} // namespace vorn
