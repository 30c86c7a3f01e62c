/*
 * Lets the user choose a microphone and channel, and shows the recorder's level. A choice is
 * written to Settings first and then the monitoring restarts. showStored() goes the other way,
 * from Settings to the controls, with their signals blocked so that showing a value doesn't store
 * it or restart anything.
 */
#include "Views/Editor/VoiceTrackInputRow.h"

#include "Broadcast/VoiceRecorder.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Editor/LevelBar.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/WheelGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <algorithm>

namespace vorn {

namespace {

constexpr int lastChannel = 63;

// A stored value outside the range is pulled to its nearest end: 100 becomes 63.
int storedChannel() {
    return int(std::clamp<qint64>(Settings::integer(VoiceTrackInputRow::channelKey, 0), 0, lastChannel));
}

} // namespace

VoiceTrackInputRow::VoiceTrackInputRow(VoiceRecorder& voice, QWidget* parent) : QWidget(parent), recorder(voice) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    pickerLabel = new QLabel;
    pickerLabel->setTextFormat(Qt::PlainText);
    picker = wheelGuarded(new QComboBox);
    picker->setFixedWidth(280);
    pickerLabel->setBuddy(picker);
    // Channels are stored from 0 but shown from 1, so 0 reads "Kanaal 1".
    channel = new LabelledStepper(0, lastChannel, 1, [](int value) {
        return L("Kanaal %1").arg(QLocale::c().toString(value + 1));
    });
    channel->setFixedWidth(130);
    bar = new LevelBar;
    row->addWidget(pickerLabel);
    row->addWidget(picker);
    row->addWidget(channel);
    row->addWidget(bar, 1);

    connect(picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when no device is chosen, and then the stored device stays as it is.
        if (index < 0 || index >= devices.size()) return;
        Settings::setText(deviceKey, devices[index].uid);
        restartMonitoring();
    });
    connect(channel, &LabelledStepper::valueChanged, this, [this](int value) {
        Settings::setInteger(channelKey, value);
        restartMonitoring();
    });
    connect(&recorder, &VoiceRecorder::levelChanged, this, [this] { bar->setDB(recorder.level()); });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &VoiceTrackInputRow::retranslate);
    bar->setDB(recorder.level());
    retranslate();
    showStored();
}

void VoiceTrackInputRow::setDevices(QList<AudioInputDevice> list) {
    devices = std::move(list);
    // Clearing and filling the picker changes its index, which would otherwise overwrite the
    // stored device with the first one added. The items keep the order of the list, because the
    // index is used to look up the device.
    const QSignalBlocker quiet(picker);
    picker->clear();
    for (const AudioInputDevice& device : std::as_const(devices)) picker->addItem(device.name, device.uid);
    showStored();
}

void VoiceTrackInputRow::showStored() {
    const QSignalBlocker quietPicker(picker);
    const QSignalBlocker quietChannel(channel);
    // A stored device that is not listed (unplugged) shows no choice; the recorder then
    // takes the first device itself.
    const std::optional<QString> stored = Settings::text(deviceKey);
    // With nothing stored, the first device is shown without being saved.
    const QString chosen = stored ? *stored : devices.isEmpty() ? QString() : devices.first().uid;
    int index = -1;
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].uid == chosen) index = i;
    picker->setCurrentIndex(index);
    channel->setValue(storedChannel());
}

void VoiceTrackInputRow::restartMonitoring() {
    recorder.stopMonitoring();
    recorder.startMonitoring();
}

void VoiceTrackInputRow::retranslate() {
    pickerLabel->setText(L("Microfoon"));
    channel->relabel();
}

} // namespace vorn
