/*
 * Shows the stream monitor's state in a row of controls and passes the user's choices on to it.
 * The monitor holds the values: its change signals run refresh(), which fills the controls from it
 * again, and the handlers write back only a value that differs. The filling flag is up during a
 * refill, so changes made by refresh() do not return to the monitor as choices. setDevices()
 * brings in the device list and the default output, which decide what the two pickers offer.
 */
#include "Views/Settings/StreamMonitorSettings.h"

#include "Broadcast/StreamMonitor.h"
#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/AudioPickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vorn {

namespace {

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

StreamMonitorSettings::StreamMonitorSettings(StreamMonitor& streamMonitor, QWidget* parent)
    : QWidget(parent), monitor(streamMonitor), enabledBox(new QCheckBox(this)), deviceBox(wheelGuarded(new QComboBox(this))),
      channelBox(wheelGuarded(new QComboBox(this))), statusText(new QLabel(this)), explanation(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    deviceBox->setFixedWidth(260);
    channelBox->setFixedWidth(110);
    statusText->setFont(captionFont(font()));
    statusText->setTextFormat(Qt::PlainText); // device names come from outside
    explanation->setFont(captionFont(font()));
    explanation->setWordWrap(true);
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, grey(0.6));
    explanation->setPalette(secondary);
    row->addWidget(enabledBox);
    row->addWidget(deviceBox);
    row->addWidget(channelBox);
    row->addWidget(statusText, 1);
    column->addLayout(row);
    column->addWidget(explanation);

    // toggled also fires on setChecked() in refresh(), hence the test on filling; activated, used
    // for the pickers below, comes only from a choice by the user.
    connect(enabledBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling && on != monitor.enabled()) monitor.setEnabled(on);
    });
    connect(deviceBox, &QComboBox::activated, this, &StreamMonitorSettings::deviceChosen);
    connect(channelBox, &QComboBox::activated, this, &StreamMonitorSettings::channelChosen);
    for (auto signal : {&StreamMonitor::enabledChanged, &StreamMonitor::deviceUIDChanged,
                        &StreamMonitor::firstChannelChanged, &StreamMonitor::statusChanged,
                        &StreamMonitor::runningChanged})
        connect(&monitor, signal, this, &StreamMonitorSettings::refresh);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &StreamMonitorSettings::retranslate);
    retranslate();
}

void StreamMonitorSettings::setDevices(const QList<AudioOutputDevice>& list, std::optional<uint32_t> defaultOutputID) {
    devices = list;
    defaultOutput = defaultOutputID;
    refresh();
}

void StreamMonitorSettings::retranslate() {
    enabledBox->setText(L("Stream-monitor"));
    enabledBox->setToolTip(L("Beluister precies wat er naar de stream gaat: na Stereo Tool en de stream-plugins"));
    explanation->setText(L("Beluister wat er naar de Icecast-server gaat (na Stereo Tool en de stream-plugins), ook "
                           "als er niet gestreamd wordt. Vertraging ± 0,1 s."));
    refresh();
}

// A stored device UID decides alone; the default output counts only when none is stored. If no
// device in the list matches, as with a stored device that is unplugged, the answer is 2, one
// stereo pair.
int StreamMonitorSettings::chosenDeviceChannels() const {
    for (const AudioOutputDevice& device : devices) {
        if (monitor.deviceUID() ? device.uid == *monitor.deviceUID() : defaultOutput && device.id == *defaultOutput)
            return device.outputChannels;
    }
    return 2;
}

void StreamMonitorSettings::refresh() {
    filling = true;
    enabledBox->setChecked(monitor.enabled());

    // A stored device that is not there now keeps its place, so the picker shows it chosen.
    AudioPickers::fillOutputs(deviceBox, L("Systeemstandaard"), devices, monitor.deviceUID().value_or(QString()));
    // The pairs depend on the channel count of the chosen device, so a new device list or device
    // choice has to pass through here too.
    AudioPickers::fillPairs(channelBox, chosenDeviceChannels(), monitor.firstChannel(), false);

    statusText->setText(monitor.status());
    QPalette palette = statusText->palette();
    // The colour follows whether the monitor runs, not whether it is switched on.
    palette.setColor(QPalette::WindowText, monitor.running() ? grey(0.6) : Theme::warn());
    statusText->setPalette(palette);
    filling = false;
}

void StreamMonitorSettings::deviceChosen(int index) {
    if (filling || index < 0) return;
    // The UID is copied out before the monitor is told, since a device change there refills this
    // very box. An entry with an empty UID is the system default, stored as no UID.
    const QString uid = deviceBox->itemData(index).toString();
    const std::optional<QString> chosen = uid.isEmpty() ? std::nullopt : std::optional(uid);
    if (chosen != monitor.deviceUID()) monitor.setDeviceUID(chosen);
    // The stored pair must fit the new device, so this comes after the device is set. With first
    // channel 2, a device with 4 outputs keeps the pair (4 < 4 is false), while one with 2 outputs
    // falls back to channel 0 (2 < 4).
    if (chosenDeviceChannels() < monitor.firstChannel() + 2) monitor.setFirstChannel(0);
}

void StreamMonitorSettings::channelChosen(int index) {
    if (filling || index < 0) return;
    const int first = channelBox->itemData(index).toInt();
    if (first != monitor.firstChannel()) monitor.setFirstChannel(first);
}

} // namespace vorn
