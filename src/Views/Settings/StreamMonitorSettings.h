#pragma once

#include "Audio/Devices/AudioDeviceManager.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vorn {

class StreamMonitor;

// The stream monitor's row on the audio-routing page: the switch, the device and the
// channel pair it plays on, its status, and a line on what it plays. The page hands in
// the device list it shows everywhere (and which of them is the default output).
class StreamMonitorSettings : public QWidget {
    Q_OBJECT
public:
    explicit StreamMonitorSettings(StreamMonitor& monitor, QWidget* parent = nullptr);

    void setDevices(const QList<AudioOutputDevice>& devices, std::optional<uint32_t> defaultOutputID);

    QCheckBox* toggle() const { return enabledBox; }
    QComboBox* devicePicker() const { return deviceBox; }
    QComboBox* channelPicker() const { return channelBox; }
    QLabel* statusLabel() const { return statusText; }

private:
    void refresh();
    void retranslate();
    void deviceChosen(int index);
    void channelChosen(int index);
    int chosenDeviceChannels() const;

    StreamMonitor& monitor;
    QList<AudioOutputDevice> devices;
    std::optional<uint32_t> defaultOutput;
    QCheckBox* enabledBox;
    QComboBox* deviceBox;
    QComboBox* channelBox;
    QLabel* statusText;
    QLabel* explanation;
    bool filling = false; // the pickers are being refilled: their signals are ours
};

} // namespace vorn
