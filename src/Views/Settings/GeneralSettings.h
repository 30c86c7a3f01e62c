#pragma once

#include "Views/Settings/TrafficSpeechSettings.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vorn {

class AppLanguage;
class Station;
class TrafficInfo;
class TrafficSpeech;

// The settings page "Algemeen": the interface language, traffic information on or off
// (with the spoken report's settings while it is on), the performance meters of the top
// bar, and the program's version.
class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(AppLanguage& language, TrafficInfo& traffic, TrafficSpeech& speech, Station& station,
                    QWidget* parent = nullptr);

    static QString title(); // "Algemeen", the settings window's tab
    static QString symbol() { return QStringLiteral("gearshape"); }

    TrafficSpeechSettings* trafficSpeech() const { return speechSettings.data(); }

private:
    void showTrafficSpeech(bool on);

    TrafficSpeech& speech;
    Station& station;
    QVBoxLayout* trafficRows = nullptr;
    QPointer<TrafficSpeechSettings> speechSettings;
};

} // namespace vorn
