// The player and cart panels on an offline station whose buses the test renders.
#include "Core/AppLanguage.h"
#include "Playout/StationTestRig.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/DepthPanel.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/ProgressBar.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/TimerBox.h"
#include "Views/Players/CartView.h"
#include "Views/Players/MainPlayerView.h"
#include "Views/Players/PFLButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Finds a descendant of the panel by its object name and type, searching nested widgets too. A
// miss is reported with EXPECT because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns a pointer. The name goes into the log, so a renamed widget is
// named there before the caller uses the null result.
template <typename T> T* child(QWidget& panel, const char* name) {
    T* found = panel.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Every test gets its own rig. The language is fixed to Dutch because the tests compare literal
// interface texts, and the station settings are cleared before the rig is built, so a new station
// does not start from what an earlier test left.
class PlayerViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        clearStationSettings();
        rig = std::make_unique<StationRig>();
    }
    // Panels are locals of the test bodies, so they are destroyed before this runs and do not
    // outlive the station they refer to.
    void TearDown() override { rig.reset(); }
    Station& station() { return *rig->station; }
    // The condition is never true, so the wait always runs to its limit of 20. That gives the
    // panel time to take over the new state before its texts are read.
    void settle() { rig->settleUntil([] { return false; }, 20); }
    std::unique_ptr<StationRig> rig;
};

} // namespace

// Uses player B with nothing loaded and checks each text and button against its resting value.
// Automatic mode is switched off first, since it takes over the text of the link button.
TEST_F(PlayerViewsTest, AnEmptyMainPlayer) {
    station().setAutoMode(false);
    MainPlayerView panel(station(), station().playerB(), BusID::playerB);
    panel.resize(760, 190);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    settle();
    EXPECT_EQ(child<OneLineLabel>(panel, "title")->text(), "— leeg —");
    EXPECT_EQ(child<OneLineLabel>(panel, "artist")->text(), " ");
    EXPECT_EQ(child<LiveTextView>(panel, "introText")->text(), "–:––");
    EXPECT_EQ(child<TimerBox>(panel, "introBox")->style(), TimerBox::Style::off);
    EXPECT_EQ(child<TimerBox>(panel, "remainingBox")->label(), "RESTEREND");
    EXPECT_EQ(child<LiveTextView>(panel, "remainingText")->text(), "-0:00");
    EXPECT_EQ(child<LiveTextView>(panel, "elapsedText")->text(), "0:00");
    // Without an item there is nothing to start, stop, fade, pre-listen or link, so all five are
    // off. The loop prints the name, as the failing line alone would not tell which button it was.
    for (const char* name : {"startButton", "stopButton", "fadeButton", "pflButton", "linkButton"})
        EXPECT_FALSE(child<QWidget>(panel, name)->isEnabled()) << name;
    EXPECT_EQ(child<BevelButton>(panel, "stopButton")->text(), "Overslaan");
    EXPECT_EQ(child<BevelButton>(panel, "linkButton")->text(), "Geen link");
    EXPECT_FALSE(child<QWidget>(panel, "badge")->isVisible());
    EXPECT_EQ(child<QLabel>(panel, "airLength")->text(), "");
    // The digit in the shortcut follows the bus: 2 for player B here, 1 for player A in the next
    // test.
    EXPECT_EQ(child<BevelButton>(panel, "fadeButton")->toolTip(), "Fade-out in 0:03.000 (Ctrl+Alt+2)");
    // In automatic mode the button shows the mode in place of the link state, also when the deck
    // is empty.
    station().setAutoMode(true);
    settle();
    EXPECT_EQ(child<BevelButton>(panel, "linkButton")->text(), "Auto");
}

// Follows one item through start, pause, resume, link, fade and stop using clicks only. The steps
// build on each other, so each one needs the deck state that the previous one left.
TEST_F(PlayerViewsTest, TheButtonsActOnTheDeck) {
    station().setAutoMode(false);
    DeckPlayer& a = station().playerA();
    PlaylistItem item = rig->item("Lied", 30);
    // The stored title has a line feed and markup. The label has to turn the first into a space
    // and leave the tags as visible characters.
    item.title = "Lied\nmet <b>regel</b>";
    item.genre = "Pop";
    item.year = "1999";
    station().setPlaylist({item});
    ASSERT_TRUE(rig->ready(a));
    MainPlayerView panel(station(), a, BusID::playerA);
    panel.resize(760, 190);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    rig->render(0.1); // a tick names the next player
    settle();
    EXPECT_EQ(child<OneLineLabel>(panel, "title")->text(), "Lied met <b>regel</b>"); // plain, one line
    EXPECT_EQ(child<QLabel>(panel, "genre")->text(), "Pop");
    EXPECT_EQ(child<QLabel>(panel, "airLength")->text(), "0:30");
    EXPECT_EQ(child<QWidget>(panel, "badge")->isVisible(), true); // NEXT
    EXPECT_EQ(child<BevelButton>(panel, "fadeButton")->toolTip(), "Fade-out in 0:03.000 (Ctrl+Alt+1)");

    auto* start = child<BevelButton>(panel, "startButton");
    QTest::mouseClick(start, Qt::LeftButton);
    // With 1.2 seconds rendered, the position is well clear of a whole second, so the elapsed time
    // reads 0:01 even if the start comes slightly late.
    rig->render(1.2);
    settle();
    ASSERT_EQ(a.state(), DeckPlayer::State::playing);
    EXPECT_EQ(start->text(), "Pauze");
    EXPECT_EQ(start->bevelStyle().tint, Theme::warn());
    EXPECT_TRUE(child<QWidget>(panel, "fadeButton")->isEnabled());
    EXPECT_EQ(child<LiveTextView>(panel, "elapsedText")->text(), "0:01");

    QTest::mouseClick(start, Qt::LeftButton); // pause
    settle();
    EXPECT_EQ(a.state(), DeckPlayer::State::paused);
    EXPECT_EQ(start->text(), "Start");
    // The text of the stop button depends on the deck: a paused deck can be stopped, while an
    // inactive one offers to skip, as checked at the end of this test.
    EXPECT_EQ(child<BevelButton>(panel, "stopButton")->text(), "Stop");
    QTest::mouseClick(start, Qt::LeftButton); // resumes through the station
    rig->render(0.2);
    settle();
    EXPECT_EQ(a.state(), DeckPlayer::State::playing);

    // This works because automatic mode is off. The link is kept by the station under the item's
    // id and not in the panel, so both sides are checked.
    QTest::mouseClick(child<BevelButton>(panel, "linkButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(station().isLinked(item.id));
    EXPECT_EQ(child<BevelButton>(panel, "linkButton")->text(), "Link");

    // Nothing is rendered after this click, so the fade is still under way when the stop button is
    // pressed below. The fade button is off meanwhile, which keeps a second fade from being
    // started on top of it.
    QTest::mouseClick(child<BevelButton>(panel, "fadeButton"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(a.isFading());
    EXPECT_FALSE(child<QWidget>(panel, "fadeButton")->isEnabled());
    QTest::mouseClick(child<BevelButton>(panel, "stopButton"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(child<BevelButton>(panel, "stopButton")->text(), "Overslaan");
}

// One button switches pre-listening on and off. The station keeps a single source pointer, so the
// test compares it with the address of the deck and then with null.
TEST_F(PlayerViewsTest, PFLOfTheDeckFromItsButton) {
    DeckPlayer& a = station().playerA();
    station().setPlaylist({rig->item("Lied", 30)});
    ASSERT_TRUE(rig->ready(a));
    MainPlayerView panel(station(), a, BusID::playerA);
    panel.show();
    settle();
    auto* pfl = child<PFLButton>(panel, "pflButton");
    EXPECT_EQ(pfl->toolTip(), "PFL: voorbeluisteren (uitgang instelbaar bij Instellingen → Audio)");
    QTest::mouseClick(pfl, Qt::LeftButton);
    // Some audio is rendered before the source is checked; switching off below needs only the
    // settling.
    rig->render(0.3);
    settle();
    ASSERT_EQ(station().pflSource(), &a);
    EXPECT_TRUE(pfl->active());
    EXPECT_EQ(pfl->toolTip(), "PFL uit");
    EXPECT_EQ(pfl->bevelStyle().tint, Theme::warn());
    QTest::mouseClick(pfl, Qt::LeftButton);
    settle();
    EXPECT_EQ(station().pflSource(), nullptr);
    EXPECT_FALSE(pfl->active());
}

TEST_F(PlayerViewsTest, AnEmptyCart) {
    DeckPlayer& cart = station().cart(1);
    CartView panel(station(), cart, BusID::cart1);
    panel.show();
    settle();
    EXPECT_EQ(child<OneLineLabel>(panel, "title")->text(), "Sleep een bestand hierheen");
    // The hint stands in the title label itself, so its palette role is what sets it apart from a
    // real title.
    EXPECT_EQ(child<QWidget>(panel, "title")->foregroundRole(), QPalette::PlaceholderText);
    EXPECT_EQ(child<LiveTextView>(panel, "remainingText")->text(), "-0:00");
    EXPECT_FALSE(child<QWidget>(panel, "playButton")->isEnabled());
    EXPECT_FALSE(child<QWidget>(panel, "pflButton")->isEnabled());
    EXPECT_TRUE(child<QWidget>(panel, "loadButton")->isEnabled());
    EXPECT_EQ(child<QWidget>(panel, "loadButton")->toolTip(), "Bestand laden");
    // The menu is made without a parent, so no widget deletes it and the test has to own it.
    std::unique_ptr<QMenu> menu(panel.makeContextMenu(nullptr));
    QStringList texts;
    QList<bool> enabled;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        enabled << action->isEnabled();
    }
    EXPECT_EQ(texts, (QStringList{"Audio-editor…", "Bestand kiezen…", "Kies uit bibliotheek…", "PFL", "Fade-out", "",
                                  "Leegmaken"}));
    // Pairs with the texts above by index. With no item the two ways to load one stay enabled,
    // while the editor, pre-listening, the fade and clearing are off.
    EXPECT_EQ(enabled, (QList<bool>{false, true, true, false, false, true, false}));
}

TEST_F(PlayerViewsTest, CartDropsPlayAndLoop) {
    DeckPlayer& cart = station().cart(2);
    CartView panel(station(), cart, BusID::cart2);
    panel.show();
    settle();

    // A folder: its first audio file by path; other files and an empty folder change nothing.
    const QString folder = TestEnvironment::home() + "/drop";
    QDir().mkpath(folder + "/empty");
    const QString source = rig->file("x", 1);
    // b.wav is written before a.wav, so picking a.wav below shows that the path decides and not
    // the order of creation.
    for (const char* name : {"b.wav", "a.wav"}) QFile::copy(source, folder + "/" + name);
    QFile notes(folder + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("tekst");
    notes.close();
    panel.dropFiles({QUrl::fromLocalFile(folder + "/notes.txt"), QUrl::fromLocalFile(folder + "/empty")});
    // Nothing should happen here, so there is no condition to wait for. The longer fixed wait
    // gives a wrongly started load the time to show itself.
    rig->settleUntil([] { return false; }, 200);
    EXPECT_EQ(cart.item(), std::nullopt);
    panel.dropFiles({QUrl::fromLocalFile(folder)});
    // Both parts are needed: an item that is present may still be loading, and the play button is
    // checked right after this.
    ASSERT_TRUE(rig->settleUntil([&] { return cart.item().has_value() && !cart.isLoading(); }));
    EXPECT_EQ(cart.item()->url.toLocalFile(), folder + "/a.wav");
    settle();
    EXPECT_EQ(child<OneLineLabel>(panel, "title")->text(), "a"); // a file without tags: its name
    EXPECT_TRUE(child<QWidget>(panel, "playButton")->isEnabled());

    // Play, then a drop on the playing cart is ignored.
    QTest::mouseClick(child<BevelButton>(panel, "playButton"), Qt::LeftButton);
    rig->render(0.3);
    settle();
    ASSERT_EQ(cart.state(), DeckPlayer::State::playing);
    EXPECT_FALSE(child<QWidget>(panel, "loadButton")->isEnabled());
    // The file is a valid one, so only the playing state can be the reason that the cart keeps
    // a.wav.
    panel.dropFiles({QUrl::fromLocalFile(rig->file("other", 1))});
    rig->settleUntil([] { return false; }, 200);
    EXPECT_EQ(cart.item()->url.toLocalFile(), folder + "/a.wav");

    // A paused cart starts again from its cue-in point.
    cart.pause();
    settle();
    EXPECT_FALSE(child<QWidget>(panel, "badge")->isVisible());
    QTest::mouseClick(child<BevelButton>(panel, "playButton"), Qt::LeftButton);
    settle();
    EXPECT_EQ(cart.state(), DeckPlayer::State::playing);
    // The cart had played 0.3 seconds before the pause. Resuming would leave the position near
    // 0.3, so a value below 0.1 shows that it went back to its start.
    EXPECT_LT(cart.position(), 0.1);

    // The loop switch sets the flag and the state is saved a second later.
    child<QCheckBox>(panel, "loopSwitch")->click();
    EXPECT_TRUE(cart.loop());
    // Rendering 1.2 seconds passes the one-second delay of the save. The flush then has to come
    // before the file is opened, so that a pending write is included.
    rig->render(1.2);
    Station::flushSave();
    QFile state(Station::stateURL().toLocalFile());
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray saved = state.readAll();
    // The saved file is searched as raw bytes, so the spaces around the colon are part of what is
    // expected.
    EXPECT_TRUE(saved.contains("\"loop\" : true")) << saved.toStdString();
}

// Every secondary text reads on the panel's colour in each state, measured against what is
// drawn behind it.
TEST_F(PlayerViewsTest, SecondaryTextsReadOnEveryStateColour) {
    station().setAutoMode(false);
    DeckPlayer& a = station().playerA();
    PlaylistItem item = rig->item("Lied", 30);
    item.artist = "Artiest";
    item.genre = "Pop";
    item.year = "1999";
    station().setPlaylist({item});
    ASSERT_TRUE(rig->ready(a));
    MainPlayerView panel(station(), a, BusID::playerA);
    panel.resize(760, 190);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    DepthPanel* face = nullptr;
    for (DepthPanel* candidate : panel.findChildren<DepthPanel*>())
        if (candidate->geometry() == panel.rect()) face = candidate;
    ASSERT_NE(face, nullptr);
    // Takes one picture of the face per state, after settling, and measures all texts against it.
    // The state's name is printed with a failure because the same lines run three times.
    const auto check = [&](const char* state) {
        settle();
        const QImage drawn = face->grab().toImage();
        // The lightest face behind a text is at its top: the face darkens downwards.
        const auto behind = [&](const QWidget* text) {
            // Maps the middle of the text's top edge to the panel, whose origin is also that of
            // the face. The picture is in device pixels: at a ratio of 2, point (100, 10) is read
            // at pixel (200, 20).
            return drawn.pixelColor(text->mapTo(&panel, QPoint(text->width() / 2, 0)) * drawn.devicePixelRatio());
        };
        for (const char* name : {"artist", "year", "airLength", "genre"}) {
            auto* text = child<QLabel>(panel, name);
            QColor ground = behind(text);
            if (QLatin1String(name) == QLatin1String("genre")) ground = shade(ground, 0.10); // its capsule
            EXPECT_GE(contrast(text->palette().color(QPalette::PlaceholderText), ground), 4.5) << state << " " << name;
        }
        auto* elapsed = child<LiveTextView>(panel, "elapsedText");
        // The elapsed time is drawn in another palette role than the labels above, so it is
        // checked apart from them against the same limit.
        EXPECT_GE(contrast(elapsed->palette().color(QPalette::WindowText), behind(elapsed)), 4.5) << state << " elapsed";
    };
    rig->render(0.1); // next
    check("next");
    QTest::mouseClick(child<BevelButton>(panel, "startButton"), Qt::LeftButton);
    rig->render(0.5);
    ASSERT_EQ(a.state(), DeckPlayer::State::playing);
    check("on air");
    QTest::mouseClick(child<BevelButton>(panel, "startButton"), Qt::LeftButton);
    // The state is checked before any settling or rendering, so the click itself has to pause the
    // deck.
    ASSERT_EQ(a.state(), DeckPlayer::State::paused);
    check("paused");
}
