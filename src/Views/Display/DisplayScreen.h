#pragma once

#include "Audio/RepeatingTimer.h"
#include "Traffic/TrafficInfo.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWebEngineView>
#include <functional>
#include <optional>

class QScreen;
class QWebEngineProfile;

namespace vorn {

class AuxPanel;

// The presentation screen: the remote's panel page in a window of its own on the second
// screen, fed from here with the status document every 0.3 s and the traffic document at
// most every 10 s. The page gets a bridge object whose `display` says it runs inside the
// program; nothing the page does reaches the program. Main thread.
class DisplayScreen : public QObject {
    Q_OBJECT
public:
    // How it is built; the program uses the defaults, tests give a page, a status and a feed.
    struct Options {
        std::function<std::optional<QString>()> page; // empty: the program's panel page
        std::function<QJsonObject()> status;          // empty: the remote's status of the station
        TrafficInfo* traffic = nullptr;               // empty: TrafficInfo::shared()
        RepeatingTimer::Factory timers;               // empty: main-thread timers
    };

    static constexpr int pushMilliseconds = 300;
    static constexpr double trafficSeconds = 10.0;
    static inline const QString autosave = QStringLiteral("VornDisplayScreen");

    static DisplayScreen& shared();
    DisplayScreen();
    explicit DisplayScreen(Options options);
    ~DisplayScreen() override;

    // Before the application object exists: what the web engine needs of the process.
    static void prepareApplication();

    void open();
    void toggle(); // the menu row: closes an open window, else opens it
    QWidget* window() const;
    QWebEngineView* web() const { return view; }

    // The bridge object the page finds as window.Vorn.
    static QString bridgeScript(bool trafficOn);
    // A document as a JavaScript expression: compact JSON with U+2028 and U+2029 escaped.
    static QString json(const QJsonObject& document);
    // Where a window of that size opens without a saved frame: centred on the only screen,
    // or the second screen's available area.
    static QRect defaultFrame(const QList<QScreen*>& screens, QSize size);
    static std::optional<QString> panelPage();

private:
    void pageLoaded();
    void push();
    void windowWillClose();
    TrafficInfo& traffic() const { return options.traffic ? *options.traffic : TrafficInfo::shared(); }

    Options options;
    QPointer<AuxPanel> panel;
    QPointer<QWebEngineView> view;
    QWebEngineProfile* profile = nullptr;
    RepeatingTimer::Handle timer;
    bool loaded = false;
    std::optional<double> lastTraffic; // elapsed seconds of the last traffic push; none: never
};

} // namespace vorn
