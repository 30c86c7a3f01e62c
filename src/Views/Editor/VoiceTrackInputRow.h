#pragma once

#include "Audio/Devices/AudioDeviceManager.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;

namespace vorn {

class LabelledStepper;
class LevelBar;
class VoiceRecorder;

// The voice-track recorder's input: the microphone device and its channel, stored under
// "vt.device" and "vt.channel" and each change heard at once (the monitoring restarts),
// and the input's level. Holds no state of its own beyond the devices it lists.
class VoiceTrackInputRow : public QWidget {
    Q_OBJECT
public:
    static inline const QString deviceKey = QStringLiteral("vt.device");
    static inline const QString channelKey = QStringLiteral("vt.channel");

    explicit VoiceTrackInputRow(VoiceRecorder& recorder, QWidget* parent = nullptr);
    // The devices as the window found them when it was shown; not refreshed while open.
    void setDevices(QList<AudioInputDevice> list);

    QComboBox* devicePicker() const { return picker; }
    LabelledStepper* channelStepper() const { return channel; }
    LevelBar* levelBar() const { return bar; }

private:
    void showStored();
    void restartMonitoring();
    void retranslate();

    VoiceRecorder& recorder;
    QList<AudioInputDevice> devices;
    QLabel* pickerLabel = nullptr;
    QComboBox* picker = nullptr;
    LabelledStepper* channel = nullptr;
    LevelBar* bar = nullptr;
};

} // namespace vorn
