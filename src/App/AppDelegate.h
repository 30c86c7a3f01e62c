#pragma once

#include "Traffic/TrafficInfo.h"
#include "Views/Windows/ServiceHooks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <vector>

class QWidget;

namespace vorn {

class EventScheduler;
class PluginManager;
class Station;

// What happens around the windows: the language before any window shows text, the
// station, the one start of every background service in a fixed order, the start line
// of the log, and the quit sequence that saves, may ask while audio plays, and drains
// every write queue before the process ends. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // One row of the start-up table; a row with a condition starts only when it holds.
    struct Service {
        QString name;
        std::function<void()> start;
        std::function<bool()> condition; // empty: always
    };

    enum class TerminateReply { now, cancel };

    // Where the quit request finds the station; tests hand in a station of their own.
    explicit AppDelegate(std::function<Station&()> station = {});

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();

    // Starts every service of the table once per process; a second call does nothing.
    void startServices();
    static bool servicesStarted() { return started; }
    // The table in its order, and one pass over a table: the names of the rows started.
    static std::vector<Service> services();
    static QStringList run(const std::vector<Service>& table);
    // "Vorn Playout <version> gestart", looked up in the language in force.
    static QString startLine(const QString& version);
    // What the top bar's performance meters show of plug-in hosting.
    static ServiceHooks::Plugins topBarPlugins(const PluginManager& manager);
    // The top bar's next-event countdown: the scheduler's next event and its moment.
    static std::optional<ServiceHooks::UpcomingEvent> topBarUpcoming(const EventScheduler& scheduler);

    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
    // Saves, then answers; `ask` false (a termination signal) never shows the alert.
    // The alert is window-modal on `window` (nothing: application-modal).
    TerminateReply applicationShouldTerminate(QWidget* window, bool ask = true);
    void applicationWillTerminate();
    // Every write queue on disk: the saved state, the database's writes, the settings
    // and the log. The program may run on.
    static void drainQueues();

    // The traffic service's hooks in the remote control and the traffic window; part of
    // the launch.
    static void wireTraffic();
    // The traffic summary as the control bar's traffic button shows it.
    static ServiceHooks::TrafficSummary topBarTraffic(const TrafficInfo::Summary& summary);
    static ServiceHooks::TrafficItem topBarTrafficItem(const TrafficInfo::Item& item);

    // The alert "Er speelt nog audio"; true when "Afsluiten" ended it.
    static bool confirmQuit(QWidget* window);
    // How the alert is asked; tests replace it to count, the default is confirmQuit.
    std::function<bool(QWidget*)> askToQuit = &AppDelegate::confirmQuit;
    // How the process ends at once after plug-in code ran in it; tests replace it.
    std::function<void(int status)> endProcess = &std::_Exit;

private:
    static void wireHooks(Station& station);

    std::function<Station&()> stationOf;
    static inline bool started = false;
};

} // namespace vorn
