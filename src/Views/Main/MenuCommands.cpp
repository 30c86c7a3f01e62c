/*
 * Fills the window's menu bar and ties each row to a call on the station, the auxiliary windows,
 * the Stereo Tool link or a callback from the environment. addMenu() and add() store a title
 * function with each entry, so retitle() can write the texts anew when the language changes.
 * refresh() brings the three rows that depend on state up to date: automation, traffic and
 * jingles. It finds them by name, so the constructor makes the rows first and calls retitle(),
 * which ends in refresh(), as its last step.
 */
#include "Views/Main/MenuCommands.h"

#include "Broadcast/StereoToolLink.h"
#include "Core/AppLanguage.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vorn {

// The window is the parent, so this object goes when the window does. The parameter hides the
// member of the same name, which is why the lambdas write this->station.
MenuCommands::MenuCommands(QMainWindow& window, Station& station, Environment given)
    : QObject(&window), station(station), environment(std::move(given)) {
    // The lambdas that capture this reference outlive the constructor; they refer to the shared
    // object itself, not to a local copy.
    AuxWindows& windows = AuxWindows::shared();

    // Bestand: the playlist commands, then the settings and quitting, where Linux
    // programs keep them.
    QMenu* file = addMenu(window, QStringLiteral("file"), [] { return L("Bestand"); });
    // add() returns the new action, so a shortcut can be set on it in the same statement.
    add(file, QStringLiteral("addFiles"), [] { return L("Bestanden toevoegen…"); },
        [this] { this->station.addFilesWithPanel(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    add(file, QStringLiteral("addStream"), [] { return L("Stream toevoegen…"); },
        [this] { this->station.addStreamWithDialog(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    add(file, QStringLiteral("openPlaylist"), [] { return L("Open playlist…"); },
        [this] { this->station.openPlaylistWithPanel(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    add(file, QStringLiteral("clearPlaylist"), [] { return L("Playlist leegmaken"); },
        [this] { this->station.clearPlaylist(); });
    file->addSeparator();
    add(file, QStringLiteral("savePlaylist"), [] { return L("Bewaar playlist als…"); },
        [this] { this->station.savePlaylistWithPanel(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    // The callback is tested at the click, so an environment without one leaves a row that does
    // nothing.
    QAction* settings = add(file, QStringLiteral("settings"), [] { return L("Instellingen…"); },
                            [this] { if (environment.settings) environment.settings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // On macOS, Qt moves rows with titles like settings, quit or about into the application menu
    // by itself; NoRole keeps them where they are put here.
    settings->setMenuRole(QAction::NoRole);
    file->addSeparator();
    QAction* quit = add(file, QStringLiteral("quit"), [] { return L("Afsluiten"); },
                        [this] { if (environment.quit) environment.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::NoRole);

    QMenu* windowMenu = addMenu(window, QStringLiteral("window"), [] { return L("Venster"); });
    // This row and the next set no shortcut, because the control bar's buttons hold Ctrl+L and
    // Ctrl+G. Qt finds a key with two active owners in one window ambiguous and triggers neither.
    add(windowMenu, QStringLiteral("library"), [] { return L("Bibliotheek"); }, [&windows] { windows.openLibrary(); });
    add(windowMenu, QStringLiteral("generator"), [] { return L("Playlist-generator"); },
        [&windows] { windows.openGenerator(); });
    // The events button in the control bar names this key in its tooltip but sets none, so this
    // row is the one that answers to it.
    add(windowMenu, QStringLiteral("events"), [] { return L("Tijdgestuurde acties"); },
        [&windows] { windows.openEvents(); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E));
    add(windowMenu, QStringLiteral("stereoTool"), [] { return L("Stereo Tool-presets bewerken"); },
        [] { StereoToolLink::shared().open(); });
    add(windowMenu, QStringLiteral("traffic"), [] { return L("Verkeer"); },
        [this, &windows] {
            // A shortcut may reach a row whose setting changed since the last refresh.
            if (environment.trafficOn && environment.trafficOn()) windows.toggleTraffic();
        })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V));
    add(windowMenu, QStringLiteral("displayScreen"), [] { return L("Presentatiescherm (playlist en verkeer)"); },
        [this] { if (environment.presentationScreen) environment.presentationScreen(); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D));
    add(windowMenu, QStringLiteral("log"), [] { return L("Logboek"); }, [&windows] { windows.openLog(); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L));
    add(windowMenu, QStringLiteral("jingles"), [] { return L("Jingles in eigen venster"); },
        [this, &windows] {
            // Asked again at the click, besides the enabling in refresh().
            if (this->station.jinglesEnabled()) windows.openJingles();
        });

    QMenu* playout = addMenu(window, QStringLiteral("playout"), [] { return L("Playout"); });
    add(playout, QStringLiteral("startNext"), [] { return L("Start volgende"); },
        [this] {
            // The same call as the control bar's start button; without a ready player nothing
            // happens.
            if (DeckPlayer* deck = this->station.nextReadyPlayer()) this->station.start(*deck, true, 0);
        })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // The title depends on the mode as well as the language, so this title function captures the
    // object, and refresh() sets the same text when only the mode changes.
    add(playout, QStringLiteral("autoMode"), [this] { return automationTitle(); },
        [this] { this->station.setAutoMode(!this->station.autoMode()); })
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A));
    playout->addSeparator();
    add(playout, QStringLiteral("stopJingles"), [] { return L("Stop alle jingles"); },
        [this] { this->station.jingles().stopAll(); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    add(playout, QStringLiteral("fadeJingles"), [] { return L("Fade-out alle jingles"); },
        [this] { this->station.jingles().fadeAll(); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_Period));
    playout->addSeparator();
    add(playout, QStringLiteral("fadeA"), [] { return L("Fade-out Player A"); },
        [this] { this->station.fadeOut(this->station.playerA()); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_1));
    add(playout, QStringLiteral("fadeB"), [] { return L("Fade-out Player B"); },
        [this] { this->station.fadeOut(this->station.playerB()); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_2));
    // Always four: the station holds four cart decks whatever number is shown.
    for (int n = 1; n <= 4; ++n)
        add(playout, QStringLiteral("fadeCart%1").arg(n), [n] { return L("Fade-out cart %1").arg(n); },
            [this, n] { this->station.fadeOut(this->station.cart(n)); })
            ->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key(Qt::Key_0 + n + 2)));
    // Completes the row of digits: 1 and 2 fade the players, and Key_0 + n + 2 in the loop gives 3
    // for cart 1 up to 6 for cart 4, which leaves 0 for all carts.
    add(playout, QStringLiteral("fadeCarts"), [] { return L("Fade-out alle carts"); },
        [this] { this->station.fadeOutCarts(); })
        ->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_0));

    QMenu* help = addMenu(window, QStringLiteral("help"), [] { return L("Help"); });
    // Either key opens the manual.
    add(help, QStringLiteral("manual"), [] { return L("Vorn Playout Handleiding"); }, [&windows] { windows.openHelp(); })
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1)});
    help->addSeparator();
    add(help, QStringLiteral("about"), [] { return L("Over Vorn Playout"); },
        [this] { if (environment.about) environment.about(); })
        ->setMenuRole(QAction::NoRole);

    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &MenuCommands::retitle);
    connect(&station, &Station::autoModeChanged, this, &MenuCommands::refresh);
    connect(&station, &Station::jinglesEnabledChanged, this, &MenuCommands::refresh);
    // The traffic setting has no change signal of its own: a menu about to open and the
    // window coming forward (after the settings window) read it again.
    for (QMenu* each : std::as_const(menus)) connect(each, &QMenu::aboutToShow, this, &MenuCommands::refresh);
    window.installEventFilter(this);
    // Sets the first enabled states too. refresh() uses its three actions without a null test, so
    // this cannot come before they are added.
    retitle();
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the main window only, so this is that window becoming active. The event
    // is passed on and the window still handles it.
    if (event->type() == QEvent::WindowActivate) refresh();
    return QObject::eventFilter(watched, event);
}

QMenu* MenuCommands::addMenu(QMainWindow& window, const QString& name, std::function<QString()> title) {
    QMenu* menu = window.menuBar()->addMenu(title());
    menu->setObjectName(name);
    // A menu opens as a window of its own, which takes no palette from the main window.
    menu->setPalette(Theme::darkPalette());
    menus.insert(name, menu);
    // A menu's title is the text of its menuAction(), so menus and rows can share one list. The
    // function is moved away here, after its call for the first text above.
    titles.emplace_back(menu->menuAction(), std::move(title));
    return menu;
}

// The name becomes the object name and the key in actions, by which refresh() finds a row, so two
// rows must not share one.
QAction* MenuCommands::add(QMenu* menu, const QString& name, std::function<QString()> title,
                           std::function<void()> run) {
    QAction* action = menu->addAction(title());
    action->setObjectName(name);
    // Shortcuts work in the main window whichever view has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // run is called without a test, so callers must pass a filled function; callbacks that may be
    // missing are tested inside it. With this as the context, the connection ends when this object
    // does.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    actions.insert(name, action);
    titles.emplace_back(action, std::move(title));
    return action;
}

void MenuCommands::retitle() {
    for (const auto& [object, title] : titles) {
        // The cast gives null for a null entry or one that is not an action, and such an entry is
        // skipped.
        if (auto* action = qobject_cast<QAction*>(object)) action->setText(title());
    }
    refresh();
}

QString MenuCommands::automationTitle() const {
    // Names the mode a click leads to, not the one in force: in automatic mode the row offers
    // Live.
    return station.autoMode() ? L("Naar Live (assist)") : L("Naar Automatisch");
}

void MenuCommands::refresh() {
    // value() gives null for an unknown name, so these three names must stay the same as those in
    // the constructor.
    actions.value(QStringLiteral("autoMode"))->setText(automationTitle());
    // Without a trafficOn callback the row stays disabled, and its shortcut with it.
    actions.value(QStringLiteral("traffic"))->setEnabled(environment.trafficOn && environment.trafficOn());
    actions.value(QStringLiteral("jingles"))->setEnabled(station.jinglesEnabled());
}

} // namespace vorn
