/*
 * Lists the connected keypads, and lets the user set the X-Keys numbering and the action behind
 * each Stream Deck key. The values live in SurfaceManager: the controls write to it, and its
 * signals bring the page up to date. A change of devices rebuilds the device rows and the Stream
 * Deck editors through scheduleDevices() and showDevices(), while a change of settings only
 * refreshes the existing controls in showSettings(). The key layout belongs to a model and not to
 * a device, so editors for two decks of one model show and change the same list.
 */
#include "Views/Settings/SurfaceSettings.h"

#include "Core/AppLanguage.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Surfaces/StreamDeckModel.h"
#include "Surfaces/SurfaceManager.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/ActionPicker.h"
#include "Views/Settings/SettingsForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {

QLabel* headline(const QString& text) { return styledLabel(text, TextStyle::headline); }

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Empties a layout but leaves the widget in keep, and items that hold no widget. It runs from the
// last item to the first, so taking one out does not shift those still to be visited.
void clear(QVBoxLayout* rows, QWidget* keep = nullptr) {
    for (int i = rows->count() - 1; i >= 0; --i) {
        QWidget* widget = rows->itemAt(i)->widget();
        if (!widget || widget == keep) continue;
        // takeAt() hands over the layout item, which is deleted here; the widget it held is a
        // separate object and goes below.
        delete rows->takeAt(i);
        widget->hide();
        // Without a parent the old widget is no longer among the page's children, so
        // findChildren() in showSettings() does not come across its pickers while the deletion
        // waits for the event loop.
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

} // namespace

QString SurfaceSettings::title() { return L("Bediening"); }

SurfaceSettings::SurfaceSettings(SurfaceManager& manager, QWidget* parent)
    : QWidget(parent), manager(manager) {
    auto* column = SettingsForm::scrollingPage(this, 20, 14);

    auto* top = new QHBoxLayout;
    top->addWidget(headline(L("Aangesloten panelen")));
    top->addStretch(1);
    auto* reconnect = new QPushButton(menuText(L("Opnieuw verbinden")));
    reconnect->setObjectName(QStringLiteral("reconnect"));
    // The constructor's parameter hides the member of the same name; the lambdas further down
    // reach the member through this->manager.
    connect(reconnect, &QPushButton::clicked, this, [&manager] { manager.reconnect(); });
    top->addWidget(reconnect);
    column->addLayout(top);
    deviceRows = new QVBoxLayout;
    none = styledLabel(L("Geen X-Keys of Stream Deck gevonden. Sluit er een aan via USB."), TextStyle::body,
                       true);
    none->setObjectName(QStringLiteral("noDevices"));
    deviceRows->addWidget(none);
    column->addLayout(deviceRows);
    // Access to the keypads is the udev rule here; no privacy pane to open.
    problem = SettingsForm::help(QString());
    problem->setObjectName(QStringLiteral("problem"));
    setTextColor(problem, Theme::warn());
    column->addWidget(problem);
    lastEvent = SettingsForm::help(QString());
    lastEvent->setObjectName(QStringLiteral("lastEvent"));
    column->addWidget(lastEvent);
    column->addWidget(divider());

    column->addWidget(headline(L("X-Keys → jingles")));
    firstKey = new LabelledStepper(
        1, 40, 1, [](int value) { return L("Eerste toets (linksboven) = jingle %1").arg(value); });
    firstKey->setObjectName(QStringLiteral("firstKey"));
    firstKey->setFixedWidth(360);
    // The comparison keeps a value that is already stored from being written again.
    connect(firstKey, &QSpinBox::valueChanged, this, [this](int value) {
        if (value != SurfaceManager::xkeysStartJingle()) this->manager.setXkeysStartJingle(value);
    });
    column->addWidget(firstKey, 0, Qt::AlignLeft);
    doubleCaps = new QCheckBox(
        menuText(L("XK-80: dubbele caps (twee toetsen naast elkaar = één jingle, 5 per rij × 8 rijen)")));
    doubleCaps->setObjectName(QStringLiteral("doubleCaps"));
    // clicked is sent for a press by the user and not for setChecked(), so showSettings() can set
    // the box without writing the setting back.
    connect(doubleCaps, &QCheckBox::clicked, this,
            [this](bool on) { this->manager.setXkeysDoubleCaps(QStringLiteral("xk80"), on); });
    column->addWidget(doubleCaps);
    column->addWidget(SettingsForm::help(L("Drukken = starten (wat een tweede druk doet, bepaalt de modus "
                                           "van de jingle-knop). De toetsen volgen de "
                                           "jingle-knoppen op volgorde. Lampjes: blauw = geladen, rood = "
                                           "speelt, knipperend rood = PFL. De jog en "
                                           "shuttle van de XK-12 worden nog niet gebruikt.")));
    column->addWidget(divider());

    editors = new QVBoxLayout;
    editors->setSpacing(14);
    noStreamDeck =
        SettingsForm::help(L("Stream Deck: sluit er een aan (MK.2, XL of +) om de toetsen in te delen. Sluit "
                             "de Stream Deck-app van Elgato af; Vorn stuurt de toetsen zelf aan."));
    noStreamDeck->setObjectName(QStringLiteral("noStreamDeck"));
    editors->addWidget(noStreamDeck);
    column->addLayout(editors);
    column->addStretch(1);

    // The page is filled once by hand, because the signals connected below report only later
    // changes.
    showDevices();
    showState();
    showSettings();
    connect(&manager, &SurfaceManager::devicesChanged, this, &SurfaceSettings::scheduleDevices);
    connect(&manager, &SurfaceManager::problemChanged, this, &SurfaceSettings::showState);
    connect(&manager, &SurfaceManager::lastEventChanged, this, &SurfaceSettings::showState);
    connect(&manager, &SurfaceManager::settingsChanged, this, &SurfaceSettings::showSettings);
}

// Joins a burst of device changes into one rebuild: the first sets the flag and starts a zero
// timer, and further ones return until the event loop has run it. With three changes in a row,
// showDevices() runs once and reads the final list.
void SurfaceSettings::scheduleDevices() {
    if (devicesPending) return;
    devicesPending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag drops before the rebuild, so a change that comes in during showDevices() still
        // schedules another one. The timer has this page as its context and does not fire once the
        // page is gone.
        devicesPending = false;
        showDevices();
    });
}

// Builds the rows and editors anew from the manager's list instead of comparing old with new. The
// two notes for an empty list stay in their layouts and are only shown or hidden.
void SurfaceSettings::showDevices() {
    clear(deviceRows, none);
    clear(editors, noStreamDeck);
    none->setVisible(manager.devices().isEmpty());
    bool anyStreamDeck = false;
    for (const SurfaceInfo& device : manager.devices()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("device.") + device.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // Only the kind "X-Keys" gets the keyboard symbol; any other kind gets the grid.
        const bool xkeys = device.kind == QLatin1String("X-Keys");
        auto* symbol = new QLabel;
        symbol->setPixmap(
            SymbolIcon::icon(xkeys ? QStringLiteral("keyboard") : QStringLiteral("square.grid.3x3"))
                .pixmap(16, 16));
        auto* name = new QLabel(device.name);
        // The name and status come from the device entry and are shown literally, not read as rich
        // text.
        name->setTextFormat(Qt::PlainText);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        QLabel* keys = styledLabel(L("%1 toetsen").arg(device.keys), TextStyle::body, true);
        auto* status = new QLabel(device.status);
        status->setObjectName(QStringLiteral("status"));
        status->setTextFormat(Qt::PlainText);
        setTextColor(status, Theme::ready());
        line->addWidget(symbol);
        line->addWidget(name);
        line->addWidget(keys);
        line->addStretch(1);
        line->addWidget(status);
        deviceRows->addWidget(row);
        if (device.kind == QLatin1String("Stream Deck")) {
            anyStreamDeck = true;
            // The editor is made per connected deck but keeps only the model ID for its writes;
            // the device ID serves to name the widget.
            editors->addWidget(streamDeckEditor(device.id, device.name, device.modelID));
        }
    }
    noStreamDeck->setVisible(!anyStreamDeck);
    showSettings();
}

// Serves both the problem and the last event, so either signal refreshes the two lines. A line
// with nothing to tell is hidden and takes no room in the column.
void SurfaceSettings::showState() {
    problem->setText(manager.problem().value_or(QString()));
    problem->setVisible(manager.problem().has_value());
    lastEvent->setText(L("Laatste: %1").arg(manager.lastEvent()));
    lastEvent->setVisible(!manager.lastEvent().isEmpty());
}

// The pickers show the stored layout again after every write, whoever made it: two
// decks of one model share one list.
void SurfaceSettings::showSettings() {
    {
        // setValue() would send valueChanged and run the handler that writes the setting; the
        // blocker holds that back until the end of this block.
        const QSignalBlocker quiet(firstKey);
        firstKey->setValue(SurfaceManager::xkeysStartJingle());
    }
    doubleCaps->setChecked(SurfaceManager::xkeysDoubleCaps(QStringLiteral("xk80")));
    // The pickers are found through the widget tree, so no list of them has to be kept in step
    // with rebuilds. Each carries its model and key number as properties, set in
    // streamDeckEditor().
    for (auto* picker : findChildren<ActionPicker*>()) {
        const QString modelID = picker->property("modelID").toString();
        const QStringList layout = SurfaceManager::streamDeckLayout(modelID);
        // value() gives an empty string for a key beyond the end of the stored layout, where
        // indexing would be out of range.
        picker->setCode(layout.value(picker->property("key").toInt()));
    }
}

// Makes the block for one deck: two buttons that replace the whole layout of the model, and a grid
// with one picker per key. The widget is returned without a parent; showDevices() puts it in the
// editors layout, which gives it one.
QWidget* SurfaceSettings::streamDeckEditor(const QString& id, const QString& name, const QString& modelID) {
    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("editor.") + id);
    auto* rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(headline(L("%1: toetsen indelen").arg(name)));
    top->addStretch(1);
    auto* jingles = new QPushButton(menuText(L("Jingle player")));
    jingles->setObjectName(QStringLiteral("allJingles"));
    jingles->setToolTip(L("Alle toetsen worden jingles: 1, 2, 3 …"));
    auto* standard = new QPushButton(menuText(L("Standaard")));
    standard->setObjectName(QStringLiteral("standard"));
    standard->setToolTip(L("Players, carts, PFL en een paar jingles"));
    // The model ID is captured by value, since the reference passed in does not outlive the call
    // that builds the editor.
    connect(jingles, &QPushButton::clicked, this, [this, modelID] { manager.streamDeckAllJingles(modelID); });
    connect(standard, &QPushButton::clicked, this,
            [this, modelID] { manager.useDefaultStreamDeckLayout(modelID); });
    top->addWidget(jingles);
    top->addWidget(standard);
    rows->addLayout(top);

    // The column count comes from the model table; 5 stands when the ID is not in it, so the
    // divisions below never meet an unset value.
    int columns = 5;
    for (const StreamDeckModel& model : StreamDeckModel::all())
        if (model.id == modelID) {
            columns = model.cols;
            break;
        }
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const QStringList layout = SurfaceManager::streamDeckLayout(modelID);
    // The stored layout sets the number of pickers, the model only how they are spread over rows.
    for (int key = 0; key < layout.size(); ++key) {
        auto* picker = new ActionPicker;
        picker->setObjectName(QStringLiteral("key%1").arg(key));
        picker->setProperty("modelID", modelID);
        picker->setProperty("key", key);
        // The small minimum width and the fixed content length keep long action names from
        // widening a column, so a deck with many columns can still fit the page.
        picker->setMinimumWidth(10);
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(4);
        picker->setCode(layout[key]);
        connect(picker, &ActionPicker::codeChosen, this, [this, modelID, key](const QString& code) {
            manager.setStreamDeckAction(modelID, key, SurfaceAction(code));
        });
        // Keys count from the top left, row by row: with 5 columns, key 7 lands in row 1 (7 / 5),
        // column 2 (7 % 5), both counted from zero.
        grid->addWidget(picker, key / columns, key % columns);
    }
    // Equal stretch shares the spare width evenly, whatever text the pickers in a column show.
    for (int column = 0; column < columns; ++column) grid->setColumnStretch(column, 1);
    rows->addLayout(grid);
    rows->addWidget(SettingsForm::help(L("Elke toets toont live wat hij doet: titel, resterende tijd, rood = "
                                         "speelt, groene rand = volgende.")));
    return editor;
}

} // namespace vorn
