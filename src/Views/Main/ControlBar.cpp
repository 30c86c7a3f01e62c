/*
 * Builds a bar from a two-part mode switch, a start button and two copies of one tool row,
 * labelled and symbols only, of which one shows at a time. Clicks go on to the station, the
 * auxiliary windows, the service hooks or the settings callback. The bar keeps no mode of its own:
 * follow() reads it back from the station, while retranslate() renews the texts and chooseRow()
 * picks the row by width. All three work on widgets the constructor has built, so it calls them
 * last.
 */
#include "Views/Main/ControlBar.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/TopBar/TrafficToolButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vorn {

namespace {

// Counts in the sum of chooseRow() only; the button's real least width follows its text in
// retranslate().
constexpr int startRoom = 150; // what "Start volgende" should keep beside the labelled row

bool trafficOn() { return Settings::flag(QStringLiteral("traffic.enabled"), false); }

// One table feeds both rows. The name is the button's object name and also decides what a click
// opens; title and help are put through L() at each retranslate().
struct Tool {
    const char* name;
    const char* title;
    const char* symbol;
    const char* help;
    // Empty means that the button takes no shortcut.
    QKeySequence key;
};

// The tool buttons in their order; the traffic button and the gear follow them.
const std::vector<Tool>& tools() {
    // Built at the first call, so the key sequences are not made during static initialisation.
    static const std::vector<Tool> list{
        {"library", "Bibliotheek", "books.vertical", "Muziekbibliotheek (Ctrl+L)", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"generator", "Generator", "wand.and.stars", "Playlist-generator met klokken (Ctrl+G)",
         QKeySequence(Qt::CTRL | Qt::Key_G)},
        {"events", "Acties", "clock.badge", "Tijdgestuurde acties en bestanden ophalen (Ctrl+Shift+E)", {}},
        {"stereoTool", "Stereo Tool-presets bewerken", "slider.horizontal.3",
         "Stereo Tool-presets bewerken: opent de Stereo Tool-app. De bewerking zelf doet Vorn; de app hoeft niet "
         "open te staan.",
         {}},
    };
    return list;
}

// The labelled row asks for its natural width but never holds the bar wider than the
// window: the bar swaps it for the symbols-only row when it no longer fits.
class ToolRow : public QWidget {
public:
    // With the ordinary hint the labels would count in the bar's own least width, and it could
    // never shrink to the point where chooseRow() swaps the rows. Only the width is given up; the
    // height stays.
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }
};

} // namespace

ControlBar::ControlBar(Station& hub, std::function<void()> settings, QWidget* parent)
    : QWidget(parent), station(hub), openSettings(std::move(settings)) {
    setObjectName(QStringLiteral("controlBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);

    auto* mode = new QWidget;
    mode->setObjectName(QStringLiteral("modeSwitch"));
    // chooseRow() subtracts this same 170, so the two change together.
    mode->setFixedWidth(170);
    // Two segments of one control: the chosen one lit in the accent colour.
    mode->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,18); border: 1px solid "
                                       "rgba(255,255,255,40); padding: 5px; color: rgb(220,220,220); }"
                                       "QPushButton:checked { background: %1; color: white; }")
                            .arg(Theme::accent().name()));
    auto* modeRow = new QHBoxLayout(mode);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    live = new QPushButton;
    live->setObjectName(QStringLiteral("liveMode"));
    automatic = new QPushButton;
    automatic->setObjectName(QStringLiteral("automaticMode"));
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QPushButton* segment : {live, automatic}) {
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        modeRow->addWidget(segment);
    }
    // Listens to clicked, not toggled: follow() sets the checked state from code, which emits no
    // clicked, so a change in the station does not come back to it as a command.
    connect(automatic, &QPushButton::clicked, this, [this] { station.setAutoMode(true); });
    connect(live, &QPushButton::clicked, this, [this] { station.setAutoMode(false); });
    row->addWidget(mode);

    startNext = new BevelButton(QString(), {Theme::ready(), false, false, 32});
    startNext->setObjectName(QStringLiteral("startNext"));
    startNext->setIcon(SymbolIcon::icon(QStringLiteral("forward.end.fill")));
    startNext->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(startNext, &QPushButton::clicked, this, [this] {
        // The deck is asked for at the click, since the button's enabled state dates from the last
        // follow(); with no ready player nothing happens.
        if (DeckPlayer* deck = station.nextReadyPlayer()) station.start(*deck, true, 0);
    });
    row->addWidget(startNext, 1);

    labelled = makeToolRow(true);
    symbols = makeToolRow(false);
    row->addWidget(labelled);
    row->addWidget(symbols);

    connect(&station, &Station::autoModeChanged, this, &ControlBar::follow);
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, &ControlBar::follow);
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == QStringLiteral("traffic.enabled")) {
            // Showing or hiding the traffic button changes the width the labelled row asks for, so
            // the fit is judged again after follow().
            follow();
            chooseRow();
        }
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &ControlBar::retranslate);
    retranslate();
    follow();
    chooseRow();
}

// Both rows use the same object names for their buttons, so a lookup has to start from one holder,
// not from the bar.
QWidget* ControlBar::makeToolRow(bool labels) {
    QWidget* holder = labels ? new ToolRow : new QWidget;
    holder->setObjectName(labels ? QStringLiteral("labelledTools") : QStringLiteral("symbolTools"));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const Tool& tool : tools()) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setIcon(SymbolIcon::icon(QString::fromLatin1(tool.symbol)));
        button->setIconSize({18, 18});
        button->setToolButtonStyle(labels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        if (!tool.key.isEmpty()) button->setShortcut(tool.key); // only the shown row's keys act
        const QString name = QString::fromLatin1(tool.name);
        // The last branch takes whatever name is left, so a new entry in tools() needs a branch of
        // its own before it.
        connect(button, &QToolButton::clicked, this, [name] {
            if (name == QStringLiteral("library")) AuxWindows::shared().openLibrary();
            else if (name == QStringLiteral("generator")) AuxWindows::shared().openGenerator();
            else if (name == QStringLiteral("events")) AuxWindows::shared().openEvents();
            else ServiceHooks::shared().openStereoTool();
        });
        row->addWidget(button);
    }
    // Has no object name here; follow() finds it by its type, one in each row.
    row->addWidget(new TrafficToolButton(labels));
    auto* gear = new QToolButton;
    gear->setObjectName(QStringLiteral("settings"));
    gear->setIcon(SymbolIcon::icon(QStringLiteral("gearshape")));
    gear->setIconSize({18, 18});
    connect(gear, &QToolButton::clicked, this, [this] {
        if (openSettings) openSettings();
    });
    row->addWidget(gear);
    holder->setSizePolicy(labels ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    return holder;
}

void ControlBar::retranslate() {
    live->setText(L("Live"));
    automatic->setText(L("Automatisch"));
    startNext->setText(L("Start volgende"));
    // The most-used button keeps its whole label: the window's least width makes room for it.
    startNext->setMinimumWidth(startNext->sizeHint().width());
    startNext->setToolTip(L("Start de volgende player (Ctrl+Return)"));
    for (QWidget* holder : {labelled, symbols}) {
        const bool labels = holder == labelled;
        for (const Tool& tool : tools()) {
            // Used without a null test: it relies on makeToolRow() having named a button for each
            // entry of tools().
            auto* button = holder->findChild<QToolButton*>(QString::fromLatin1(tool.name));
            button->setText(labels ? L(tool.title) : QString());
            button->setToolTip(L(tool.help));
        }
        holder->findChild<QToolButton*>(QStringLiteral("settings"))->setToolTip(L("Instellingen"));
    }
    // Another language gives the labels another width.
    chooseRow();
}

void ControlBar::follow() {
    // In an exclusive group the checked button cannot be unchecked directly. Going from Live to
    // Automatic, this call changes nothing and the next one, by checking the other segment, clears
    // this one.
    live->setChecked(!station.autoMode());
    automatic->setChecked(station.autoMode());
    startNext->setEnabled(station.nextPlayerName().has_value());
    for (QWidget* holder : {labelled, symbols})
        holder->findChild<TrafficToolButton*>()->setVisible(trafficOn());
}

// Asks for the row's own hidden flag, so the answer also holds while the window is not on screen
// yet.
bool ControlBar::showsLabels() const { return !labelled->isHidden(); }

void ControlBar::chooseRow() {
    // The two margins of 8, the mode switch, the room for the start button and two gaps of 8 come
    // to 352. A bar 1000 wide leaves 648: a labelled row asking for 648 still fits, one asking for
    // 649 gives way to the symbols.
    const int leftOver = width() - 16 - 170 - 8 - startRoom - 8;
    const bool fits = labelled->sizeHint().width() <= leftOver;
    labelled->setVisible(fits);
    symbols->setVisible(!fits);
}

void ControlBar::resizeEvent(QResizeEvent*) { chooseRow(); }

void ControlBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::panel());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace vorn
