#pragma once

#include "Views/Settings/StoredSetting.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vorn {

class Station;
class TrafficSpeech;

// The spoken traffic report's settings inside the traffic block of the General page: the
// voice, its tempo, how many jams it names, what an empty report does, the jingles around
// it and its level; and a look at the text or a report into the playlist at once. The
// report service reads these keys each time it makes a report.
class TrafficSpeechSettings : public QWidget {
    Q_OBJECT
public:
    TrafficSpeechSettings(TrafficSpeech& speech, Station& station, QWidget* parent = nullptr);

    static QString voiceLabel(const QString& name, const QString& language, const QString& quality);

private:
    QWidget* fileRow(const QString& title, const StoredSetting& path);
    void showPreview();

    TrafficSpeech& speech;
    Station& station;
    QLabel* preview = nullptr;
};

} // namespace vorn
