/*
 * Drives the menus of a real main window over a test station and checks titles, keys, enabled
 * state and effects. The fixture builds the station rig, then the window, then the commands, and
 * replaces the application-level callbacks with counters. Tests fetch a row by its name, trigger
 * it or press its key in the window, and read the result from the station, the log, the settings
 * or the auxiliary windows. Language, settings and auxiliary windows are shared by the whole
 * process, so what one test leaves there reaches the next. The fixture therefore resets the
 * language and closes open windows, while a test that installs window contents clears them itself.
 */
#include "Views/Main/MenuCommands.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/StationTestRig.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Help/HelpChapter.h"
#include "Views/Main/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

// The fixture's callback reads this key and the tests write it, so both sides must use the same
// string.
const QString trafficKey = QStringLiteral("traffic.enabled");

class MenuCommandsTest : public ::testing::Test {
protected:
    // Language and settings are put in place before the station and the window are built, so
    // whatever those read during construction is a known state. The Dutch titles expected below
    // rely on this.
    void SetUp() override {
        AppLanguage::shared().set("nl");
        test::clearStationSettings();
        Settings::remove(trafficKey);
        rig = std::make_unique<StationRig>();
        window = std::make_unique<MainWindow>(*rig->station);
        MenuCommands::Environment environment;
        // Reads the setting at the moment of the call instead of keeping a value, so a test can
        // change it after the commands exist. A missing key counts as off.
        environment.trafficOn = [] { return Settings::flag(trafficKey, false); };
        environment.about = [this] { ++abouts; };
        environment.settings = [this] { ++settingsOpened; };
        environment.quit = [this] { ++quits; };
        environment.presentationScreen = [this] { ++presentationScreens; };
        // The environment is moved from here, so its callbacks must be filled in before this line.
        commands = new MenuCommands(*window, *rig->station, std::move(environment));
        window->show();
        window->activateWindow();
        // Key presses need a window that is really shown. A fatal failure here makes GoogleTest
        // skip the test body, but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The loop runs over a copy of the keys and looks each window up again, so a window that
        // has gone in the meantime gives null and is skipped.
        for (const QString& key : AuxWindows::shared().windows().keys())
            if (QWidget* open = AuxWindows::shared().window(key)) open->close();
        // Work posted by the closing windows runs here, while the main window and the station
        // still exist.
        QCoreApplication::processEvents();
        // The window and its commands were given a reference to the station, so the window has to
        // go before the rig.
        window.reset();
        rig.reset();
        AppLanguage::shared().set("nl");
    }

    // The key as a presenter presses it in the main window.
    void press(const QKeySequence& keys) {
        // Takes the first stroke of the sequence, so pass the key of a row that has one and is a
        // single stroke. Ctrl+Alt+1 comes apart into Key_1 and the two modifiers, which keyClick
        // wants as separate arguments.
        const QKeyCombination combination = keys[0];
        // Shortcuts of a window reach it only while it is the active one.
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window.get(), combination.key(), combination.keyboardModifiers());
        // Lets work the command posted finish, so a caller can check the effect on its next line.
        QCoreApplication::processEvents();
    }
    // Reports an unknown name with EXPECT because ASSERT cannot be used in a function that returns
    // a value. The null is still returned, so the names passed in must exist.
    QAction* action(const char* name) const {
        QAction* found = commands->action(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Writes a separator as a dash, so one list comparison covers titles, order and grouping. The
    // help menu, for example, gives three entries: the manual, a dash and the about row.
    QStringList rows(const char* menu) const {
        QStringList list;
        for (QAction* each : commands->menu(QString::fromLatin1(menu))->actions())
            list << (each->isSeparator() ? QStringLiteral("—") : each->text());
        return list;
    }

    // Declared before the window because members are destroyed in reverse order: even without
    // TearDown the window would go first.
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<MainWindow> window;
    // A plain pointer the fixture never deletes. The commands refer to the window and the station,
    // so use it only while both exist.
    MenuCommands* commands = nullptr;
    // GoogleTest makes a new fixture object for each test, so these counters start at zero every
    // time.
    int abouts = 0;
    int settingsOpened = 0;
    int quits = 0;
    int presentationScreens = 0;
};

// One expected menu row. The titles are UTF-8 literals with characters such as the ellipsis, which
// is why the comparisons convert them with fromUtf8.
struct Row {
    const char* name;
    const char* dutch;
    const char* english;
    // The first shortcut of the row; an empty sequence means the row must have none. A further
    // key, such as F1 for the manual, is checked apart from the table.
    QKeySequence keys;
};

// Every command the menus hold today, with its title in both languages and its key.
const std::vector<Row> allRows{
    {"addFiles", "Bestanden toevoegen…", "Add Files…", QKeySequence(Qt::CTRL | Qt::Key_I)},
    {"addStream", "Stream toevoegen…", "Add Stream…", QKeySequence(Qt::CTRL | Qt::Key_U)},
    {"openPlaylist", "Open playlist…", "Open Playlist…", QKeySequence(Qt::CTRL | Qt::Key_O)},
    {"clearPlaylist", "Playlist leegmaken", "Clear Playlist", {}},
    {"savePlaylist", "Bewaar playlist als…", "Save Playlist As…", QKeySequence(Qt::CTRL | Qt::Key_S)},
    {"stopJingles", "Stop alle jingles", "Stop All Jingles", QKeySequence(Qt::CTRL | Qt::Key_Period)},
    {"fadeJingles", "Fade-out alle jingles", "Fade Out All Jingles", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_Period)},
    {"fadeCarts", "Fade-out alle carts", "Fade Out All Carts", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_0)},
    {"settings", "Instellingen…", "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
    {"quit", "Afsluiten", "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {"library", "Bibliotheek", "Library", {}},
    {"generator", "Playlist-generator", "Playlist Generator", {}},
    {"events", "Tijdgestuurde acties", "Timed Actions", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E)},
    {"stereoTool", "Stereo Tool-presets bewerken", "Edit Stereo Tool Presets", {}},
    {"traffic", "Verkeer", "Traffic", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_V)},
    {"displayScreen", "Presentatiescherm (playlist en verkeer)", "Presentation Screen (Playlist and Traffic)",
     QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D)},
    {"log", "Logboek", "Log", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L)},
    {"jingles", "Jingles in eigen venster", "Jingles in Separate Window", {}},
    {"startNext", "Start volgende", "Start Next", QKeySequence(Qt::CTRL | Qt::Key_Return)},
    {"autoMode", "Naar Automatisch", "Switch to Automatic", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A)},
    {"fadeA", "Fade-out Player A", "Fade Out Player A", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_1)},
    {"fadeB", "Fade-out Player B", "Fade Out Player B", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_2)},
    {"fadeCart1", "Fade-out cart 1", "Fade Out Cart 1", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_3)},
    {"fadeCart2", "Fade-out cart 2", "Fade Out Cart 2", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_4)},
    {"fadeCart3", "Fade-out cart 3", "Fade Out Cart 3", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_5)},
    {"fadeCart4", "Fade-out cart 4", "Fade Out Cart 4", QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_6)},
    {"manual", "Vorn Playout Handleiding", "Vorn Playout Manual", QKeySequence(Qt::CTRL | Qt::Key_Question)},
    {"about", "Over Vorn Playout", "About Vorn Playout", {}},
};

// Checks Dutch for menu order, grouping, titles and keys, then switches the language on the same
// window and checks the titles again.
TEST_F(MenuCommandsTest, MenusTitlesAndKeysInBothLanguages) {
    QStringList menuTitles;
    for (QAction* menu : window->menuBar()->actions()) menuTitles << menu->text();
    EXPECT_EQ(menuTitles, (QStringList{"Bestand", "Venster", "Playout", "Help"}));
    EXPECT_EQ(rows("file"), (QStringList{"Bestanden toevoegen…", "Stream toevoegen…", "Open playlist…", "—",
                                         "Playlist leegmaken", "—", "Bewaar playlist als…", "—", "Instellingen…", "—",
                                         "Afsluiten"}));
    EXPECT_EQ(rows("window"), (QStringList{"Bibliotheek", "Playlist-generator", "Tijdgestuurde acties",
                                           "Stereo Tool-presets bewerken", "Verkeer",
                                           "Presentatiescherm (playlist en verkeer)", "Logboek",
                                           "Jingles in eigen venster"}));
    EXPECT_EQ(rows("playout"),
              (QStringList{"Start volgende", "Naar Automatisch", "—", "Stop alle jingles", "Fade-out alle jingles", "—",
                           "Fade-out Player A", "Fade-out Player B", "Fade-out cart 1", "Fade-out cart 2",
                           "Fade-out cart 3", "Fade-out cart 4", "Fade-out alle carts"}));
    EXPECT_EQ(rows("help"), (QStringList{"Vorn Playout Handleiding", "—", "Over Vorn Playout"}));
    for (const Row& row : allRows) {
        QAction* each = action(row.name);
        EXPECT_EQ(each->text(), QString::fromUtf8(row.dutch)) << row.name;
        // shortcut() gives the first of an action's keys, so the second key of the manual does not
        // disturb this comparison.
        EXPECT_EQ(each->shortcut(), row.keys) << row.name;
    }
    // The manual answers to F1 too, as Linux programs do.
    EXPECT_EQ(action("manual")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1)}));

    // No events are processed between the switch and the checks, so the titles have to change
    // within set() itself.
    AppLanguage::shared().set("en");
    menuTitles.clear();
    for (QAction* menu : window->menuBar()->actions()) menuTitles << menu->text();
    EXPECT_EQ(menuTitles, (QStringList{"File", "Window", "Playout", "Help"}));
    for (const Row& row : allRows) EXPECT_EQ(action(row.name)->text(), QString::fromUtf8(row.english)) << row.name;
    EXPECT_EQ(window->windowTitle(), "Vorn Playout");
    // Switching back shows that retitling works in both directions and does not depend on how the
    // window was first built.
    AppLanguage::shared().set("nl");
    EXPECT_EQ(action("fadeCart4")->text(), "Fade-out cart 4");
    EXPECT_EQ(window->menuBar()->actions().front()->text(), "Bestand");
}

// The manual names every row as its menu shows it and every key as the menus write it,
// in each language; its shortcut chapter pairs each key with the row it presses.
TEST_F(MenuCommandsTest, TheManualNamesRowsAndKeysAsTheMenusShowThem) {
    for (const QString& code : {QStringLiteral("nl"), QStringLiteral("en")}) {
        AppLanguage::shared().set(code);
        // A key can belong to more than one title: Ctrl+Shift+A collects both titles of the mode
        // row, one from each pass below.
        std::map<QString, QStringList> rowsByKey;
        QStringList titles;
        // The mode row has a different title in each mode, so the menus are walked once in each to
        // collect both.
        for (const bool automatic : {true, false}) {
            rig->station->setAutoMode(automatic);
            for (const char* menu : {"file", "window", "playout", "help"}) {
                for (QAction* row : commands->menu(QString::fromLatin1(menu))->actions()) {
                    // Rows seen before are skipped by title, so the second pass adds just the
                    // title that changed and no key lists the same title twice.
                    if (row->isSeparator() || titles.contains(row->text())) continue;
                    titles << row->text();
                    // Goes through the full list of shortcuts, so the manual's row is entered
                    // under F1 as well as under its Ctrl key.
                    for (const QKeySequence& keys : row->shortcuts())
                        rowsByKey[keys.toString(QKeySequence::NativeText)] << row->text();
                }
            }
        }
        const QList<HelpChapter> chapters = HelpChapter::parse(code);
        QString manual;
        for (const HelpChapter& chapter : chapters) manual += chapter.title + "\n" + chapter.body + "\n";
        for (const QString& title : titles)
            EXPECT_TRUE(manual.contains("**" + title + "**")) << code.toStdString() << ": " << title.toStdString();

        // Tells keys from other quoted text in the manual: "Ctrl+Shift+A" and "F1" match, while a
        // quoted word without a modifier and a plus does not and is left alone.
        const QRegularExpression keyText(QStringLiteral("^((Ctrl|Shift|Alt)\\+)+.+$|^F[0-9]+$"));
        const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
        // Works in the opposite direction from the title check: a key the manual mentions must
        // exist in the menus.
        for (auto match = quoted.globalMatch(manual); match.hasNext();) {
            const QString keys = match.next().captured(1);
            if (keyText.match(keys).hasMatch()) {
                EXPECT_TRUE(rowsByKey.count(keys)) << code.toStdString() << ": " << keys.toStdString();
            }
        }

        const QString shortcutsTitle = code == "nl" ? QStringLiteral("Sneltoetsen") : QStringLiteral("Shortcuts");
        const auto shortcuts = std::find_if(chapters.begin(), chapters.end(), [&](const HelpChapter& chapter) {
            return chapter.title == shortcutsTitle;
        });
        ASSERT_NE(shortcuts, chapters.end()) << code.toStdString();
        int listed = 0;
        for (const QString& line : shortcuts->body.split('\n')) {
            if (!line.startsWith("- `")) continue;
            // For a line such as "- `Ctrl+Q`: Quit" this finds position 9, the closing backquote.
            // The titles then start at 9 + 3 = 12, giving "Quit", and the first 10 characters keep
            // both backquotes, which the key pattern needs.
            const qsizetype colon = line.indexOf("`: ");
            ASSERT_GT(colon, 0) << line.toStdString();
            // A line may name several titles separated by " / ", as the mode row needs for its
            // two.
            const QStringList named = line.mid(colon + 3).split(" / ");
            // When a line holds several keys, each of them must press each title named on that
            // line.
            for (auto match = quoted.globalMatch(line.left(colon + 1)); match.hasNext();) {
                const QString keys = match.next().captured(1);
                ASSERT_TRUE(rowsByKey.count(keys)) << line.toStdString();
                for (const QString& title : named)
                    EXPECT_TRUE(rowsByKey[keys].contains(title)) << code.toStdString() << ": " << line.toStdString();
                // Counts keys and not lines: a line with two keys adds two, just as the map holds
                // an entry for each.
                ++listed;
            }
        }
        // Every key of the menus is listed there.
        EXPECT_EQ(listed, int(rowsByKey.size())) << code.toStdString();
    }
}

// The title names the mode the row switches to, not the one in force. The test flips the mode once
// by key and once by trigger, and expects the title to follow both ways.
TEST_F(MenuCommandsTest, AutomationTitleFlipsWithTheMode) {
    Station& station = *rig->station;
    station.setAutoMode(true);
    EXPECT_EQ(action("autoMode")->text(), "Naar Live (assist)");
    press(action("autoMode")->shortcut());
    EXPECT_FALSE(station.autoMode());
    EXPECT_EQ(action("autoMode")->text(), "Naar Automatisch");
    EXPECT_TRUE(test::logHas("Naar live")); // the station's own change line ran
    action("autoMode")->trigger();
    EXPECT_TRUE(station.autoMode());
    EXPECT_EQ(action("autoMode")->text(), "Naar Live (assist)");
    // The title of the mode in force follows a switch of language as well.
    AppLanguage::shared().set("en");
    EXPECT_EQ(action("autoMode")->text(), "Switch to Live (Assist)");
}

// The row starts disabled because SetUp removed the setting and a missing setting reads as off.
TEST_F(MenuCommandsTest, TrafficRowFollowsTheSetting) {
    EXPECT_FALSE(action("traffic")->isEnabled());
    // The shortcut of a disabled action must do nothing, so no traffic window may appear.
    press(action("traffic")->shortcut());
    EXPECT_FALSE(AuxWindows::shared().windows().contains("traffic"));
    // Turned on elsewhere (the settings window): enabled the next time a menu opens or the
    // main window comes forward.
    Settings::setFlag(trafficKey, true);
    // The signal is emitted by hand, which runs the same handlers as opening the menu without a
    // popup that would take over the input.
    emit commands->menu("window")->aboutToShow();
    EXPECT_TRUE(action("traffic")->isEnabled());
    Settings::setFlag(trafficKey, false);
    // Sent straight to the window, so it arrives even though the window may already be active.
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window.get(), &activation);
    EXPECT_FALSE(action("traffic")->isEnabled());
}

TEST_F(MenuCommandsTest, DetachedJinglesOnlyWithJinglesOn) {
    Station& station = *rig->station;
    AuxWindows::Contents contents;
    // An empty widget is content enough for a window to open; without this factory the row would
    // open nothing even when enabled.
    contents.jingles = [](const AuxClose&) { return new QWidget; };
    AuxWindows::shared().setContents(contents);
    // Cleared first, so the true value found at the end can only have been written by the row.
    Settings::remove("jinglesDetached");

    station.setJinglesEnabled(false);
    EXPECT_FALSE(action("jingles")->isEnabled());
    action("jingles")->trigger(); // a disabled action does not run
    EXPECT_FALSE(AuxWindows::shared().windows().contains("jingles"));
    // The row must follow at once here, with no menu opening and no window activation in between,
    // unlike the traffic row.
    station.setJinglesEnabled(true);
    EXPECT_TRUE(action("jingles")->isEnabled());
    action("jingles")->trigger();
    EXPECT_TRUE(AuxWindows::shared().windows().contains("jingles"));
    EXPECT_EQ(Settings::flag("jinglesDetached"), true);
    // The contents sit in a shared object and would otherwise stay in place for the tests that
    // follow.
    AuxWindows::shared().setContents({});
}

TEST_F(MenuCommandsTest, TheStereoToolRowStartsTheApplication) {
    // The program the user chose before: the row starts it, with no question.
    const QString folder = test::TestEnvironment::home() + "/stereo";
    QDir().mkpath(folder);
    QFile program(folder + "/stereo_tool");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(("#!/bin/sh\necho started > '" + folder + "/ran'\n").toUtf8());
    // Closing writes the script out, and Linux refuses to execute a file that is still open for
    // writing.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings::setText("stereotool.app", program.fileName());
    action("stereoTool")->trigger();
    // The program runs as a process of its own, so the test polls for its file and gives up after
    // three seconds. It goes on as soon as the file is there.
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(folder + "/ran") && waited.elapsed() < 3000) QTest::qWait(10);
    EXPECT_TRUE(QFileInfo::exists(folder + "/ran"));
}

// A row whose window has nothing to show opens nothing and changes nothing.
TEST_F(MenuCommandsTest, ARowWhoseWindowHasNoContentChangesNoSetting) {
    AuxWindows::shared().setContents({});
    int trafficStamps = 0;
    AuxWindows::Contents stamps;
    // Counts reports of an opened traffic window. This callback is set while no window factory is,
    // so a count above zero would mean an opening was reported without a window.
    stamps.trafficOpened = [&trafficStamps] { ++trafficStamps; };
    AuxWindows::shared().setContents(stamps);
    Settings::setFlag("jinglesDetached", false);
    // Both rows are made available first, so that nothing happening can be put down to the missing
    // content and not to a disabled row.
    Settings::setFlag(trafficKey, true);
    rig->station->setJinglesEnabled(true);
    // A changed traffic setting does not reach the row by itself; refresh makes the commands read
    // it again.
    commands->refresh();
    action("jingles")->trigger();
    action("traffic")->trigger();
    EXPECT_TRUE(AuxWindows::shared().windows().isEmpty());
    EXPECT_EQ(Settings::flag("jinglesDetached"), false);
    EXPECT_EQ(trafficStamps, 0);
    AuxWindows::shared().setContents({});
}

TEST_F(MenuCommandsTest, WindowsAndEntryCommandsByKey) {
    press(QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(AuxWindows::shared().windows().contains("help"));
    // The window must be gone before the second key is tried, or the check after that key would
    // pass on the window F1 opened.
    AuxWindows::shared().window("help")->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(AuxWindows::shared().windows().contains("help"));
    press(action("manual")->shortcut());
    EXPECT_TRUE(AuxWindows::shared().windows().contains("help"));

    press(action("settings")->shortcut());
    press(action("quit")->shortcut());
    // The about row has no key, so it is triggered directly.
    action("about")->trigger();
    press(action("displayScreen")->shortcut());
    // Exact counts also catch a key that runs its command twice.
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(abouts, 1);
    EXPECT_EQ(presentationScreens, 1);
}

// The playlist is empty, so neither player may leave the empty state. The unchanged number of log
// lines shows that the attempt is not reported either.
TEST_F(MenuCommandsTest, StartNextWithNothingReadyDoesNothing) {
    Station& station = *rig->station;
    const qsizetype linesBefore = AppLog::shared().lines().size();
    press(action("startNext")->shortcut());
    EXPECT_EQ(station.playerA().state(), DeckPlayer::State::empty);
    EXPECT_EQ(station.playerB().state(), DeckPlayer::State::empty);
    EXPECT_EQ(AppLog::shared().lines().size(), linesBefore);
}

TEST_F(MenuCommandsTest, StartNextAndFadesActOnTheDecks) {
    Station& station = *rig->station;
    station.setPlaylist({rig->item("eerste", 20)});
    // Loading has to finish before the key is pressed, since starting with nothing ready does
    // nothing.
    ASSERT_TRUE(rig->ready(station.playerA()));
    press(action("startNext")->shortcut());
    EXPECT_EQ(station.playerA().state(), DeckPlayer::State::playing);
    rig->render(0.5);
    action("fadeA")->trigger();
    // The fade is checked in two steps: it begins at once, and after more audio is rendered the
    // player stops by itself.
    EXPECT_TRUE(station.playerA().isFading());
    EXPECT_TRUE(rig->renderUntil([&] { return !station.playerA().isActive(); }, 10));

    // Two carts shown: the third and fourth carts' rows still fade their own decks.
    station.setCartCount(2);
    for (int n : {3, 4}) {
        DeckPlayer& cart = station.cart(n);
        // The load passes this check with a false or empty result; readiness comes later and is
        // waited for on the next line.
        ASSERT_FALSE(cart.load(rig->item(QStringLiteral("cart%1").arg(n), 20)));
        ASSERT_TRUE(rig->ready(cart));
        station.start(cart, false, 0);
        rig->render(0.3);
        ASSERT_EQ(cart.state(), DeckPlayer::State::playing);
        // Pressed while the cart is playing, which the assertion before it makes certain; a fade
        // needs a sounding deck.
        press(action(n == 3 ? "fadeCart3" : "fadeCart4")->shortcut());
        EXPECT_TRUE(cart.isFading()) << n;
        EXPECT_TRUE(rig->renderUntil([&] { return !cart.isActive(); }, 10)) << n;
    }
}

TEST_F(MenuCommandsTest, PlaylistJingleAndCartRowsActOnTheStation) {
    Station& station = *rig->station;
    station.setPlaylist({rig->item("weg", 5), rig->item("ook-weg", 5)});
    action("clearPlaylist")->trigger();
    EXPECT_TRUE(station.playlist().isEmpty()) << "at once, without a question";

    JingleBank& bank = station.jingles();
    for (int pad : {0, 1}) bank.assign(QUrl::fromLocalFile(rig->file(QStringLiteral("pad%1").arg(pad), 20)), pad);
    // An assigned pad gets its item later, so both decks must hold one before the test can wait
    // for them to be ready.
    ASSERT_TRUE(rig->settleUntil([&] { return bank.slot(0).deck().item() && bank.slot(1).deck().item(); }));
    for (int pad : {0, 1}) ASSERT_TRUE(rig->ready(bank.slot(pad).deck()));
    bank.press(0);
    bank.press(1);
    rig->render(0.3);
    press(action("fadeJingles")->shortcut());
    EXPECT_TRUE(bank.slot(0).deck().isFading());
    // Stopping comes while the first pad is still fading and must cut it off: both decks are
    // inactive right away, with no audio rendered in between.
    press(action("stopJingles")->shortcut());
    EXPECT_FALSE(bank.slot(0).deck().isActive());
    EXPECT_FALSE(bank.slot(1).deck().isActive());

    DeckPlayer& cart = station.cart(1);
    ASSERT_FALSE(cart.load(rig->item("cart", 20)));
    ASSERT_TRUE(rig->ready(cart));
    station.start(cart, false, 0);
    rig->render(0.3);
    press(action("fadeCarts")->shortcut());
    EXPECT_TRUE(cart.isFading());
    // The fade must end the cart by itself; nothing here stops it.
    EXPECT_TRUE(rig->renderUntil([&] { return !cart.isActive(); }, 10));
}

TEST_F(MenuCommandsTest, MainWindowHoldsTheLeastContentSize) {
    EXPECT_EQ(window->objectName(), "main");
    EXPECT_EQ(window->windowTitle(), "Vorn Playout");
    ASSERT_NE(window->content(), nullptr);
    EXPECT_GE(window->content()->minimumWidth(), 1100);
    EXPECT_GE(window->content()->minimumHeight(), 700);
    // Asks for less than the minimum, so the content has to stay at 1100 by 700 or more.
    window->resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_GE(window->content()->width(), 1100);
    EXPECT_GE(window->content()->height(), 700);
    // A later view takes the place, never below the least size.
    auto* view = new QWidget;
    window->setContent(view);
    EXPECT_EQ(window->content(), view);
    EXPECT_EQ(view->minimumSize(), MainWindow::minimumContentSize);
    // A content whose layout needs more than the least size holds the window at that.
    auto* wide = new QWidget;
    auto* row = new QHBoxLayout(wide);
    auto* part = new QWidget;
    // The width goes above the least size and the height stays below it. The layout may add
    // margins to the 1400, hence the "at least" checks on the width, while the height must remain
    // exactly 700.
    part->setMinimumSize(1400, 300);
    row->addWidget(part);
    window->setContent(wide);
    EXPECT_GE(wide->minimumWidth(), 1400);
    part->setMinimumWidth(1500); // a longer text in another language
    // A changed minimum reaches the parent through a posted layout request, so the new width shows
    // only after events have run.
    QCoreApplication::processEvents();
    EXPECT_GE(wide->minimumWidth(), 1500);
    EXPECT_EQ(wide->minimumHeight(), 700);
}

} // namespace
