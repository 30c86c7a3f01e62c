#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace vorn {

class Station;

// Drives the studio's on-air display (OnAirScreen) with short text lines over UDP: its
// four LEDs, its configuration block, one warning line and its four timers AIR1 to
// AIR4. A line goes out when the state it stands for changes; the LED lines and the
// AIR3 countdown are repeated at least every 30 s, and a full resend forgets what was
// sent. Main thread.
class OnAirScreenLink : public QObject {
    Q_OBJECT
public:
    enum class LEDSource { none, onAir, playing, endOfTrack, automatic, encoderLive, silence, dhd };
    enum class Warning { silence, stream, emptyPlaylist };
    enum class CueTimerSource { none, dhd };                               // AIR1, AIR2
    enum class RadioTimerSource { none, remaining, nextEvent, topOfHour }; // AIR3
    enum class StreamTimerSource { none, encoderLive, onAir };             // AIR4

    // Raw values are the case names; labels are in the interface language.
    static QString toString(LEDSource value);
    static QString toString(Warning value);
    static QString toString(CueTimerSource value);
    static QString toString(RadioTimerSource value);
    static QString toString(StreamTimerSource value);
    static std::optional<LEDSource> ledSourceFromString(const QString& text);
    static std::optional<Warning> warningFromString(const QString& text);
    static std::optional<CueTimerSource> cueTimerSourceFromString(const QString& text);
    static std::optional<RadioTimerSource> radioTimerSourceFromString(const QString& text);
    static std::optional<StreamTimerSource> streamTimerSourceFromString(const QString& text);
    static QString label(LEDSource value);
    static QString label(Warning value);
    static QString label(CueTimerSource value);
    static QString label(RadioTimerSource value);
    static QString label(StreamTimerSource value);
    static const QList<LEDSource>& allLEDSources();
    static const QList<Warning>& allWarnings();
    static const QList<CueTimerSource>& allCueTimerSources();
    static const QList<RadioTimerSource>& allRadioTimerSources();
    static const QList<StreamTimerSource>& allStreamTimerSources();

    // The stream encoder's phase as the link reads it.
    enum class EncoderPhase { waiting, off, connecting, live };
    struct UpcomingEvent {
        QUuid id;
        QDateTime at;
    };
    // What the link needs of the services beside and above it, filled in at start-up;
    // an empty hook reads as nothing there (no sender, the encoder off, no event).
    struct Hooks {
        std::function<void(const QString& line)> send; // the now-playing publisher's UDP sender
        std::function<EncoderPhase()> encoderPhase;
        std::function<std::optional<UpcomingEvent>()> upcoming; // the next timed event
    };
    struct Options {
        std::function<Station&()> station;  // empty: the shared station
        std::function<bool()> silenceAlarm; // empty: the shared silence monitor's alarm
    };

    static constexpr int intervalMilliseconds = 500;
    static constexpr double fullPassSeconds = 30;
    static constexpr double driftSeconds = 1.5;

    static OnAirScreenLink& shared();
    explicit OnAirScreenLink(Options options);

    void setHooks(Hooks hooks) { links = std::move(hooks); }

    void start();     // the 0.5 s timer and the configuration block; once
    void resendAll(); // forgets what was sent and sends everything again
    // Raises or clears one warning: at most one line per call.
    void warn(Warning warning, bool on);
    // One evaluation pass: what the timer runs every 0.5 s.
    void evaluate();
    // A console logic reported on or off; a report whose logic is no whole number or
    // whose state is no Boolean is ignored.
    void consoleLogic(const QVariant& logic, const QVariant& on);

    static LEDSource ledSource(int led);
    // The text an LED of that source shows when none is set; empty for none and DHD.
    static QString defaultText(LEDSource source);
    static QString ledText(int led);
    static bool ledFlash(int led);
    static bool warningEnabled(Warning warning);
    // The warning's text on the display and its priority digit.
    static QString displayText(Warning warning);
    static int priority(Warning warning);

private:
    Station& station() const;
    void send(const QString& line) const;
    void applyConfig();
    void updateLED(int led, bool full);
    bool state(LEDSource source, int logic) const;
    EncoderPhase phase() const;
    bool logicOn(int logic) const;
    bool emptyPlaylist() const;
    QString warningLine(Warning warning) const;

    // The timers (AIR1 to AIR4).
    void updateCueTimer(int timer);
    void updateStreamTimer();
    void updateRadioTimer(const QDateTime& now, bool full);
    void countdown(const QString& key, double end, double now, bool full);
    void stopRadio();

    std::function<Station&()> stationOf;
    std::function<bool()> silenceOf;
    Hooks links;
    QTimer timer;
    bool started = false;
    std::map<int, bool> dhdLogics;
    std::map<int, bool> sentLED;
    std::map<int, bool> sentCue;
    std::optional<bool> sentStream;
    std::set<Warning> activeWarnings;
    std::optional<QString> radioKey;
    std::optional<double> radioEnd; // seconds since 1970
    std::optional<int> tohHour;
    std::optional<QDateTime> lastFullResend; // none: the distant past
};

} // namespace vorn
