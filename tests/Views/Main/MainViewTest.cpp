// The main window's content, the control bar and the jingle grid on an offline station.
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Main/ControlBar.h"
#include "Views/Jingles/JingleWindow.h"
#include "Views/Main/MainView.h"
#include "Views/Jingles/JingleButton.h"
#include "Views/Jingles/JingleGridView.h"
#include "Views/Jingles/JinglePageBar.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/Theme.h"
#include "Views/TopBar/TrafficToolButton.h"

#include <QApplication>
#include <QScreen>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Holds an offline station and the main view built on it. The members are declared in dependency
// order: the rig comes before the view, because the view refers to the rig's station and has to be
// destroyed first.
class MainViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        // Settings and the shared singletons outlive a single test, so leftovers are removed
        // before anything is built. A "jinglesDetached" left on by an earlier test would make the
        // next launch open a jingle window instead of showing the grid.
        clearStationSettings();
        for (const char* key : {"jinglesDetached", "freeSpace.panel", "traffic.enabled", "jingles.layout", "jingles.buttons"})
            Settings::remove(QString::fromLatin1(key));
        // A copy of the registered contents in which just the jingles entry is replaced, so the
        // makers of the other windows stay as they were. The lambda calls station() when a window
        // is opened, not now, which is why it can be installed before the rig exists.
        AuxWindows::Contents contents = AuxWindows::shared().contents();
        contents.jingles = [this](const AuxClose&) { return new JingleWindow(station()); };
        AuxWindows::shared().setContents(contents);
        rig = std::make_unique<StationRig>();
    }
    // The order matters: the jingle window and the view both refer to the station, so the window
    // is closed and its pending events are handled first, then the view goes, and the rig that
    // owns the station goes last.
    void TearDown() override {
        if (QWidget* window = AuxWindows::shared().window("jingles")) window->close();
        QApplication::processEvents();
        view.reset();
        rig.reset();
    }
    Station& station() { return *rig->station; }
    // Builds a new view on the current settings, as a launch would, so whatever a test wants in
    // place at launch has to be set before this call. A second call replaces the view, which makes
    // references returned earlier invalid. The callback counts how often the settings are asked
    // for.
    MainView& show() {
        view = std::make_unique<MainView>(station(), [this] { ++settingsOpened; });
        view->resize(1500, 950);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
        return *view;
    }
    // The condition is never true, so the call ends by its limit of 30 and not by an early match.
    // Tests use it to let queued changes reach the widgets before they look.
    void settle() { rig->settleUntil([] { return false; }, 30); }
    static bool jinglesWindowOpen() { return AuxWindows::shared().window("jingles") != nullptr; }

    std::unique_ptr<StationRig> rig;
    std::unique_ptr<MainView> view;
    int settingsOpened = 0;
};

} // namespace

TEST_F(MainViewTest, CartsAndTheBottomItem) {
    // Two carts share a row, so 4 carts give 2 rows and no carts give none. Each count is set
    // before show(), so it is the value the view finds when it is built.
    for (const auto& [count, rows] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{4, 2}}) {
        station().setCartCount(count);
        MainView& main = show();
        EXPECT_EQ(main.shownCartRows(), rows) << count;
    }
    using Bottom = MainView::Bottom;
    // With the first flag on and the second off the grid wins, whatever the third says. In the
    // other cases listed the third flag decides between the side panel and nothing. The live
    // checks below reach the same outcomes through the settings and the jingle switch.
    EXPECT_EQ(MainView::bottomFor(true, false, false), Bottom::jingleGrid);
    EXPECT_EQ(MainView::bottomFor(true, false, true), Bottom::jingleGrid);
    EXPECT_EQ(MainView::bottomFor(true, true, true), Bottom::sidePanel);
    EXPECT_EQ(MainView::bottomFor(false, false, true), Bottom::sidePanel);
    EXPECT_EQ(MainView::bottomFor(false, false, false), Bottom::nothing);

    MainView& main = show();
    EXPECT_EQ(main.bottom(), Bottom::jingleGrid);
    EXPECT_TRUE(main.jingleGrid()->isVisible());
    EXPECT_GE(main.jingleGrid()->height(), 110);
    // The panel setting goes off together with the jingles. With the panel still on, switching the
    // jingles off would bring up the side panel and the empty case would not be reached.
    Settings::setFlag("freeSpace.panel", false);
    station().setJinglesEnabled(false);
    settle();
    EXPECT_EQ(main.bottom(), Bottom::nothing);
    EXPECT_FALSE(main.jingleGrid()->isVisible());
    Settings::setFlag("freeSpace.panel", true);
    settle(); // the change reaches the view on the main queue
    EXPECT_EQ(main.bottom(), Bottom::sidePanel);
    EXPECT_TRUE(main.findChild<QWidget*>("sidePanelPlace")->isVisible());

    // The places later panels fill.
    auto* playlist = new QWidget;
    // The view places the widget inside its own right column. From then on Qt's parent ownership
    // deletes it, so the plain new needs no matching delete here.
    main.setPlaylistView(playlist);
    EXPECT_EQ(playlist->parentWidget(), main.findChild<QWidget*>("rightColumn"));
    auto* side = new QWidget;
    main.setSidePanel(side);
    EXPECT_EQ(side->parentWidget(), main.findChild<QWidget*>("sidePanelPlace"));
}

TEST_F(MainViewTest, TheJingleWindowFollowsTheSwitch) {
    // The stored choice says detached while the jingles are off, and both are in place before the
    // view is built. The choice alone must not open a window.
    Settings::setFlag("jinglesDetached", true);
    station().setJinglesEnabled(false);
    MainView& main = show();
    EXPECT_FALSE(jinglesWindowOpen()); // jingles off at launch: no window
    // Turning the jingles on is enough to open the window, because the detached choice was already
    // stored.
    station().setJinglesEnabled(true);
    settle();
    ASSERT_TRUE(jinglesWindowOpen());
    QWidget* window = AuxWindows::shared().window("jingles");
    EXPECT_EQ(window->windowTitle(), "Jingles");
    // The grid is away in its own window, so the main view's bottom falls to the side panel. SetUp
    // removed "freeSpace.panel", so this also rests on that setting's default.
    EXPECT_EQ(main.bottom(), MainView::Bottom::sidePanel);

    // Jingles off while it is open: it closes and the choice stays.
    station().setJinglesEnabled(false);
    settle();
    EXPECT_FALSE(jinglesWindowOpen());
    // The fallback passed is false, so a true answer can come from the stored value alone. It
    // shows that closing through the switch leaves the choice untouched.
    EXPECT_TRUE(Settings::flag("jinglesDetached", false));
    station().setJinglesEnabled(true);
    settle();
    ASSERT_TRUE(jinglesWindowOpen());

    // Closed by hand: the grid comes back.
    AuxWindows::shared().window("jingles")->close();
    settle();
    // Here the fallback is true, the other way round, so false proves that closing by hand really
    // wrote the setting. This is the difference between the two ways of closing: the switch keeps
    // the choice, the user's own close clears it.
    EXPECT_FALSE(Settings::flag("jinglesDetached", true));
    EXPECT_EQ(main.bottom(), MainView::Bottom::jingleGrid);
}

TEST_F(MainViewTest, ALaunchWithTheGridDetachedOpensItsWindow) {
    Settings::setFlag("jinglesDetached", true);
    MainView& main = show();
    ASSERT_TRUE(jinglesWindowOpen());
    const QWidget* window = AuxWindows::shared().window("jingles");
    // The expected size goes through fittedFrame with the window's own screen, so the test does
    // not assume that 1000 × 360 fits on the screen it runs on.
    EXPECT_EQ(window->size(), AuxWindows::fittedFrame({1000, 360}, window->screen()->availableGeometry()).size());
    EXPECT_TRUE(window->findChild<QWidget*>("jingleGridDetached"));
    EXPECT_EQ(main.bottom(), MainView::Bottom::sidePanel);
    // Its own control brings the grid back.
    auto* attach = window->findChild<QToolButton*>("attach");
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->text(), "Terug in hoofdvenster");
    // The click takes the window away, so neither window nor attach is used after this.
    attach->click();
    settle();
    EXPECT_FALSE(jinglesWindowOpen());
    EXPECT_EQ(main.bottom(), MainView::Bottom::jingleGrid);
    // The round trip goes through the grid inside the main view, whose button must detach it again
    // and store the choice.
    main.jingleGrid()->findChild<QToolButton*>("detach")->click(); // and "Loskoppelen" sends it away
    settle();
    EXPECT_TRUE(jinglesWindowOpen());
    EXPECT_TRUE(Settings::flag("jinglesDetached", false));
}

TEST_F(MainViewTest, TheControlBar) {
    MainView& main = show();
    ControlBar& bar = *main.controlBar();
    auto* start = bar.findChild<QPushButton*>("startNext");
    EXPECT_FALSE(start->isEnabled()); // an empty playlist
    EXPECT_EQ(start->toolTip(), "Start de volgende player (Ctrl+Return)");
    // A playlist alone does not enable the button: the first deck has to finish loading, and then
    // a rendered tick has to notice it. Leaving out either step would leave the button disabled at
    // the check.
    station().setPlaylist({rig->item("Een", 20), rig->item("Twee", 20)});
    ASSERT_TRUE(rig->ready(station().playerA()));
    rig->render(0.1); // the tick finds the ready deck
    settle();
    ASSERT_TRUE(start->isEnabled());
    start->click();
    rig->render(0.3);
    EXPECT_EQ(station().playerA().state(), DeckPlayer::State::playing);

    bar.findChild<QPushButton*>("automaticMode")->click();
    EXPECT_TRUE(station().autoMode());
    EXPECT_TRUE(logHas("Naar automatisch"));
    // The mode is changed on the station and not through the bar, so the checked button shows that
    // the bar listens to the station instead of remembering its own clicks.
    station().setAutoMode(false); // from elsewhere: the switch follows
    EXPECT_TRUE(bar.findChild<QPushButton*>("liveMode")->isChecked());

    // No traffic button while traffic is off; a narrow bar shows symbols only.
    for (auto* button : bar.findChildren<TrafficToolButton*>()) EXPECT_FALSE(button->isVisibleTo(&bar));
    Settings::setFlag("traffic.enabled", true);
    settle();
    for (auto* button : bar.findChildren<TrafficToolButton*>()) EXPECT_FALSE(button->isHidden());
    // A bar without the main view around it can be resized freely. It gets an empty settings
    // callback, since no settings button is clicked on it.
    ControlBar alone(station(), {});
    alone.resize(1400, 60);
    alone.show();
    EXPECT_TRUE(alone.showsLabels());
    alone.resize(600, 60);
    EXPECT_FALSE(alone.showsLabels());
    auto* library = bar.symbolRow()->findChild<QToolButton*>("library");
    EXPECT_EQ(library->toolTip(), "Muziekbibliotheek (Ctrl+L)");
    EXPECT_EQ(library->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // The click travels through the callback given in show(), so a count of exactly 1 shows that
    // it arrives and arrives once.
    bar.symbolRow()->findChild<QToolButton*>("settings")->click();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MainViewTest, GridSizesAndPadPresses) {
    // A single row takes the whole height. Five rows in 200 would come to 40 each at most, so the
    // least button height of 48 applies instead. The expected paddings are five times the scale: 5
    // × 2.6 = 13 and 5 × 0.85 = 4.25.
    EXPECT_EQ(JingleGridView::buttonHeight(300, 1), 300);
    EXPECT_DOUBLE_EQ(JingleButton::scale(300), 2.6);
    EXPECT_EQ(JingleButton::titleLines(300), 3);
    EXPECT_DOUBLE_EQ(JingleButton::padding(300), 13);
    EXPECT_EQ(JingleGridView::buttonHeight(200, 5), 48);
    EXPECT_DOUBLE_EQ(JingleButton::scale(48), 0.85);
    EXPECT_DOUBLE_EQ(JingleButton::padding(48), 4.25);
    EXPECT_EQ(JingleButton::titleLines(150), 2);
    // Rows that do not all fit show whole: as many as the height holds, one at least.
    for (const auto& [given, rows, shown] : {std::tuple{300, 1, 300}, std::tuple{264, 5, 264}, std::tuple{200, 5, 156},
                                            std::tuple{101, 5, 48}, std::tuple{102, 5, 102}, std::tuple{30, 5, 48}})
        EXPECT_EQ(JingleGridView::shownRowsHeight(given, rows), shown) << given << " " << rows;
    // The first flag puts a minus before the time. Without it the length is shown, 10.0 as "0:10",
    // and with the second flag on there is no text at all.
    EXPECT_EQ(JingleButton::timeText(true, false, 4.2, 10), "-0:05");
    EXPECT_EQ(JingleButton::timeText(false, false, 0, 10.0), "0:10");
    EXPECT_EQ(JingleButton::timeText(false, true, 0, 10.0), "");

    JingleGridView grid(station(), false);
    station().jingles().setLayoutID("8x1");
    // The grid's height less the viewport's is what the parts around the pads take up. Adding it
    // to 300 aims at a viewport of 300. The check below compares with the viewport's real height,
    // so it does not depend on the exact outcome.
    grid.resize(700, 300 + grid.height() - grid.scroller()->viewport()->height());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    EXPECT_EQ(grid.button(0)->height(), grid.scroller()->viewport()->height());
    // The layout has 8 buttons, so index 8 is the first one past the end. The button still exists
    // and is merely not shown.
    EXPECT_FALSE(grid.button(8)->isVisible());
    station().jingles().setLayoutID("8x5");
    grid.resize(700, 200 + grid.height() - grid.scroller()->viewport()->height());
    settle();
    // Five rows of the least height need 264 and the viewport has about 200, so the buttons stop
    // shrinking at 48 and the scroll bar gets a range.
    EXPECT_EQ(grid.button(0)->height(), 48);
    EXPECT_TRUE(grid.scroller()->verticalScrollBar()->maximum() > 0);

    // A press fires on mouse-down, once however long it is held.
    JingleBank& bank = station().jingles();
    bank.assign(QUrl::fromLocalFile(rig->file("Jingle", 4)), 0);
    // Loading runs on after assign() returns. The deck must have its item and have finished
    // loading, or the press below could come too early to start it.
    ASSERT_TRUE(rig->settleUntil([&] { return bank.slot(0).deck().item() && !bank.slot(0).deck().isLoading(); }));
    // Press, move and release are sent separately, with audio rendered after each, so a pad that
    // acted again on a move or on the release would show up as a changed state.
    QTest::mousePress(grid.button(0), Qt::LeftButton);
    rig->render(0.2);
    EXPECT_EQ(bank.slot(0).deck().state(), DeckPlayer::State::playing);
    QTest::mouseMove(grid.button(0), QPoint(10, 10));
    rig->render(0.2);
    EXPECT_EQ(bank.slot(0).deck().state(), DeckPlayer::State::playing);
    QTest::mouseRelease(grid.button(0), Qt::LeftButton);
    rig->render(0.2);
    EXPECT_EQ(bank.slot(0).deck().state(), DeckPlayer::State::playing);

    // The layout menu: "✓ " on the current entry, which writes both settings.
    std::unique_ptr<QMenu> menu(grid.makeLayoutMenu(nullptr));
    // The entry's position and its full text are both fixed here, including the leading spaces
    // that take the place of the check mark on entries that are not current.
    ASSERT_EQ(menu->actions().size(), 12);
    EXPECT_EQ(menu->actions()[11]->text(), "✓ 40 knoppen (8 × 5)");
    QAction* twenty = menu->actions()[6];
    EXPECT_EQ(twenty->text(), "   20 knoppen (5 × 4)");
    twenty->trigger();
    // The two settings have to agree: "5x4" goes with 5 × 4 = 20 buttons.
    EXPECT_EQ(Settings::text("jingles.layout", ""), "5x4");
    EXPECT_EQ(Settings::integer("jingles.buttons", 0), 20);
    bank.setLayoutID("9x9"); // unknown: 40 buttons and no check mark
    EXPECT_EQ(grid.shownButtons(), 40);
    // The check mark is part of each entry's text and is set when the menu is built, so the menu
    // has to be made again after the layout changes.
    menu.reset(grid.makeLayoutMenu(nullptr));
    for (QAction* action : menu->actions()) EXPECT_FALSE(action->text().startsWith("✓"));

    // The pad menu and its empty states.
    std::unique_ptr<QMenu> padMenu(grid.button(5)->makeContextMenu(nullptr));
    QStringList texts;
    for (QAction* action : padMenu->actions()) texts << action->text();
    // The empty strings are the separators, and they count in the indexes below: 0 is "Stop" and
    // 12 is "Wissen". Both are disabled because pad 5 has nothing loaded.
    EXPECT_EQ(texts, (QStringList{"Stop", "Fade-out", "", "PFL (voorbeluisteren)", "Audio-editor…", "",
                                  "Bestand kiezen…", "Kies uit bibliotheek…", "Naam wijzigen…", "Kleur", "Modus", "",
                                  "Wissen"}));
    EXPECT_FALSE(padMenu->actions()[0]->isEnabled());
    EXPECT_FALSE(padMenu->actions()[12]->isEnabled());
    EXPECT_EQ(grid.button(5)->toolTip(), "Leeg – sleep een bestand hierheen");
}

// Empty, loaded and playing pads in the grey colour are told apart by their drawn faces.
TEST_F(MainViewTest, EmptyLoadedAndPlayingPadsDifferOnScreen) {
    JingleBank& bank = station().jingles();
    JingleGridView grid(station(), false);
    grid.resize(900, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Pad 0 stays loaded, pad 1 is played further on, and pad 2 is left empty.
    for (int pad : {0, 1}) {
        bank.assign(QUrl::fromLocalFile(rig->file(QStringLiteral("Jingle %1").arg(pad), 20)), pad);
        ASSERT_TRUE(rig->settleUntil([&] { return bank.slot(pad).deck().item() && !bank.slot(pad).deck().isLoading(); }));
    }
    // The pads must have the same colour index for the comparison to mean anything, as a pad with
    // a colour of its own would differ for that reason.
    ASSERT_EQ(bank.slot(0).colorIndex(), 0); // the grey
    QTest::mousePress(grid.button(1), Qt::LeftButton);
    QTest::mouseRelease(grid.button(1), Qt::LeftButton);
    rig->render(0.2);
    ASSERT_EQ(bank.slot(1).deck().state(), DeckPlayer::State::playing);
    settle();
    // Reads one pixel from a picture of the pad, 8 in from the right edge and halfway down. The
    // same spot on each pad keeps the three colours comparable.
    const auto face = [&](int pad) {
        const QImage image = grid.button(pad)->grab().toImage();
        return image.pixelColor(image.width() - 8, image.height() / 2);
    };
    const QColor loaded = face(0), playing = face(1), empty = face(2);
    // All three pairs are checked, because two of them do not settle the third: empty and playing
    // could look alike while both differ from loaded.
    EXPECT_GE(contrast(loaded, empty), 1.25);
    EXPECT_GE(contrast(playing, loaded), 1.25);
    EXPECT_GE(contrast(playing, empty), 1.5);
}

TEST_F(MainViewTest, ThePlayingPadsFillCopiesTheFaceBeneathIt) {
    JingleBank& bank = station().jingles();
    JingleGridView grid(station(), false);
    grid.resize(900, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    bank.assign(QUrl::fromLocalFile(rig->file(QStringLiteral("Jingle"), 20)), 0);
    ASSERT_TRUE(rig->settleUntil([&] { return bank.slot(0).deck().item() && !bank.slot(0).deck().isLoading(); }));
    JingleButton* pad = grid.button(0);
    QTest::mousePress(pad, Qt::LeftButton);
    QTest::mouseRelease(pad, Qt::LeftButton);
    rig->render(0.2);
    ASSERT_EQ(bank.slot(0).deck().state(), DeckPlayer::State::playing);
    settle();
    auto* fill = pad->findChild<LiveFillView*>();
    ASSERT_TRUE(fill && fill->isVisible());
    // The count is taken after settling, so the drawing caused by the change to playing is already
    // in it. It must be at least 1, otherwise an unchanged count below would say nothing about
    // reuse.
    const int faces = pad->faceCache().renders();
    ASSERT_GE(faces, 1);
    for (int frame = 0; frame < 20; ++frame) {
        // repaint() paints at once instead of merging requests as update() does, so the loop
        // really paints the fill 20 times. The face must be copied from the cache each time
        // without being drawn anew.
        fill->repaint();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(pad->faceCache().renders(), faces);
    // The opposite case: a new title changes the face, so the cache has to be renewed. Without
    // this check a cache that never refreshed would pass.
    bank.slot(0).setTitle(QStringLiteral("Een andere naam"));
    settle();
    pad->repaint();
    EXPECT_GT(pad->faceCache().renders(), faces);
}

TEST_F(MainViewTest, PadDropsAndPages) {
    JingleBank& bank = station().jingles();
    JingleGridView grid(station(), false);
    grid.show();
    const QString folder = TestEnvironment::home() + "/pads";
    QDir().mkpath(folder);
    const QString source = rig->file("x", 1);
    // "zz" is created before "aa", so picking "aa" shows that the folder's files are taken in
    // order of name and not of creation.
    for (const char* name : {"zz.wav", "aa.wav"}) QFile::copy(source, folder + "/" + name);
    grid.button(3)->dropFiles({QUrl::fromLocalFile(folder)});
    ASSERT_TRUE(rig->settleUntil([&] { return bank.slot(3).deck().item().has_value(); }));
    EXPECT_EQ(bank.slot(3).deck().item()->url.toLocalFile(), folder + "/aa.wav");

    auto* pages = grid.findChild<JinglePageBar*>();
    // The grid's own state on screen does not matter to isVisibleTo, which is why this test does
    // not wait for the window to be exposed.
    EXPECT_FALSE(pages->picker()->isVisibleTo(&grid)); // one page
    std::unique_ptr<QMenu> menu(pages->makeMenu(nullptr));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[3]->isEnabled()); // "Deze pagina verwijderen…"
    bank.addPage();
    bank.addPage();
    settle();
    EXPECT_TRUE(pages->picker()->isVisibleTo(&grid));
    // The index counts from zero and the label from one, so index 2 without a name reads "Pagina
    // 3". A page that has a name shows that name.
    EXPECT_EQ(JinglePageBar::pageLabel(bank.pageNames(), 2), bank.pageNames().value(2).isEmpty() ? "Pagina 3" : bank.pageNames()[2]);
    EXPECT_EQ(JinglePageBar::pageLabel({}, 2), "Pagina 3");
    while (bank.pages().size() < 8) bank.addPage();
    // At 8 pages the limits are the reverse of the one-page case: adding is off and removing is
    // on. The menu is built again because its entries are enabled or disabled when it is made.
    menu.reset(pages->makeMenu(nullptr));
    EXPECT_FALSE(menu->actions()[0]->isEnabled()); // "Pagina toevoegen"
    EXPECT_TRUE(menu->actions()[3]->isEnabled());
    EXPECT_EQ(JinglePageBar::removeQuestion("Naam"), "Pagina “Naam” verwijderen?");
    bank.renamePage(1, "Rock & Roll");
    settle();
    // Index 1 in the bank is the button named "page2". Qt reads a single & in a button's text as a
    // shortcut marker and hides it, so it has to be doubled to appear as typed.
    EXPECT_EQ(pages->findChild<QPushButton*>("page2")->text(), "Rock && Roll"); // no mnemonic
}

// At its least size, in either language and with a silence reported, the main view cuts
// nothing off: every part of the top bar lies inside it and "Start volgende" keeps its label.
TEST_F(MainViewTest, AtItsLeastSizeNothingIsCutOff) {
    for (const char* language : {"nl", "en"}) {
        // The language is set before show(), so the view is built with those texts and its least
        // width is measured on them.
        AppLanguage::shared().set(language);
        MainView& main = show();
        const QSize least = main.minimumSizeHint();
        auto* banner = main.findChild<QWidget*>("silenceBanner");
        ASSERT_NE(banner, nullptr);
        banner->show(); // as a silence shows it; the least size must not change for it
        settle();
        EXPECT_EQ(main.minimumSizeHint(), least) << language;
        // expandedTo takes the larger value in each direction, so the view gets 1100 × 700 unless
        // its own minimum asks for more.
        main.resize(least.expandedTo(QSize(1100, 700)));
        settle();
        auto* bar = main.findChild<QWidget*>("topBar");
        // Direct children only, because a widget's geometry is relative to its parent. A deeper
        // child's right edge could not be compared with the bar's width.
        for (QWidget* part : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!part->isVisible()) continue;
            EXPECT_LE(part->geometry().right(), bar->width()) << language << " " << part->metaObject()->className();
            // Lying inside the bar is not enough: a part squeezed below its own minimum would pass
            // the check above and still cut off its content.
            EXPECT_GE(part->width(), part->minimumSizeHint().width()) << language << " " << part->metaObject()->className();
        }
        auto* start = main.findChild<QPushButton*>("startNext");
        EXPECT_GE(start->width(), start->sizeHint().width()) << language;
    }
}
