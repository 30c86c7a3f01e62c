#pragma once

#include "App/AppDelegate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QSessionManager;
class QSocketNotifier;

namespace vorn {

class AppLanguage;
class MainWindow;
class MenuCommands;
class Station;

// The program's entry: the delegate, the two long-lived objects the windows observe,
// the main window with its menus and the settings window, the About panel, and the one
// quit request that the menu, the main window's close, the session manager and the
// termination signals all go through. Main thread only; needs a QApplication.
class VornApp : public QObject {
    Q_OBJECT
public:
    // Why the program is asked to end.
    enum class QuitCause { menu, window, session, signal };

    VornApp();
    ~VornApp() override;

    // The program: the application, the entry, launch, the event loop, exit status.
    static int main(int argc, char* argv[]);

    AppDelegate& appDelegate() { return delegate; }
    Station& station(); // Station::shared(), created on first use
    AppLanguage& language();
    static bool trafficOn(); // the traffic service's one rule for "traffic.enabled"

    // The delegate's launch steps, then the main window opens.
    void launch();
    // The main window with its menus; built once.
    MainWindow& mainWindow();
    MenuCommands& commands();

    void openSettings();
    QWidget* settingsWindow() const { return settings.data(); }
    void showAbout();
    QWidget* aboutPanel() const { return about.data(); }
    static QString credits();

    // True when the program ends (then the event loop is told to finish, except for the
    // session manager, which ends the process itself); false when the presenter stayed.
    // Every request saves first, also one that follows a logout that was cancelled.
    bool requestQuit(QuitCause cause);
    // SIGTERM and SIGINT reach the event loop through a socket pair and quit without
    // asking. Once per process.
    void quitOnTerminationSignals();

private:
    bool quit(QuitCause cause, bool ask);
    void commitData(QSessionManager& manager);
    void endWithoutRequest();

    AppDelegate delegate;
    std::unique_ptr<MainWindow> window;
    MenuCommands* menuCommands = nullptr;
    QPointer<QWidget> settings;
    QPointer<QWidget> about;
    bool asking = false;
    bool terminated = false;
};

} // namespace vorn
