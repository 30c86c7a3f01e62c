#pragma once

#include "Audio/RepeatingTimer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class Station;

// The silence alarm: four times a second it reads the broadcast level (the
// programme input while it runs, else the loudest output bus) and, while ON AIR,
// raises one alarm per silent episode once the level has stayed at or below the
// threshold long enough. Silence is timed on the monotonic clock, so a step of the
// wall clock can neither fake nor hide an alarm. Main thread only.
class SilenceMonitor : public QObject {
    Q_OBJECT
public:
    // What the alarm does besides the log line and the on-air screen warning.
    enum class Action { warn, startNext, automation };
    static QString toString(Action action);
    static std::optional<Action> actionFromString(const QString& text);
    static const QList<Action>& allActions();
    static QString label(Action action); // localised, for the settings picker

    struct Keys {
        static inline const QString enabled = QStringLiteral("silence.enabled");
        static inline const QString threshold = QStringLiteral("silence.threshold");
        static inline const QString seconds = QStringLiteral("silence.seconds");
        static inline const QString action = QStringLiteral("silence.action");
    };
    static constexpr int checkMilliseconds = 250;
    // The measured source while the programme input runs (not localised).
    static inline const QString programInputSource = QStringLiteral("program-ingang");
    static QString outputsSource(); // localised: the station's own outputs

    // Where the monitor reads its levels and runs its clock. The application uses
    // the defaults; tests hand in their own station, meter and timer.
    struct Options {
        Station* station = nullptr;                          // empty: Station::shared()
        std::function<std::optional<double>()> programLevel; // empty: the programme input
        RepeatingTimer::Factory timer;                       // empty: a main-thread timer
    };
    // What the monitor needs of services above it, filled in at start-up.
    struct Hooks {
        // Switches the on-air screen's silence warning on or off.
        std::function<void(bool on)> warnOnAirScreen;
    };

    static SilenceMonitor& shared();
    SilenceMonitor();
    explicit SilenceMonitor(Options options);
    ~SilenceMonitor() override;
    SilenceMonitor(const SilenceMonitor&) = delete;
    SilenceMonitor& operator=(const SilenceMonitor&) = delete;

    // Starts the 0.25 s clock (once) and takes over the ON AIR switch's silence-alarm hook.
    void start();
    void setHooks(Hooks hooks) { links = std::move(hooks); }

    // The settings, read at every use; a missing value or one of another type gives the default.
    static bool enabled();
    static double threshold();
    static double seconds();
    static Action action();

    double silentFor() const { return silentSeconds; }
    bool alarm() const { return alarmOn; }
    // Acknowledging from outside (remote control, banner, OFF AIR) sets it false.
    void setAlarm(bool value);
    const QString& source() const { return measured; }

signals:
    void silentForChanged();
    void alarmChanged();
    void sourceChanged();

private:
    void check();
    std::optional<double> currentLevel();
    void reset();
    void raiseAlarm();
    void runAction(Action chosen);
    void setSource(const QString& text);
    Station& station() const;

    Options options;
    Hooks links;
    double silentSeconds = 0;
    bool alarmOn = false;
    QString measured;
    std::optional<double> silentSince; // Clock::elapsed() at the start of the episode
    bool acted = false;
    RepeatingTimer::Handle timer;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
