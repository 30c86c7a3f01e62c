#pragma once

#include "Audio/Devices/AudioDeviceManager.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace vorn {

class ProgramInput;

// The programme input's block on the Audio page: on or off, the input interface and its
// channels, what the meter measures, how fast it falls and where its 0 dB stands, and the
// input's state. Every control sets the input's own property, which stores and restarts
// as it needs; only the meter's 0 dB is a stored setting of this block.
class ProgramInputSettings : public QGroupBox {
    Q_OBJECT
public:
    explicit ProgramInputSettings(ProgramInput& input, QWidget* parent = nullptr);

    void setDevices(const QList<AudioInputDevice>& devices);
    // The channels of the chosen interface, else of the first listed one; 2 without any.
    int channels() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void readDevices();

    ProgramInput& input;
    QList<AudioInputDevice> devices;
    QCheckBox* enabled;
    QComboBox* device;
    QComboBox* channel;
    QComboBox* meterSource;
    QSlider* fall;
    QLabel* fallValue;
    QLabel* status;
};

} // namespace vorn
