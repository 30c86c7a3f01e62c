/*
 * Builds a group box of controls for one ProgramInput and keeps them in step with it. A user's
 * change goes straight to the input's setter; the input's change signals lead back to refresh(),
 * which shows what the input now holds. The device list takes its own path: showing the block or
 * pressing the refresh button runs readDevices(), which hands the inputs to setDevices(), and that
 * redraws too. Values set by refresh() must not count as user changes, so the controls listen to
 * user-only signals or are blocked meanwhile. The reference level stands apart, bound to a stored
 * setting.
 */
#include "Views/Settings/ProgramInputSettings.h"

#include "Audio/Programme/ProgramInput.h"
#include "Core/AppLanguage.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/LayerMeters.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/AudioPickers.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// The default 0 selects the level that referenceName() marks as the standard one.
const StoredSetting refDBFS = StoredSetting::number(QStringLiteral("pgm.refDBFS"), 0);

// The reference levels' names in the language in force now: the meter's own table keeps
// the names of its first use.
QString referenceName(double dBFS) {
    // The exact comparisons work because the levels are whole numbers, which a double holds
    // exactly. A level without a name of its own still gets a readable entry: -12 becomes "-12
    // dBFS".
    if (dBFS == 0) return L("0 dBFS · digitale schaal (standaard)");
    if (dBFS == -9) return L("−9 dBFS · DIN-PPM, volle uitsturing (+6 dBu bij EBU R68)");
    if (dBFS == -18) return L("−18 dBFS · EBU R68, 0 dBu");
    if (dBFS == -20) return L("−20 dBFS · SMPTE, +4 dBu");
    return QLocale::c().toString(dBFS) + QStringLiteral(" dBFS");
}

QString fallText(double rate) { return QLocale::c().toString(std::lround(rate)) + QStringLiteral(" dB/s"); }

} // namespace

ProgramInputSettings::ProgramInputSettings(ProgramInput& input, QWidget* parent)
    : QGroupBox(L("Program-ingang (meters bovenin)"), parent), input(input) {
    setObjectName(QStringLiteral("programInput"));
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(8);
    rows->setContentsMargins(6, 6, 6, 6);

    enabled = new QCheckBox(menuText(L("Program meten")));
    enabled->setObjectName(QStringLiteral("pgmEnabled"));
    // clicked comes only from the user, whereas toggled would also answer setChecked() in
    // refresh().
    connect(enabled, &QCheckBox::clicked, this, [&input](bool on) { input.setEnabled(on); });
    rows->addWidget(enabled);

    auto* line = new QHBoxLayout;
    device = wheelGuarded(new QComboBox);
    device->setObjectName(QStringLiteral("pgmDevice"));
    device->setFixedWidth(360);
    // activated is sent for a user's choice and not when code fills the list or moves its index,
    // so refresh() can refill this picker without writing to the input.
    connect(device, &QComboBox::activated, this, [this, &input](int index) {
        // Each entry carries the interface's UID. An empty one means that none is chosen and
        // reaches the input as nullopt; refresh() makes the reverse step with value_or.
        const QString uid = device->itemData(index).toString();
        input.setDeviceUID(uid.isEmpty() ? std::nullopt : std::optional(uid));
    });
    channel = wheelGuarded(new QComboBox);
    channel->setObjectName(QStringLiteral("pgmChannel"));
    channel->setFixedWidth(160);
    connect(channel, &QComboBox::activated, this,
            [this, &input](int index) { input.setFirstChannel(channel->itemData(index).toInt()); });
    auto* again = new QPushButton(menuText(L("Ververs")));
    again->setObjectName(QStringLiteral("pgmRefresh"));
    connect(again, &QPushButton::clicked, this, &ProgramInputSettings::readDevices);
    line->addWidget(FormRows::labelled(L("Ingang"), device));
    line->addWidget(FormRows::labelled(L("Kanalen"), channel));
    line->addWidget(again);
    line->addStretch(1);
    rows->addLayout(line);

    meterSource = wheelGuarded(new QComboBox);
    meterSource->setObjectName(QStringLiteral("pgmMeterSource"));
    meterSource->setFixedWidth(520);
    for (const auto each : ProgramInput::allMeterSources())
        meterSource->addItem(ProgramInput::label(each), ProgramInput::toString(each));
    connect(meterSource, &QComboBox::activated, this, [this, &input](int index) {
        input.setMeterSource(ProgramInput::meterSourceFromString(meterSource->itemData(index).toString()));
    });
    rows->addWidget(FormRows::labelled(L("Meter meet"), meterSource), 0, Qt::AlignLeft);
    rows->addWidget(SettingsForm::help(
        L("Na bewerking: de meter en LUFS tonen het signaal na Stereo Tool (zendketen) of na Stereo Tool en de "
          "stream-plugins (stream). Staat die bron stil, dan meet de program-ingang.")));

    auto* reference = wheelGuarded(new QComboBox);
    reference->setObjectName(QStringLiteral("pgmReference"));
    reference->setFixedWidth(520);
    for (const MeterReference::Preset& preset : MeterReference::presets())
        reference->addItem(referenceName(preset.dBFS), preset.dBFS);
    // Bound once the presets are in the list, so the stored level has an entry to match. refresh()
    // leaves this picker alone, which is why no member keeps it.
    refDBFS.bind(reference);
    rows->addWidget(FormRows::labelled(L("0 dB op de meter"), reference), 0, Qt::AlignLeft);
    rows->addWidget(SettingsForm::help(
        L("Zoals een RTW-meter met analoge schaal: de balk blijft een piekmeter, maar 0 dB staat op het gekozen niveau. "
          "Rood vanaf −9 dBFS (maximaal toegestaan niveau volgens EBU R68); bij de digitale schaal vanaf −3 dBFS.")));

    // Tenths of a dB per second, so a move can stop between two whole rates; what is
    // stored is rounded, halves away from zero.
    fall = wheelGuarded(new QSlider(Qt::Horizontal));
    fall->setObjectName(QStringLiteral("pgmFall"));
    // In tenths, so the range is 8 to 40 dB/s.
    fall->setRange(80, 400);
    fall->setFixedWidth(220);
    fallValue = SettingsForm::valueText(70);
    fallValue->setObjectName(QStringLiteral("pgmFallValue"));
    // valueChanged also answers setValue(), so refresh() has to block the slider while it moves
    // it.
    connect(fall, &QSlider::valueChanged, this, [this, &input](int tenths) {
        // Position 134 is 13.4 and gives 13; position 135 is 13.5 and gives 14.
        const double rate = double(std::lround(tenths / 10.0));
        fallValue->setText(fallText(rate));
        // Positions 125 to 134 all round to 13, so a drag across them sets the rate at most once.
        if (rate != input.fallRate()) input.setFallRate(rate);
    });
    auto* fallRow = new QHBoxLayout;
    auto* fallLabel = new QLabel(L("Valtijd meter"));
    fallRow->addWidget(fallLabel);
    fallRow->addWidget(fall);
    fallRow->addWidget(fallValue);
    QLabel* fallHint = SettingsForm::help(L("(RTW/DIN-PPM ≈ 13, digitaal ≈ 20–30)"));
    fallHint->setWordWrap(false);
    fallRow->addWidget(fallHint);
    fallRow->addStretch(1);
    rows->addLayout(fallRow);

    status = SettingsForm::help(QString());
    status->setObjectName(QStringLiteral("pgmStatus"));
    rows->addWidget(status);
    rows->addWidget(SettingsForm::help(
        L("Sluit hier het program-signaal aan (bijv. de PGM-uitgang van de DHD). De meter toont piek (dBFS) en "
          "luidheid (LUFS, EBU R128) ten opzichte van de doelwaarde bij Playout.")));

    // The first fill runs before any device list has arrived, so the channel picker starts from
    // the fallback in channels().
    refresh();
    // The list compiles only while these signals share one signature, as they are pointers to
    // members of the same type. A signal with other parameters needs its own connect.
    for (auto signal : {&ProgramInput::statusChanged, &ProgramInput::enabledChanged, &ProgramInput::deviceUIDChanged,
                        &ProgramInput::firstChannelChanged, &ProgramInput::meterSourceChanged})
        connect(&input, signal, this, &ProgramInputSettings::refresh);
}

// Reading at every show, not once in the constructor, picks up interfaces that came or went while
// the block was hidden.
void ProgramInputSettings::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    readDevices();
}

void ProgramInputSettings::readDevices() {
    AudioPickers::read(this, [this](const AudioPickers::Devices& read) { setDevices(read.inputs); });
}

void ProgramInputSettings::setDevices(const QList<AudioInputDevice>& list) {
    devices = list;
    refresh();
}

// A chosen interface that is not in the list, for instance an unplugged one, falls through to the
// first listed one's count. Before the first read the list is empty and the answer is 2.
int ProgramInputSettings::channels() const {
    if (input.deviceUID())
        for (const AudioInputDevice& each : devices)
            if (each.uid == *input.deviceUID()) return each.inputChannels;
    return devices.isEmpty() ? 2 : devices.first().inputChannels;
}

void ProgramInputSettings::refresh() {
    {
        const QSignalBlocker quiet(enabled);
        enabled->setChecked(input.enabled());
    }
    AudioPickers::fillInputs(device, devices, input.deviceUID().value_or(QString()));
    // The count depends on both the device list and the chosen UID, so a change of either has to
    // come through here.
    AudioPickers::fillInputChannels(channel, channels(), input.firstChannel());
    meterSource->setCurrentIndex(meterSource->findData(ProgramInput::toString(input.meterSource())));
    // While the user holds the handle, a status change must not pull it back to the stored rate.
    // Once released, the next refresh puts it on the whole rate: 137 was stored as 14, so it moves
    // to 140.
    if (fall->isSliderDown() == false) {
        const QSignalBlocker quiet(fall);
        fall->setValue(int(std::lround(input.fallRate() * 10)));
        // The blocked slider does not update its text, so it is set here. A rate beyond the range
        // still reads correctly: at 50 the slider stops at 400 while the text says "50 dB/s".
        fallValue->setText(fallText(input.fallRate()));
    }
    status->setText(input.status());
}

} // namespace vorn
