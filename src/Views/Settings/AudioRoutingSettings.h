#pragma once

#include "Audio/Buses/BusID.h"
#include "Views/Settings/AudioPickers.h"

#include <QWidget>

class QGridLayout;
class QComboBox;

namespace vorn {

class ProgramInput;
class Station;
class StreamMonitor;
class StreamMonitorSettings;

// The settings page "Audio": per output bus the interface, the stereo pair and where its
// PFL goes, with the bus's error line; the stream monitor's row and the programme input's
// block below. A choice goes to the station at once, which stores the routes and moves
// the bus.
class AudioRoutingSettings : public QWidget {
    Q_OBJECT
public:
    AudioRoutingSettings(Station& station, StreamMonitor& monitor, ProgramInput& input, QWidget* parent = nullptr);

    static QString title(); // "Audio"
    static QString symbol() { return QStringLiteral("hifispeaker.2"); }

    // The buses with a row, in bus order.
    static QList<BusID> shownBuses(int cartCount, bool jinglesEnabled);
    void setDevices(const AudioPickers::Devices& devices);
    // Output channels of an interface; none is the system default output.
    int channelCount(const std::optional<QString>& uid) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRedraw();
    void redraw();
    void readDevices();
    void deviceChosen(BusID bus, const QString& value);
    void channelChosen(BusID bus, int first);

    Station& station;
    AudioPickers::Devices devices;
    StreamMonitorSettings* monitorRow;
    QWidget* grid;
    QGridLayout* cells = nullptr;
    bool redrawPending = false;
};

} // namespace vorn
