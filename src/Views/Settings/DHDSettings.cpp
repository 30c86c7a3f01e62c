/*
 * Builds the DHD console page in one scroll area and keeps it in step with DHDControl, which holds
 * the settings. The constructor makes the parts, fills them through the show functions, and then
 * connects the signals of DHDControl to those same functions. User input goes the other way: a
 * control calls a setter, or a row hands a change function to editLink, editMapping or editOutput,
 * which apply it to a fresh copy of the list and store it if it differs. Updates made by code must
 * not set off those paths, so they rely on signals that follow user actions or on blocked ones.
 */
#include "Views/Settings/DHDSettings.h"

#include "Console/DHDControl.h"
#include "Core/AppLanguage.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/MessageBoxWidth.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/RoundedPanel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/DHDLogicMenu.h"
#include "Views/Settings/DHDMappingRow.h"
#include "Views/Settings/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>

namespace vorn {

namespace {

// Fixes the format, since a label otherwise guesses whether its text is rich text and would
// interpret markup in it.
QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* caption(const QString& text = {}) {
    QLabel* label = styledLabel(text, TextStyle::caption);
    label->setWordWrap(true);
    return label;
}

QLabel* headline(const QString& text) { return styledLabel(text, TextStyle::headline); }

// The name serves as the object name, by which the button can be found under the page. Without a
// symbol the button has text alone.
QPushButton* button(const QString& text, const char* name, const char* symbol = nullptr) {
    auto* pressed = new QPushButton(menuText(text));
    pressed->setObjectName(QLatin1String(name));
    if (symbol) pressed->setIcon(SymbolIcon::icon(QLatin1String(symbol)));
    return pressed;
}

QToolButton* deleteButton() {
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("delete"));
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::onAir()));
    remove->setAutoRaise(true);
    remove->setToolTip(L("Verwijderen"));
    return remove;
}

// A vertical stack of the given spacing with no margins.
QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* rows = new QVBoxLayout(owner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    return rows;
}

// A row of the given widgets, then a spacer.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Adding a widget to the layout makes it a child of the row, so the row owns it from here.
    for (QWidget* widget : widgets) layout->addWidget(widget);
    layout->addStretch(1);
    return line;
}

// A row of buttons in the middle of the page's width.
QWidget* centredRow(std::initializer_list<QWidget*> widgets) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    layout->addStretch(1);
    return line;
}

// Shows a number without writing it back; a stored number outside the field's range
// shows clamped and stays as it is stored.
void showNumber(QSpinBox* field, int value) {
    // Returning early leaves cursor and selection alone while the user types. With a maximum of
    // 65535, a stored 70000 compares as 65535, so a field showing that is not touched.
    if (field->value() == std::clamp(value, field->minimum(), field->maximum())) return;
    // Without the blocker setValue would emit valueChanged, and the clamped number would be stored
    // over the real one.
    const QSignalBlocker quiet(field);
    field->setValue(value);
}

// Without a name the label is hidden and also emptied, so neither the text nor the tooltip of an
// earlier name stays behind.
void showName(OneLineLabel* label, const std::optional<QString>& name) {
    label->setVisible(name.has_value());
    label->setLine(name.value_or(QString()));
    label->setToolTip(plainToolTip(name.value_or(QString())));
    SettingsForm::keepRoomFor(label);
}

OneLineLabel* nameLabel() {
    auto* label = new OneLineLabel;
    label->setObjectName(QStringLiteral("name"));
    applyTextStyle(label, TextStyle::caption);
    makeSecondary(label);
    // As wide as the name while there is room, cut short with an ellipsis where there is not.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

} // namespace

// One player of the players table: its fader (or export channel) and what follows the player.
class DHDPlayerRow {
public:
    // The row is no widget itself: it places four widgets in the shared grid and keeps them for
    // its destructor. gridRow starts at 1, since row 0 holds the headers, and also numbers the
    // object names. The values arrive later through show, and dhd must outlive the row because the
    // channel menu reads it each time it opens.
    DHDPlayerRow(QGridLayout* grid, int gridRow, const DHDControl& dhd,
                 std::function<void(const std::function<void(DHDPlayerLink&)>&)> edit)
        : edit(std::move(edit)) {
        bus = plain(QString());
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("fader%1").arg(gridRow));
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->setAlignment(Qt::AlignLeft);
        channelWord = styledLabel(L("kanaal"), TextStyle::caption, true);
        fader = SettingsForm::wholeNumberField(65535, 60);
        fader->setObjectName(QStringLiteral("fader"));
        QObject::connect(fader, &QSpinBox::valueChanged, fader, [this](int value) {
            // Inside the constructor plain edit would mean the parameter, which has been moved
            // from, so the member is named through this.
            this->edit([value](DHDPlayerLink& link) { link.fader = value; });
        });
        channels = new QToolButton;
        channels->setObjectName(QStringLiteral("channelMenu"));
        makeListButton(channels, L("Kanaal kiezen uit de Toolbox-export"));
        auto* menu = new QMenu(channels);
        channels->setMenu(menu);
        // Filled on opening, so the entries match the export and mixer of that moment.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu, &dhd] { fillChannels(menu, dhd); });
        name = nameLabel();
        line->addWidget(channelWord);
        line->addWidget(fader);
        line->addWidget(channels);
        line->addWidget(name);
        pfl = new QCheckBox;
        pfl->setObjectName(QStringLiteral("pfl%1").arg(gridRow));
        // clicked comes from the user and not from setChecked, so show can set the boxes without
        // writing a link.
        QObject::connect(pfl, &QCheckBox::clicked, pfl,
                         [this](bool on) { this->edit([on](DHDPlayerLink& link) { link.pfl = on; }); });
        channelOn = new QCheckBox;
        channelOn->setObjectName(QStringLiteral("channelOnOff%1").arg(gridRow));
        QObject::connect(channelOn, &QCheckBox::clicked, channelOn, [this](bool on) {
            this->edit([on](DHDPlayerLink& link) { link.channelOnOff = on; });
        });
        grid->addWidget(bus, gridRow, 0);
        grid->addWidget(cell, gridRow, 1);
        grid->addWidget(pfl, gridRow, 2);
        grid->addWidget(channelOn, gridRow, 3);
        // The fader, its word, the list button and the name are children of cell and go with it,
        // so they are not listed.
        widgets = {bus, cell, pfl, channelOn};
    }
    // Deleting the widgets takes them out of the grid and ends their connections, which hold this
    // row's pointer.
    ~DHDPlayerRow() { qDeleteAll(widgets); }

    // An unset byChannel counts as false, so the number is then a fader and not an export channel.
    void show(const DHDPlayerLink& link, const DHDControl& dhd) {
        const bool byChannel = link.byChannel.value_or(false);
        bus->setText(displayName(link.bus));
        channelWord->setVisible(byChannel);
        showNumber(fader, link.fader);
        // The same field has two meanings and the tooltip tells which applies. By fader, the
        // second virtual mixer starts 256 higher, so its fader 1 is entered as 257.
        fader->setToolTip(byChannel
                              ? L("Kanaalnummer uit de Toolbox-export: PFL en kanaal aan/uit gaan naar dit "
                                  "kanaal, op welke fader het ook ligt")
                              : L("1 = fader 1; 0 = niet gekoppeld. Tweede virtuele mixer: +256"));
        // The list comes from the export, so it needs a transport other than the control API and
        // at least one channel.
        channels->setVisible(dhd.transport() != DHDControl::Transport::controlAPI &&
                             !dhd.exportChannels().isEmpty());
        showName(name, dhd.faderName(link.fader, byChannel));
        pfl->setChecked(link.pfl);
        channelOn->setChecked(link.channelOnOff);
    }

private:
    // Picking the first entry returns the link to a fader number: it clears byChannel and leaves
    // the number as it is. The channel entries set the number and the flag.
    void fillChannels(QMenu* menu, const DHDControl& dhd) {
        menu->clear();
        connect(menu->addAction(L("Fadernummer (zelf invullen)")),
                [this] { edit([](DHDPlayerLink& link) { link.byChannel = std::nullopt; }); });
        menu->addSeparator();
        for (const DHDExport::Channel& channel : dhd.exportChannels()) {
            const int number = int(channel.number);
            connect(
                menu->addAction(menuText(
                    L("Kanaal %1: %2").arg(QString::number(number), OneLineLabel::oneLine(channel.name)))),
                [this, number] {
                    // Number and flag change in one edit, so the link is stored once, with no
                    // moment between in which a channel number counts as a fader.
                    edit([number](DHDPlayerLink& link) {
                        link.fader = number;
                        link.byChannel = true;
                    });
                });
        }
    }
    // The action is the context object, so the connection ends when the menu is cleared and its
    // actions are deleted.
    void connect(QAction* action, std::function<void()> work) {
        QObject::connect(action, &QAction::triggered, action, std::move(work));
    }

    std::function<void(const std::function<void(DHDPlayerLink&)>&)> edit;
    QLabel* bus;
    QLabel* channelWord;
    QSpinBox* fader;
    QToolButton* channels;
    OneLineLabel* name;
    QCheckBox* pfl;
    QCheckBox* channelOn;
    QList<QWidget*> widgets;
};

// One lamp: a programme event and the console logic it switches.
class DHDOutputRow : public QWidget {
public:
    // Builds the controls for one output, whose id serves here just as the object name; the
    // handlers already know which output they belong to. The row shows no values until showOutput
    // is called.
    DHDOutputRow(const QUuid& id, std::function<const DHDExport*()> exportData,
                 std::function<void(const std::function<void(DHDOutput&)>&)> edit,
                 std::function<void()> remove)
        : edit(std::move(edit)) {
        setObjectName(id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        event = wheelGuarded(new QComboBox);
        event->setObjectName(QStringLiteral("event"));
        event->setFixedWidth(220);
        for (const DHDOutput::Event each : DHDOutput::allEvents()) event->addItem(DHDOutput::label(each));
        QObject::connect(event, &QComboBox::activated, this, [this](int index) {
            // The items were added in the order of allEvents(), so the index finds the event.
            const DHDOutput::Event chosen = DHDOutput::allEvents().value(index);
            this->edit([chosen](DHDOutput& output) { output.event = chosen; });
        });
        logic = SettingsForm::wholeNumberField(65535, 70);
        logic->setObjectName(QStringLiteral("logic"));
        QObject::connect(logic, &QSpinBox::valueChanged, this, [this](int value) {
            this->edit([value](DHDOutput& output) { output.logic = value; });
        });
        // Here the global logics keep the place the export gives them, unlike in the mapping rows,
        // where they go last.
        menu = new DHDLogicMenu(std::move(exportData), true);
        QObject::connect(menu, &DHDLogicMenu::picked, this, [this](int value) {
            this->edit([value](DHDOutput& output) { output.logic = value; });
        });
        name = nameLabel();
        QToolButton* removeButton = deleteButton();
        QObject::connect(removeButton, &QToolButton::clicked, this, std::move(remove));
        line->addWidget(event);
        line->addWidget(plain(L("→ logic")));
        line->addWidget(logic);
        line->addWidget(menu);
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(removeButton);
    }

    void showOutput(const DHDOutput& output, const DHDControl& dhd) {
        {
            const QSignalBlocker quiet(event);
            // An event missing from allEvents() gives index -1, which leaves the picker blank.
            event->setCurrentIndex(int(DHDOutput::allEvents().indexOf(output.event)));
        }
        showNumber(logic, output.logic);
        // Shown when there is an export to pick from and the transport is not the control API;
        // without an export the menu would open empty.
        menu->setVisible(dhd.transport() != DHDControl::Transport::controlAPI &&
                         dhd.consoleExport().has_value());
        showName(name, dhd.logicName(output.logic));
    }

private:
    std::function<void(const std::function<void(DHDOutput&)>&)> edit;
    QComboBox* event;
    QSpinBox* logic;
    DHDLogicMenu* menu;
    OneLineLabel* name;
};

// With a transport other than serial the model does not matter; on serial the block appears for
// rm4200 alone.
bool DHDSettings::showsExport(const DHDControl& dhd) {
    return dhd.transport() != DHDControl::Transport::serial || dhd.model() == DHDControl::Model::rm4200;
}

// Pads to seven digits: 0x1A2B is shown as 0x0001A2B. A longer number keeps all its digits, as the
// padding does not cut.
QString DHDSettings::hexID(uint32_t id) {
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(7, QLatin1Char('0'));
}

// Reads a whole decimal number and accepts nothing around it. 12 and +12 both give 12 and -5 gives
// -5, while a leading space, a trailing letter, an empty field or a number too large for int gives
// none.
std::optional<int> DHDSettings::testNumber(const QString& text) {
    QByteArray digits = text.toLatin1();
    if (digits.size() != text.size()) return std::nullopt;
    // from_chars does not take a plus sign, so one is removed here. What follows must not start
    // with a minus, or +-5 would be read as -5.
    if (digits.startsWith('+')) {
        digits.remove(0, 1);
        if (digits.isEmpty() || digits.front() == '-') return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // end has to reach the last character; for 12a it stops after 12 and the text is refused.
    if (error != std::errc() || end != digits.constData() + digits.size() || digits.isEmpty())
        return std::nullopt;
    return value;
}

// A keychain that cannot be read is reported apart from one that holds no token, so the user is
// not told that a token is absent when it may be stored. The token itself is not shown.
DHDSettings::TokenState DHDSettings::tokenState() {
    const Keychain::Stored stored = DHDTokenStore::read();
    if (stored.failed) return {L("sleutelbos niet bereikbaar"), Theme::warn()};
    if (stored.password.value_or(QString()).isEmpty()) return {L("geen token"), Theme::warn()};
    return {L("token bewaard"), grey(0.6)};
}

// Creates the parts before any show function runs, because those reach across parts:
// showTransport, for instance, also shows or hides idRow, which monitorPart makes. The connections
// follow once everything has been filled.
DHDSettings::DHDSettings(DHDControl& dhd, QWidget* parent) : QWidget(parent), dhd(dhd) {
    setObjectName(QStringLiteral("dhdPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dhdContent"));
    auto* parts = new QVBoxLayout(content);
    parts->setContentsMargins(16, 16, 16, 16);
    parts->setSpacing(14);
    scroll->setWidget(content);

    parts->addWidget(connectionPart());
    exportDivider = horizontalDivider();
    parts->addWidget(exportDivider);
    parts->addWidget(exportBlock = exportPart());
    for (QWidget* part : {playersPart(), incomingPart(), outgoingPart(), monitorPart()}) {
        parts->addWidget(horizontalDivider());
        parts->addWidget(part);
    }
    parts->addStretch(1);

    showTransport();
    showPorts();
    showExport();
    showMonitor();
    showCommands();
    showPlayers();
    showMappings();
    showOutputs();
    // The keychain is read here and after a token is stored, not on each status signal.
    showTokenState(tokenState());

    // The constructor's parameter is also called dhd, so the lambda names the member through this.
    connect(&dhd, &DHDControl::enabledChanged, this, [this] { enabled->setChecked(this->dhd.enabled()); });
    // The transport decides which connection controls, export tools and menus are shown, so nearly
    // the whole page is brought up to date.
    connect(&dhd, &DHDControl::transportChanged, this, [this] {
        showTransport();
        showExport();
        showCommands();
        players.request();
        mappings.request();
        outputs.request();
    });
    // The model affects the export block through showsExport; what the rows show does not depend
    // on it.
    connect(&dhd, &DHDControl::modelChanged, this, [this] {
        showTransport();
        showExport();
        showCommands();
    });
    connect(&dhd, &DHDControl::portsChanged, this, &DHDSettings::showPorts);
    connect(&dhd, &DHDControl::portPathChanged, this, &DHDSettings::showPorts);
    connect(&dhd, &DHDControl::hostChanged, this, &DHDSettings::showTransport);
    connect(&dhd, &DHDControl::apiTLSChanged, this, &DHDSettings::showTransport);
    // The text under the players table contains the mixer number, so it is renewed along with the
    // stepper.
    connect(&dhd, &DHDControl::apiMixerChanged, this, [this] {
        showTransport();
        showCommands();
    });
    connect(&dhd, &DHDControl::connectedChanged, this, &DHDSettings::showTransport);
    connect(&dhd, &DHDControl::statusChanged, this, &DHDSettings::showTransport);
    connect(&dhd, &DHDControl::checksumInfoChanged, this, &DHDSettings::showTransport);
    connect(&dhd, &DHDControl::logicIDChanged, this, &DHDSettings::showCommands);
    connect(&dhd, &DHDControl::monitorChanged, this, &DHDSettings::showMonitor);
    // A change of mixer can change the channels and names on offer just as a new export does, so
    // both signals take the same steps.
    for (const auto changed : {&DHDControl::exportChanged, &DHDControl::exportMixerChanged}) {
        connect(&dhd, changed, this, [this] {
            showExport();
            players.request();
            mappings.request();
            outputs.request();
        });
    }
    connect(&dhd, &DHDControl::namesChanged, this, [this] {
        players.request();
        mappings.request();
        outputs.request();
    });
    connect(&dhd, &DHDControl::linksChanged, this, [this] { players.request(); });
    // showMappings and showOutputs may delete rows, and a row's own button can be what raised the
    // signal. They are therefore asked for through request() and not called here.
    connect(&dhd, &DHDControl::mappingsChanged, this, [this] { mappings.request(); });
    connect(&dhd, &DHDControl::learningChanged, this, [this] { mappings.request(); });
    connect(&dhd, &DHDControl::outputsChanged, this, [this] { outputs.request(); });
}

// ---- connection ------------------------------------------------------------------------

QWidget* DHDSettings::connectionPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("connection"));
    QVBoxLayout* rows = stack(part, 8);

    enabled = new QCheckBox(menuText(L("DHD-koppeling aan")));
    enabled->setObjectName(QStringLiteral("enabled"));
    enabled->setChecked(dhd.enabled());
    connect(enabled, &QCheckBox::clicked, this, [this](bool on) { dhd.setEnabled(on); });
    QPushButton* clearAll = button(L("Alles wissen…"), "clearAll", "trash");
    // Replaces the plain icon set by button() with the same symbol in the onAir colour.
    clearAll->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::onAir()));
    clearAll->setToolTip(
        L("Wist alle koppelingen, signalen, fadernummers en de Toolbox-export. De verbinding "
          "(poort, IP-adres, token) blijft staan."));
    connect(clearAll, &QPushButton::clicked, this, &DHDSettings::confirmClearAll);
    auto* first = new QWidget;
    auto* firstLine = new QHBoxLayout(first);
    firstLine->setContentsMargins(0, 0, 0, 0);
    firstLine->addWidget(enabled);
    firstLine->addStretch(1);
    firstLine->addWidget(clearAll);
    rows->addWidget(first);

    transport = wheelGuarded(new QComboBox);
    transport->setObjectName(QStringLiteral("transport"));
    transport->setFixedWidth(420);
    for (const DHDControl::Transport each : DHDControl::allTransports())
        transport->addItem(DHDControl::label(each));
    connect(transport, &QComboBox::activated, this,
            [this](int index) { dhd.setTransport(DHDControl::allTransports().value(index)); });
    rows->addWidget(row({plain(L("Verbinding")), transport}));
    // Both parts are built once and showTransport shows one of them, so their fields exist
    // whichever transport is chosen.
    rows->addWidget(serial = serialPart());
    rows->addWidget(network = networkPart());
    return part;
}

QWidget* DHDSettings::serialPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("serialConnection"));
    QVBoxLayout* rows = stack(part, 8);
    model = wheelGuarded(new QComboBox);
    model->setObjectName(QStringLiteral("model"));
    model->setFixedWidth(330);
    for (const DHDControl::Model each : DHDControl::allModels()) model->addItem(DHDControl::label(each));
    connect(model, &QComboBox::activated, this,
            [this](int index) { dhd.setModel(DHDControl::allModels().value(index)); });
    rows->addWidget(row({plain(L("Tafel")), model}));
    port = wheelGuarded(new QComboBox);
    port->setObjectName(QStringLiteral("port"));
    port->setFixedWidth(420);
    // The path comes from the item's data, because the visible text may carry the not-found note.
    connect(port, &QComboBox::activated, this,
            [this](int index) { dhd.setPortPath(port->itemData(index).toString()); });
    QPushButton* find = button(L("Zoek poorten"), "refreshPorts");
    connect(find, &QPushButton::clicked, this, [this] { dhd.refreshPorts(); });
    QPushButton* again = button(L("Opnieuw verbinden"), "reconnect");
    connect(again, &QPushButton::clicked, this, [this] { dhd.reconnect(); });
    rows->addWidget(row({plain(L("Seriële poort")), port, find, again}));
    QLabel* status = caption();
    // The network part has a label of the same name; showTransport finds both and gives them the
    // same text.
    status->setObjectName(QStringLiteral("status"));
    rows->addWidget(status);
    QLabel* checksum = caption();
    checksum->setObjectName(QStringLiteral("checksum"));
    makeSecondary(checksum);
    rows->addWidget(checksum);
    rows->addWidget(SettingsForm::help(L(
        "38400 baud, 8N1, geen handshake (vast). Een USB-serieel-adapter verschijnt als /dev/ttyUSB… of "
        "/dev/ttyACM…; vaak is er een driver nodig (FTDI, Prolific of CH340). Kabel naar de RM3200D: 1-op-1 "
        "(niet gekruist), pin 2, 3 en 5.")));
    return part;
}

QWidget* DHDSettings::networkPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("networkConnection"));
    QVBoxLayout* rows = stack(part, 8);
    host = new QLineEdit;
    host->setObjectName(QStringLiteral("host"));
    host->setPlaceholderText(L("IP-adres van de core"));
    host->setFixedWidth(220);
    // textEdited covers typing alone, so showTransport can call setText without setting the host
    // again. The host is passed on with each keystroke; Return or the connect button then
    // reconnects.
    connect(host, &QLineEdit::textEdited, this, [this](const QString& text) { dhd.setHost(text); });
    connect(host, &QLineEdit::returnPressed, this, [this] { dhd.reconnect(); });
    tls = new QCheckBox(menuText(L("Versleuteld (wss)")));
    tls->setObjectName(QStringLiteral("apiTLS"));
    connect(tls, &QCheckBox::clicked, this, [this](bool on) { dhd.setApiTLS(on); });
    mixer = new LabelledStepper(0, 7, 1, [](int value) { return L("Virtuele mixer %1").arg(value); });
    mixer->setObjectName(QStringLiteral("apiMixer"));
    SettingsForm::fitToPhrase(mixer);
    // This signal also follows a setValue from code, so showTransport goes through showNumber,
    // which blocks it.
    connect(mixer, &QSpinBox::valueChanged, this, [this](int value) { dhd.setApiMixer(value); });
    QPushButton* connectNow = button(L("Verbinden"), "connect");
    connect(connectNow, &QPushButton::clicked, this, [this] { dhd.reconnect(); });
    rows->addWidget(row({host, tls, mixer, connectNow}));

    tokenRow = new QWidget;
    tokenRow->setObjectName(QStringLiteral("tokenRow"));
    QVBoxLayout* tokenRows = stack(tokenRow, 4);
    token = new QLineEdit;
    token->setObjectName(QStringLiteral("token"));
    token->setEchoMode(QLineEdit::Password);
    token->setPlaceholderText(L("DHD-token"));
    token->setFixedWidth(320);
    storeTokenButton = button(L("Token bewaren"), "storeToken");
    storeTokenButton->setEnabled(false);
    // textChanged, not textEdited, so the button is also disabled when showTransport clears the
    // field.
    connect(token, &QLineEdit::textChanged, this,
            [this](const QString& text) { storeTokenButton->setEnabled(!text.isEmpty()); });
    // Return goes ahead in an empty field too: that is how a stored token is removed.
    connect(token, &QLineEdit::returnPressed, this, &DHDSettings::storeToken);
    connect(storeTokenButton, &QPushButton::clicked, this, &DHDSettings::storeToken);
    tokenText = caption();
    tokenText->setObjectName(QStringLiteral("tokenState"));
    tokenText->setWordWrap(false);
    refreshNames = button(L("Namen ophalen"), "refreshNames");
    refreshNames->setToolTip(
        L("Haalt de namen van de logics en de labels van de faders opnieuw op uit de core"));
    connect(refreshNames, &QPushButton::clicked, this, [this] { dhd.api().refreshNames(); });
    tokenRows->addWidget(row({token, storeTokenButton, tokenText, refreshNames}));
    tokenProblem = caption(L("Niet bewaard: de sleutelbos is niet te schrijven."));
    tokenProblem->setObjectName(QStringLiteral("tokenProblem"));
    setTextColor(tokenProblem, Theme::warn());
    // Appears when storeToken fails to write and goes again at the next success.
    tokenProblem->hide();
    tokenRows->addWidget(tokenProblem);
    rows->addWidget(tokenRow);

    QLabel* status = caption();
    status->setObjectName(QStringLiteral("status"));
    rows->addWidget(status);
    networkHelp = SettingsForm::help({});
    networkHelp->setObjectName(QStringLiteral("transportHelp"));
    rows->addWidget(networkHelp);
    return part;
}

// Shows the settings of the connection as DHDControl has them. It runs on many signals, also
// during typing, so it may be repeated freely and must not disturb a field in use. Check boxes and
// pickers are set directly because their handlers listen to signals that follow from user actions
// alone.
void DHDSettings::showTransport() {
    const DHDControl::Transport chosen = dhd.transport();
    const bool api = chosen == DHDControl::Transport::controlAPI;
    const bool onNetwork = chosen != DHDControl::Transport::serial;
    // The draft of a token never outlives the part or row it was typed in.
    if ((onNetwork && network->isHidden()) || (api && tokenRow->isHidden())) token->clear();
    transport->setCurrentIndex(int(DHDControl::allTransports().indexOf(chosen)));
    enabled->setChecked(dhd.enabled());
    // Changed after the test above, which needs to know what was hidden under the previous
    // transport.
    serial->setVisible(!onNetwork);
    network->setVisible(onNetwork);
    model->setCurrentIndex(int(DHDControl::allModels().indexOf(dhd.model())));
    for (QLabel* status : findChildren<QLabel*>(QStringLiteral("status"))) status->setText(dhd.status());
    findChild<QLabel*>(QStringLiteral("checksum"))->setText(dhd.checksumInfo());
    // Setting equal text would still move the cursor to the end, so it is skipped while the user
    // types the host.
    if (host->text() != dhd.host()) host->setText(dhd.host());
    tls->setVisible(api);
    tls->setChecked(dhd.apiTLS());
    mixer->setVisible(api);
    showNumber(mixer, dhd.apiMixer());
    tokenRow->setVisible(api);
    // The names come from the console, so fetching them needs a live connection.
    refreshNames->setEnabled(dhd.connected());
    networkHelp->setText(api ? L("Control API (DHD firmware 10.3 of hoger, XC3/XD3/XS3): Vorn maakt een "
                                 "WebSocket-verbinding met de "
                                 "core en meldt zich aan met een DHD-token. Het token maak je in de DHD "
                                 "WebApp (browser, IP-adres van "
                                 "de core) → System App → User Management → API-Token: Generate en Copy. Zet "
                                 "in DHD Toolbox bij de "
                                 "core → tabblad Web Apps de WebApps en API's aan. Logics, faderstart, PFL "
                                 "en kanaal aan/uit gaan "
                                 "rechtstreeks; de namen van logics en faders komen uit de core. Het token "
                                 "staat in de sleutelbos.")
                             : L("ECP via het netwerk: Vorn verbindt met TCP-poort 2008 van de core (Series "
                                 "52, XS/XC/XD). Bij "
                                 "firmware 10.2 en hoger is ECP verouderd maar werkt het nog; heeft de core "
                                 "firmware 10.3 of hoger, "
                                 "gebruik dan liever de Control API."));
    // The identifier row belongs to the transports that send logics under an ID; with the control
    // API it is hidden.
    idRow->setVisible(!api);
}

// Rebuilds the list around the stored path. If /dev/ttyUSB0 is stored but its adapter is
// unplugged, it is added with the not-found note and stays selected, so the setting does not seem
// to have been lost. The data of that item is the bare path, so choosing it again stores the same
// value.
void DHDSettings::showPorts() {
    port->clear();
    port->addItem(L("Kies…"), QString());
    for (const QString& path : dhd.ports()) port->addItem(path, path);
    const QString stored = dhd.portPath();
    if (!stored.isEmpty() && !dhd.ports().contains(stored))
        port->addItem(L("%1 (niet gevonden)").arg(stored), stored);
    port->setCurrentIndex(port->findData(stored));
}

// A failed write keeps the typed token in the field and does not reconnect, so the user can try
// again. After a success the state text is read back from the keychain, and reconnect is called so
// that the new token can take effect.
void DHDSettings::storeToken() {
    if (!DHDTokenStore::write(token->text())) {
        tokenProblem->show();
        return;
    }
    tokenProblem->hide();
    showTokenState(tokenState());
    dhd.reconnect();
}

void DHDSettings::showTokenState(const TokenState& state) {
    tokenText->setText(state.text);
    setTextColor(tokenText, state.colour);
}

void DHDSettings::confirmClearAll() {
    QMessageBox box(QMessageBox::Warning, L("Alle DHD-instellingen wissen?"),
                    L("Alle DHD-instellingen wissen?"), QMessageBox::NoButton, window());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(
        L("Alle koppelingen van de tafel, signalen naar de tafel, fadernummers en kanalen bij "
          "Players op de tafel en de Toolbox-export worden gewist. De verbinding (poort, IP-adres, "
          "token) blijft staan. Dit kan niet ongedaan worden gemaakt."));
    QPushButton* clear = box.addButton(menuText(L("Alles wissen")), QMessageBox::DestructiveRole);
    box.addButton(menuText(L("Annuleer")), QMessageBox::RejectRole);
    box.setDefaultButton(clear);
    box.setWindowModality(Qt::WindowModal);
    widenMessageBox(box, 420);
    box.exec();
    // Compares with the clearing button itself, so cancelling or closing the box leaves everything
    // as it was.
    if (box.clickedButton() == clear) dhd.clearAll();
}

// ---- export ----------------------------------------------------------------------------

QWidget* DHDSettings::exportPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("exportSection"));
    QVBoxLayout* rows = stack(part, 8);
    rows->addWidget(headline(L("Toolbox-export")));
    QPushButton* import = button(L("Toolbox-export inlezen (.dpx)…"), "importExport");
    connect(import, &QPushButton::clicked, this, &DHDSettings::pickExport);
    exportSummary = new OneLineLabel;
    exportSummary->setObjectName(QStringLiteral("exportSummary"));
    applyTextStyle(exportSummary, TextStyle::caption);
    makeSecondary(exportSummary);
    exportSummary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    exportMixer = wheelGuarded(new QComboBox);
    exportMixer->setObjectName(QStringLiteral("exportMixer"));
    exportMixer->setFixedWidth(240);
    // showExport adds the mixers in the order of the export, so the index is the mixer's position
    // in that list.
    connect(exportMixer, &QComboBox::activated, this, [this](int index) { dhd.setExportMixer(index); });
    QLabel* mixerLabel = plain(L("Mixer"));
    mixerLabel->setObjectName(QStringLiteral("exportMixerLabel"));
    clearExport = button(L("Wissen"), "clearExport");
    // Storing no export clears it; the page itself is renewed through exportChanged.
    connect(clearExport, &QPushButton::clicked, this, [this] { dhd.setExport(std::nullopt); });
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(import);
    layout->addWidget(exportSummary);
    layout->addWidget(mixerLabel);
    layout->addWidget(exportMixer);
    layout->addWidget(clearExport);
    layout->addStretch(1);
    rows->addWidget(line);
    exportProblem = caption();
    exportProblem->setObjectName(QStringLiteral("exportError"));
    setTextColor(exportProblem, Theme::onAir());
    rows->addWidget(exportProblem);
    rows->addWidget(SettingsForm::help(L("In DHD Toolbox: Project → Export → \"Ext. DHD AudioID/LogicID "
                                         "Export (*.dpx)\" (niet de gewone export, die "
                                         "laat de kanalen weg). Daarna kies je hieronder bij Players op de "
                                         "tafel het kanaal van elke player en bij de "
                                         "koppelingen en signalen een logic uit een lijst met namen (knop "
                                         "met de pijltjes naast het nummer). Het "
                                         "bestand is daarna niet meer nodig; Vorn bewaart de namen.")));
    return part;
}

// Hiding the block does not remove the export, which remains with DHDControl. The fields in the
// block are filled even while it is hidden, so they are right when the transport or model brings
// it back.
void DHDSettings::showExport() {
    const bool shown = showsExport(dhd);
    exportDivider->setVisible(shown);
    exportBlock->setVisible(shown);
    const std::optional<DHDExport>& loaded = dhd.consoleExport();
    exportSummary->setVisible(loaded.has_value());
    clearExport->setVisible(loaded.has_value());
    // With one mixer there is nothing to choose, so the picker appears from two up.
    const bool mixers = loaded && loaded->mixers.size() >= 2;
    exportMixer->setVisible(mixers);
    findChild<QLabel*>(QStringLiteral("exportMixerLabel"))->setVisible(mixers);
    if (loaded) {
        // One arg call with three strings replaces the places in a single pass, so a file name
        // containing %2 is left as it is.
        exportSummary->setLine(L("%1: %2 logics, %3 kanalen")
                                   .arg(loaded->fileName, QString::number(loaded->logics.size()),
                                        QString::number(dhd.exportChannels().size())));
        exportSummary->setToolTip(plainToolTip(loaded->fileName));
        const QSignalBlocker quiet(exportMixer);
        exportMixer->clear();
        for (const DHDExport::Mixer& each : loaded->mixers)
            exportMixer->addItem(OneLineLabel::oneLine(each.name));
        // A stored number outside the list, such as 3 with two mixers, selects nothing instead of
        // a wrong mixer.
        exportMixer->setCurrentIndex(
            dhd.exportMixer() >= 0 && dhd.exportMixer() < exportMixer->count() ? dhd.exportMixer() : -1);
    }
    exportProblem->setVisible(exportError.has_value());
    exportProblem->setText(exportError.value_or(QString()));
}

// Cancelling changes nothing, not even an earlier error message. After a choice, success clears
// that message and failure replaces it.
void DHDSettings::pickExport() {
    QFileDialog panel(window(), L("Kies de Ext. DHD AudioID/LogicID Export (*.dpx) uit DHD Toolbox"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilters(
        {L("DHD Toolbox-export (*.dpx)"), L("Alle bestanden (*)"), L("Tekstbestanden (*.txt)")});
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return;
    const std::optional<DHDExport::ImportError> error = dhd.importExport(panel.selectedFiles().constFirst());
    exportError = error ? std::optional<QString>(DHDExport::description(*error)) : std::nullopt;
    // exportError belongs to the page, and a failed import may change nothing else, so the block
    // is renewed here and not left to exportChanged.
    showExport();
}

// ---- players, inputs and lamps -----------------------------------------------------------

QWidget* DHDSettings::playersPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("players"));
    QVBoxLayout* rows = stack(part, 8);
    rows->addWidget(headline(L("Players op de tafel")));
    rows->addWidget(SettingsForm::help(L("Vul in op welke fader een player binnenkomt. PFL: zet je in Vorn "
                                         "Playout PFL aan, dan gaat de PFL van die "
                                         "fader op de tafel ook aan (en uit). PFL / preview (editor): de PFL "
                                         "van die fader gaat aan zodra je de "
                                         "audio-editor opent en uit als je hem sluit. Kanaal: start de "
                                         "player vanuit Vorn, dan gaat het kanaal op de "
                                         "tafel aan; stopt hij, dan uit. Andersom (PFL-toets op de tafel → "
                                         "PFL in Vorn) stel je hieronder in met een "
                                         "koppeling: aan = PFL Player A aan, uit = PFL Player A uit.")));
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("playerGrid"));
    playerGrid = new QGridLayout(grid);
    playerGrid->setContentsMargins(0, 0, 0, 0);
    playerGrid->setHorizontalSpacing(12);
    playerGrid->setVerticalSpacing(6);
    playerGrid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int column = 0;
    for (const QString& title : {L("Player"), L("Fader"), L("PFL meeschakelen"), L("Kanaal aan/uit")}) {
        QLabel* header = plain(title);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        playerGrid->addWidget(header, 0, column++);
    }
    // Column 4 holds no widget and takes the spare width, so the four real columns stay together
    // on the left.
    playerGrid->setColumnStretch(4, 1);
    rows->addWidget(grid);
    commands = caption();
    commands->setObjectName(QStringLiteral("commands"));
    makeSecondary(commands);
    rows->addWidget(commands);
    return part;
}

// With the control API the text names the virtual mixer that the faders are in; with the other
// transports it shows the two command IDs in use.
void DHDSettings::showCommands() {
    if (dhd.transport() == DHDControl::Transport::controlAPI) {
        commands->setText(
            L("Control API: PFL en kanaal aan/uit gaan direct naar de fader in virtuele mixer %1.")
                .arg(QString::number(dhd.apiMixer())));
        return;
    }
    commands->setText(L("Commando's: PFL %1 · kanaal aan/uit %2 (afgeleid van wat de tafel stuurt)")
                          .arg(hexID(dhd.commandID(DHDControl::pflCommand)),
                               hexID(dhd.commandID(DHDControl::channelOnCommand))));
}

// Rows are tied to their position and not to a player, so existing ones are reused and just the
// difference is added or deleted at the end. With 3 rows and 5 links, indexes 3 and 4 are added in
// grid rows 4 and 5.
void DHDSettings::showPlayers() {
    const QList<DHDPlayerLink>& links = dhd.links();
    while (playerRows.size() > links.size()) delete playerRows.takeLast();
    while (playerRows.size() < links.size()) {
        const int index = int(playerRows.size());
        playerRows << new DHDPlayerRow(playerGrid, index + 1, dhd,
                                       [this, index](const auto& edit) { editLink(index, edit); });
    }
    for (qsizetype i = 0; i < links.size(); ++i) playerRows[i]->show(links[i], dhd);
}

// Works on a copy of the current list, so a change made elsewhere since the row was drawn is kept.
// The index is checked because the list may have become shorter before its rows were removed.
void DHDSettings::editLink(int index, const std::function<void(DHDPlayerLink&)>& edit) {
    QList<DHDPlayerLink> list = dhd.links();
    if (index < 0 || index >= list.size()) return;
    edit(list[index]);
    // An edit that changes nothing is not stored, so it sets off no further round of signals.
    if (list != dhd.links()) dhd.setLinks(list);
}

QWidget* DHDSettings::incomingPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("incoming"));
    QVBoxLayout* rows = stack(part, 8);
    rows->addWidget(headline(L("Van de tafel naar Vorn Playout")));
    rows->addWidget(SettingsForm::help(L(
        "Per logic-adres: wat er gebeurt als de logic aan en uit gaat. Bijvoorbeeld faderstart van kanaal 1: "
        "aan = "
        "Player A start, uit = Player A stop. Het adres vind je met Leer (beweeg de fader) of in de monitor "
        "hieronder; in mAirList staan dezelfde nummers bij Remote Control → DHD → Players/Logic.")));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("mappings"));
    // showMappings puts its rows in this stack; the order there is the order of the mappings.
    mappingRows = stack(list, 8);
    rows->addWidget(list);
    QPushButton* add = button(L("Koppeling toevoegen"), "addMapping", "plus");
    connect(add, &QPushButton::clicked, this, [this] { dhd.addMapping(); });
    QPushButton* players = button(L("Faderstart Player A en B toevoegen"), "addPlayerTemplate");
    connect(players, &QPushButton::clicked, this, [this] { dhd.addPlayerTemplate(); });
    QPushButton* pfl = button(L("PFL-toetsen A en B toevoegen"), "addPFLTemplate");
    connect(pfl, &QPushButton::clicked, this, [this] { dhd.addPFLTemplate(); });
    rows->addWidget(centredRow({add, players, pfl}));
    return part;
}

// Chooses between updating and rebuilding. While the list of ids is the same, the existing rows
// get new state and keep their focus and cursor, which matters because an edit made in a row comes
// back here. Adding, removing or reordering changes the list, as from a, b to b, a, and then all
// the rows are made again.
void DHDSettings::showMappings() {
    const bool api = dhd.transport() == DHDControl::Transport::controlAPI;
    // Rows keep this pointer into the export that DHDControl holds, so they must be shown again
    // when the export is replaced or the transport changes.
    const DHDExport* exportData = api || !dhd.consoleExport() ? nullptr : &*dhd.consoleExport();
    const auto stateOf = [&](const DHDMapping& mapping) {
        DHDMappingRow::State state{mapping, dhd.learning() == mapping.id, api, std::nullopt, exportData};
        // A logic takes its name from logicName; the other kinds look up the label of the fader
        // with that number and stay nameless if there is none.
        if (mapping.sourceKind() == DHDMapping::Source::logic) state.name = dhd.logicName(mapping.logic);
        else if (const auto label = dhd.faderLabels().constFind(mapping.logic);
                 label != dhd.faderLabels().cend())
            state.name = *label;
        return state;
    };
    QList<QUuid> ids;
    for (const DHDMapping& mapping : dhd.mappings()) ids << mapping.id;
    if (ids != shownMappings) {
        // Deleting a row widget also takes it out of the layout.
        qDeleteAll(mappingRowList);
        mappingRowList.clear();
        shownMappings = ids;
        for (const DHDMapping& mapping : dhd.mappings()) {
            const QUuid id = mapping.id;
            // The handlers hold the id and not the position, so they still reach the right mapping
            // after the list has changed.
            DHDMappingRow::Handlers handlers{
                [this, id](const std::function<void(DHDMapping&)>& edit) { editMapping(id, edit); },
                [this, id] {
                    // The learn button toggles: a press on the row that is learning stops it, a
                    // press on another row moves the learning there.
                    dhd.setLearning(dhd.learning() == id ? std::nullopt : std::optional<QUuid>(id));
                },
                [this, id] { dhd.removeMapping(id); }};
            auto* row = new DHDMappingRow(stateOf(mapping), std::move(handlers));
            mappingRows->addWidget(row);
            mappingRowList << row;
        }
        // New rows got their state from the constructor, so nothing is left to show.
        return;
    }
    // Equal id lists mean that row i belongs to mapping i.
    for (qsizetype i = 0; i < ids.size(); ++i) mappingRowList[i]->showState(stateOf(dhd.mappings()[i]));
}

// An id that is no longer in the list matches nothing, so the copy equals the stored list and
// nothing is set.
void DHDSettings::editMapping(const QUuid& id, const std::function<void(DHDMapping&)>& edit) {
    QList<DHDMapping> list = dhd.mappings();
    for (DHDMapping& mapping : list)
        if (mapping.id == id) edit(mapping);
    if (list != dhd.mappings()) dhd.setMappings(list);
}

QWidget* DHDSettings::outgoingPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("outgoing"));
    QVBoxLayout* rows = stack(part, 8);
    rows->addWidget(headline(L("Van Vorn Playout naar de tafel (lampjes)")));
    rows->addWidget(SettingsForm::help(L("Vorn Playout zet een logic aan of uit, bijvoorbeeld om een knop op "
                                         "de tafel te laten branden als Player A "
                                         "speelt. Werkt pas zodra de tafel ten minste één bericht heeft "
                                         "gestuurd (dan weet Vorn de juiste opbouw).")));
    rows->addWidget(SettingsForm::help(L("PFL: druk je in Vorn Playout op PFL van een player, dan gaat de "
                                         "PFL op de tafel mee aan, en weer uit. Dat kan "
                                         "op twee manieren: bij Players op de tafel (hierboven) het "
                                         "fadernummer invullen met PFL meeschakelen aan; "
                                         "Vorn stuurt dan het PFL-commando direct naar die fader. Of hier "
                                         "per player een PFL-signaal naar een logic, "
                                         "en in DHD Toolbox die logic aan de PFL van de fader koppelen.")));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("outputs"));
    outputRows = stack(list, 6);
    rows->addWidget(list);
    QPushButton* add = button(L("Signaal toevoegen"), "addOutput", "plus");
    connect(add, &QPushButton::clicked, this, [this] {
        // Appends a default output to a copy; the longer list of ids makes showOutputs rebuild its
        // rows.
        QList<DHDOutput> list = dhd.outputs();
        list << DHDOutput{};
        dhd.setOutputs(list);
    });
    QPushButton* pfl = button(L("PFL per player toevoegen"), "addPFLOutputs", "headphones");
    pfl->setToolTip(L("Voegt een PFL-signaal toe voor Player A, Player B, de carts en de audio-editor (logic "
                      "nog invullen)"));
    connect(pfl, &QPushButton::clicked, this, [this] { dhd.addPFLOutputs(); });
    rows->addWidget(centredRow({add, pfl}));
    return part;
}

// Rebuilds on a change of ids as showMappings does, but without an early return: an output row is
// created without values, so new and existing rows alike are filled by the loop at the end.
void DHDSettings::showOutputs() {
    QList<QUuid> ids;
    for (const DHDOutput& output : dhd.outputs()) ids << output.id;
    if (ids != shownOutputs) {
        qDeleteAll(outputRowList);
        outputRowList.clear();
        shownOutputs = ids;
        for (const QUuid& id : ids) {
            // The export is looked up when the menu opens, so the row keeps no pointer to it.
            auto* row = new DHDOutputRow(
                id, [this] { return dhd.consoleExport() ? &*dhd.consoleExport() : nullptr; },
                [this, id](const std::function<void(DHDOutput&)>& edit) { editOutput(id, edit); },
                [this, id] {
                    QList<DHDOutput> list = dhd.outputs();
                    list.removeIf([&id](const DHDOutput& output) { return output.id == id; });
                    dhd.setOutputs(list);
                });
            outputRows->addWidget(row);
            outputRowList << row;
        }
    }
    for (qsizetype i = 0; i < ids.size(); ++i) outputRowList[i]->showOutput(dhd.outputs()[i], dhd);
}

// Follows the same rule as editMapping: find by id, apply to a copy, and store it when something
// changed.
void DHDSettings::editOutput(const QUuid& id, const std::function<void(DHDOutput&)>& edit) {
    QList<DHDOutput> list = dhd.outputs();
    for (DHDOutput& output : list)
        if (output.id == id) edit(output);
    if (list != dhd.outputs()) dhd.setOutputs(list);
}

// ---- monitor ---------------------------------------------------------------------------

QWidget* DHDSettings::monitorPart() {
    auto* part = new QWidget;
    part->setObjectName(QStringLiteral("monitorView"));
    QVBoxLayout* rows = stack(part, 6);
    testLogic = new QLineEdit;
    testLogic->setObjectName(QStringLiteral("testLogic"));
    testLogic->setPlaceholderText(L("logic"));
    testLogic->setFixedWidth(70);
    QPushButton* on = button(L("Test aan"), "testOn");
    connect(on, &QPushButton::clicked, this, [this] { test(true); });
    QPushButton* off = button(L("Test uit"), "testOff");
    connect(off, &QPushButton::clicked, this, [this] { test(false); });
    QPushButton* clear = button(L("Wissen"), "clearMonitor");
    connect(clear, &QPushButton::clicked, this, [this] { dhd.clearMonitor(); });
    auto* top = new QWidget;
    auto* topLine = new QHBoxLayout(top);
    topLine->setContentsMargins(0, 0, 0, 0);
    topLine->addWidget(headline(L("Monitor")));
    topLine->addStretch(1);
    for (QWidget* control : std::initializer_list<QWidget*>{testLogic, on, off, clear})
        topLine->addWidget(control);
    rows->addWidget(top);

    auto* panel = new RoundedPanel(QColor(0, 0, 0, 77), 6);
    // A fixed height keeps the rest of the page in place as messages come in; older ones are
    // reached by scrolling inside.
    panel->setFixedHeight(200);
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(6, 4, 2, 4);
    monitor = new QPlainTextEdit;
    monitor->setObjectName(QStringLiteral("monitor"));
    monitor->setReadOnly(true);
    monitor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping each message stays on one line, and long ones scroll sideways.
    monitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    monitor->setFrameShape(QFrame::NoFrame);
    // The viewport paints no background, so the rounded panel shows through.
    monitor->viewport()->setAutoFillBackground(false);
    monitor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(11);
    monitor->setFont(digits);
    inside->addWidget(monitor);
    rows->addWidget(panel);

    idRow = new QWidget;
    idRow->setObjectName(QStringLiteral("logicIDRow"));
    auto* idLine = new QHBoxLayout(idRow);
    idLine->setContentsMargins(0, 0, 0, 0);
    idLine->setSpacing(4);
    idText = styledLabel({}, TextStyle::captionDigits);
    idText->setObjectName(QStringLiteral("logicID"));
    idLine->addWidget(styledLabel(L("ID voor logics naar de tafel:"), TextStyle::caption));
    idLine->addWidget(idText);
    idLine->addWidget(styledLabel(L("(wordt overgenomen van de tafel)"), TextStyle::caption, true));
    idLine->addStretch(1);
    rows->addWidget(idRow);
    // The signal covers later changes; the direct call after it sets the text for the first time.
    connect(&dhd, &DHDControl::logicIDChanged, idText, [this] { idText->setText(hexID(dhd.logicID())); });
    idText->setText(hexID(dhd.logicID()));
    return part;
}

// Replacing the whole text resets the scroll position, so it is read first. When the number of
// lines has changed, from 40 to 41 for example, the view goes to the last line; with an equal
// number it returns to where the user was reading.
void DHDSettings::showMonitor() {
    const QStringList& lines = dhd.monitor();
    QScrollBar* bar = monitor->verticalScrollBar();
    const int kept = bar->value();
    monitor->setPlainText(lines.join(QLatin1Char('\n')));
    if (lines.size() != shownLines) bar->setValue(bar->maximum());
    else bar->setValue(kept);
    shownLines = lines.size();
}

// Text that testNumber refuses sends nothing. With 12 in the field, the two test buttons send
// logic 12 on and off.
void DHDSettings::test(bool on) {
    if (const std::optional<int> logic = testNumber(testLogic->text())) dhd.sendLogic(*logic, on);
}

} // namespace vorn
