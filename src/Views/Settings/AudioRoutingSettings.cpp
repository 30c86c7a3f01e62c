/*
 * Builds the audio page as a fixed column of widgets around one grid that is thrown away and made
 * again when its contents change. Showing the page or pressing the rescan button reads the
 * devices; setDevices stores them, passes the outputs on to the monitor row and redraws. A choice
 * in a picker writes a route or PFL target to the station, whose signals lead through
 * scheduleRedraw to redraw, which reads the values back from the station. The pickers therefore
 * hold no state that has to survive a redraw.
 */
#include "Views/Settings/AudioRoutingSettings.h"

#include "Audio/Buses/PFLTarget.h"
#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/ProgramInputSettings.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StreamMonitorSettings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {

// A label otherwise guesses whether its text is rich text; fixing the format shows names with
// markup characters literally.
QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* header(const QString& text) {
    QLabel* label = plain(text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

QString AudioRoutingSettings::title() { return L("Audio"); }

// Carts come in pairs, so the count works as a threshold: 1 shows no cart row, 2 or 3 shows cart1
// and cart2, and 4 or more adds cart3 and cart4.
QList<BusID> AudioRoutingSettings::shownBuses(int cartCount, bool jinglesEnabled) {
    QList<BusID> shown;
    for (const BusID bus : allBusIDs()) {
        const bool has = [&] {
            switch (bus) {
            case BusID::cart1:
            case BusID::cart2:
                return cartCount > 1;
            case BusID::cart3:
            case BusID::cart4:
                return cartCount > 3;
            case BusID::jingles:
                return jinglesEnabled;
            default:
                return true;
            }
        }();
        if (has) shown << bus;
    }
    return shown;
}

AudioRoutingSettings::AudioRoutingSettings(Station& station, StreamMonitor& monitor, ProgramInput& input,
                                           QWidget* parent)
    : QWidget(parent), station(station) {
    auto* column = SettingsForm::scrollingPage(this, 20, 12);

    QLabel* intro = plain(L("Kies per player de audio-interface en het stereo-kanaalpaar (L/R)."));
    setTextColor(intro, grey(0.6));
    column->addWidget(intro);
    grid = new QWidget;
    grid->setObjectName(QStringLiteral("routing"));
    column->addWidget(grid, 0, Qt::AlignLeft);
    QLabel* processed =
        plain(L("Bewerkte program-uitgang (Stereo Tool → interface): zie het tabblad Stereo Tool."));
    setTextColor(processed, grey(0.6));
    column->addWidget(processed);
    monitorRow = new StreamMonitorSettings(monitor);
    column->addWidget(monitorRow);
    column->addWidget(new ProgramInputSettings(input));
    auto* bottom = new QHBoxLayout;
    auto* again = new QPushButton(menuText(L("Interfaces opnieuw zoeken")));
    again->setObjectName(QStringLiteral("rescan"));
    connect(again, &QPushButton::clicked, this, &AudioRoutingSettings::readDevices);
    bottom->addWidget(again);
    bottom->addStretch(1);
    QLabel* warning =
        SettingsForm::help(L("Let op: wijzigen tijdens uitzending onderbreekt die player even."));
    warning->setWordWrap(false);
    setTextColor(warning, Theme::warn());
    bottom->addWidget(warning);
    column->addLayout(bottom);
    column->addStretch(1);

    // Drawn directly, so the grid has its rows when the constructor returns. The device list is
    // still empty here; the first show event starts reading it.
    redraw();
    // The loop variable has one type, so a signal added to this list needs the same signature as
    // the others.
    for (auto signal : {&Station::routesChanged, &Station::pflTargetsChanged, &Station::busErrorsChanged,
                        &Station::cartCountChanged, &Station::jinglesEnabledChanged})
        connect(&station, signal, this, &AudioRoutingSettings::scheduleRedraw);
}

void AudioRoutingSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    readDevices();
}

void AudioRoutingSettings::readDevices() {
    AudioPickers::read(this, [this](const AudioPickers::Devices& read) { setDevices(read); });
}

// The stored copy has to be replaced before redraw runs, because both the interface lists and the
// channel counts are taken from it.
void AudioRoutingSettings::setDevices(const AudioPickers::Devices& read) {
    devices = read;
    monitorRow->setDevices(devices.outputs, devices.defaultOutput);
    redraw();
}

// A named interface is looked up in the device list. Without a name the default output's own count
// is used, and 2 stands in when no default is known or it is not in the list, as before the first
// read.
int AudioRoutingSettings::channelCount(const std::optional<QString>& uid) const {
    if (uid) return AudioPickers::outputChannels(devices.outputs, *uid);
    if (devices.defaultOutput)
        for (const AudioOutputDevice& device : devices.outputs)
            if (device.id == *devices.defaultOutput) return device.outputChannels;
    return 2;
}

// A choice redraws the grid; the picker that made it is still in its own signal, so the
// grid is made again after it.
void AudioRoutingSettings::scheduleRedraw() {
    // Several station signals in one turn of the event loop collapse into one redraw.
    if (redrawPending) return;
    redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so a change that arrives during it can schedule the next one.
        redrawPending = false;
        redraw();
    });
}

void AudioRoutingSettings::redraw() {
    // A widget takes one layout at a time, so the old one must go before a new grid layout is set.
    // Deleting a layout leaves its widgets alive, which is why they are removed separately below.
    delete cells;
    // The old cells leave the grid now and go once the signal that may come from one of
    // them has returned.
    for (QWidget* old : grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // Without a parent the old cell is not found by the next redraw, and its object name no
        // longer clashes with that of its successor.
        old->setParent(nullptr);
        old->deleteLater();
    }
    cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(12);
    cells->setVerticalSpacing(10);
    int row = 0;
    cells->addWidget(header(L("Player")), row, 0);
    cells->addWidget(header(L("Interface")), row, 1);
    cells->addWidget(header(L("Kanalen")), row, 2);
    cells->addWidget(header(L("PFL naar")), row, 3);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    cells->addWidget(divider, ++row, 0, 1, 4);

    for (const BusID bus : shownBuses(station.cartCount(), station.jinglesEnabled())) {
        ++row;
        const QString id = toString(bus);
        const std::optional<BusRoute> route =
            station.routes().contains(bus) ? std::optional(station.routes().value(bus)) : std::nullopt;
        const std::optional<QString> uid = route ? route->deviceUID : std::nullopt;
        const int first = route ? route->firstChannel : 0;
        cells->addWidget(plain(displayName(bus)), row, 0);

        auto* device = wheelGuarded(new QComboBox);
        device->setObjectName(QStringLiteral("device.") + id);
        device->setFixedWidth(260);
        AudioPickers::fillOutputs(device, L("Systeemstandaard"), devices.outputs, uid.value_or(QString()));
        // activated comes from the user's choice and not from filling the list, so drawing the
        // grid writes nothing to the station.
        connect(device, &QComboBox::activated, this,
                [this, bus, device](int index) { deviceChosen(bus, device->itemData(index).toString()); });
        cells->addWidget(device, row, 1);

        auto* pair = wheelGuarded(new QComboBox);
        pair->setObjectName(QStringLiteral("channel.") + id);
        pair->setFixedWidth(110);
        // The count passed is at least 2, so an interface reporting a single channel is still
        // treated as one stereo pair.
        AudioPickers::fillPairs(pair, std::max(channelCount(uid), 2), first, true);
        connect(pair, &QComboBox::activated, this,
                [this, bus, pair](int index) { channelChosen(bus, pair->itemData(index).toInt()); });
        cells->addWidget(pair, row, 2);

        if (bus == BusID::preview) {
            QLabel* dash = plain(QStringLiteral("—"));
            dash->setObjectName(QStringLiteral("pfl.") + id);
            setTextColor(dash, grey(0.6));
            cells->addWidget(dash, row, 3);
        } else {
            auto* pfl = wheelGuarded(new QComboBox);
            pfl->setObjectName(QStringLiteral("pfl.") + id);
            pfl->setFixedWidth(130);
            for (const PFLTarget target : allPFLTargets()) pfl->addItem(label(target), toString(target));
            pfl->setCurrentIndex(
                pfl->findData(toString(station.pflTargets().value(bus, PFLTarget::pflOutput))));
            connect(pfl, &QComboBox::activated, this, [this, bus, pfl](int index) {
                if (const auto target = pflTargetFromString(pfl->itemData(index).toString()))
                    station.setPFLTarget(*target, bus);
            });
            cells->addWidget(pfl, row, 3);
        }

        // The error takes a row of its own under the interface and channel columns. With the bus
        // in row 3 it goes in row 4, and the next bus starts in row 5.
        if (station.busErrors().contains(bus)) {
            QLabel* error = SettingsForm::help(station.busErrors().value(bus));
            error->setObjectName(QStringLiteral("error.") + id);
            setTextColor(error, Theme::onAir());
            cells->addWidget(error, ++row, 1, 1, 2);
        }
    }
}

void AudioRoutingSettings::deviceChosen(BusID bus, const QString& value) {
    const std::optional<QString> uid = value.isEmpty() ? std::nullopt : std::optional(value);
    const int old = station.routes().value(bus).firstChannel;
    // Keeps the pair when it fits on the new interface. With old at 2, a 4-channel interface keeps
    // it (4 <= 4), while a 2-channel one falls back to 0.
    const int first = old + 2 <= channelCount(uid) ? old : 0;
    station.setRoute(BusRoute{uid, first}, bus);
}

void AudioRoutingSettings::channelChosen(BusID bus, int first) {
    station.setRoute(BusRoute{station.routes().value(bus).deviceUID, first}, bus);
}

} // namespace vorn
