/*
 * Drives the ON AIR switch through its hooks and compares what it did with the stored "onAir" flag
 * and the control lines in the log. A World plays the part of the decks, now playing, the silence
 * alarm and the confirmation question; it takes effect once install() has run. The switch, the
 * settings and the log are shared objects, so tests that start from a stored state write it before
 * they touch OnAir::shared(). The last test leaves the hooks aside and answers the real message
 * box from a timer.
 */
#include "Core/OnAir.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// World::started keeps titles only, so decks in one case need different titles to be told apart.
PlaylistItem item(const QString& title) {
    return PlaylistItem(QUrl::fromLocalFile("/muziek/" + title + ".mp3"), title, "Artiest", 180);
}

// What the switch did to the outside world, through its hooks.
struct World {
    // Both decks start idle. The fields are, in order: playing, in PFL, and an optional item.
    std::vector<OnAir::MainDeck> decks{{}, {}};
    QStringList started;
    int stoppedAll = 0;
    // Starts as true so that a call to clearSilenceAlarm shows as a change to false.
    bool alarm = true;
    int asked = 0;
    bool answer = true;

    // The switch outlives every test: it must not call into a world that is gone.
    ~World() { OnAir::shared().setHooks({}); }

    // The hooks capture this and read the members at each call: a test may change decks or answer
    // after installing, but the World must stay where it is.
    void install() {
        OnAir::Hooks hooks;
        hooks.mainDecks = [this] { return decks; };
        hooks.nowPlayingStarted = [this](const PlaylistItem& i) { started << i.title; };
        hooks.nowPlayingStoppedAll = [this] { ++stoppedAll; };
        hooks.clearSilenceAlarm = [this] { alarm = false; };
        hooks.confirmOffAir = [this] {
            ++asked;
            return answer;
        };
        OnAir::shared().setHooks(hooks);
    }
};

// Filters on the control kind, so other log lines cannot disturb the exact comparisons.
QStringList controlLines() {
    QStringList texts;
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.kind == AppLog::Kind::control) texts << line.text;
    return texts;
}

} // namespace

TEST(OnAir, FirstStartIsOnAirAndNothingIsLoggedOrAnnounced) {
    ASSERT_FALSE(Settings::contains("onAir"));
    World world;
    world.decks[0] = {true, false, item("Al op")};
    EXPECT_TRUE(OnAir::shared().isOn());
    world.install();
    OnAir::shared().setIsOn(true); // the same value: nothing at all
    EXPECT_TRUE(controlLines().isEmpty());
    EXPECT_TRUE(world.started.isEmpty());
    EXPECT_FALSE(Settings::contains("onAir"));
}

TEST(OnAir, StoredStateIsReadAtCreationAndAWrongTypeCountsAsOn) {
    Settings::setText("onAir", "ja"); // not a flag
    EXPECT_TRUE(OnAir::shared().isOn());
}

TEST(OnAir, StoredOffAirSurvivesARestart) {
    // Written before the first use of OnAir::shared() here, because the stored state is read when
    // the switch is created.
    Settings::setFlag("onAir", false);
    EXPECT_FALSE(OnAir::shared().isOn());
    EXPECT_TRUE(controlLines().isEmpty());
}

TEST(OnAir, GoingOffAirStoresLogsStopsNowPlayingAndClearsTheAlarm) {
    World world;
    world.install();
    int notified = 0;
    QObject listener; // ends the connection with this test
    QObject::connect(&OnAir::shared(), &OnAir::isOnChanged, &listener, [&](bool on) {
        EXPECT_FALSE(on);
        ++notified;
    });
    // The hooks, the log and the signal are checked right after this call without running an event
    // loop, so all effects must have happened by the time it returns.
    OnAir::shared().setIsOn(false);
    EXPECT_FALSE(OnAir::shared().isOn());
    EXPECT_EQ(Settings::flag("onAir"), std::optional<bool>(false));
    EXPECT_EQ(controlLines(), QStringList{"OFF AIR"});
    EXPECT_EQ(world.stoppedAll, 1);
    EXPECT_FALSE(world.alarm);
    EXPECT_TRUE(world.started.isEmpty());
    EXPECT_EQ(notified, 1);

    // Repeating the current value is no change: the log keeps one line and now playing is not
    // stopped a second time.
    OnAir::shared().setIsOn(false);
    EXPECT_EQ(controlLines().size(), 1);
    EXPECT_EQ(world.stoppedAll, 1);
}

TEST(OnAir, GoingOnAirAnnouncesTheFirstMainDeckPlayingOutsidePFL) {
    Settings::setFlag("onAir", false);
    World world;
    world.install();
    struct Case {
        const char* name;
        OnAir::MainDeck a, b;
        QStringList announced;
    };
    // The first deck that plays outside PFL decides alone. In the last case that is A, which has
    // no item, so nothing is announced; the search does not go on to B.
    const std::vector<Case> cases = {
        {"A in PFL, B plays", {true, true, item("A")}, {true, false, item("B")}, {"B"}},
        {"both play", {true, false, item("A")}, {true, false, item("B")}, {"A"}},
        {"A ready, B plays", {false, false, item("A")}, {true, false, item("B")}, {"B"}},
        {"nothing plays", {false, false, item("A")}, {false, false, std::nullopt}, {}},
        {"A plays without an item", {true, false, std::nullopt}, {true, false, item("B")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to OFF AIR first, otherwise setIsOn(true) would be no change from the second case
        // on and would announce nothing.
        OnAir::shared().setIsOn(false);
        world.started.clear();
        world.decks = {c.a, c.b};
        OnAir::shared().setIsOn(true);
        EXPECT_EQ(world.started, c.announced);
        EXPECT_EQ(Settings::flag("onAir"), std::optional<bool>(true));
        EXPECT_EQ(controlLines().constLast(), "ON AIR");
    }
}

TEST(OnAir, ToggleAsksOnlyWhenGoingOffAirDuringPlayout) {
    World world;
    world.install();

    // Nothing plays outside PFL: no question.
    world.decks[0] = {true, true, item("PFL")};
    OnAir::shared().toggleFromUI();
    EXPECT_EQ(world.asked, 0);
    EXPECT_FALSE(OnAir::shared().isOn());
    OnAir::shared().toggleFromUI(); // going ON AIR never asks
    EXPECT_EQ(world.asked, 0);
    EXPECT_TRUE(OnAir::shared().isOn());

    // Player A plays: asked; cancelling leaves everything as it was.
    world.decks[0] = {true, false, item("A")};
    // The toggles above already logged lines and stopped now playing, so a cancelled toggle is
    // measured against these counts and not against zero.
    const int lines = int(controlLines().size());
    const int stops = world.stoppedAll;
    world.answer = false;
    OnAir::shared().toggleFromUI();
    EXPECT_EQ(world.asked, 1);
    EXPECT_TRUE(OnAir::shared().isOn());
    EXPECT_EQ(controlLines().size(), lines);
    EXPECT_EQ(world.stoppedAll, stops);

    world.answer = true;
    OnAir::shared().toggleFromUI();
    EXPECT_EQ(world.asked, 2);
    EXPECT_FALSE(OnAir::shared().isOn());
    EXPECT_EQ(controlLines().constLast(), "OFF AIR");
}

TEST(OnAir, TheAlertOffersOffAirAsDefaultAndAnnuleren) {
    // The real modal alert, answered once with each button.
    const auto answerWith = [](const QString& button, QStringList* seen) {
        // Queued before askOffAir() blocks, the timer fires inside the event loop of the modal
        // box, where the box can be found and clicked. The list behind seen must live until then.
        QTimer::singleShot(0, [button, seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *seen << box->text() << box->informativeText();
            for (QAbstractButton* b : box->buttons()) *seen << b->text();
            EXPECT_EQ(box->defaultButton()->text(), "OFF AIR");
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) return b->click();
        });
    };
    QStringList seen;
    answerWith("Annuleren", &seen);
    EXPECT_FALSE(OnAir::askOffAir());
    // The order is that of the timer's collecting: text, informative text, then the buttons.
    EXPECT_EQ(seen,
              (QStringList{"Naar OFF AIR?",
                           "Er speelt iets. In OFF AIR telt niets als uitgezonden: geen speellijst, geen "
                           "now playing en geen stiltealarm.",
                           "OFF AIR", "Annuleren"}));
    seen.clear();
    answerWith("OFF AIR", &seen);
    EXPECT_TRUE(OnAir::askOffAir());

    // In English the texts follow; "OFF AIR" is the same in every language.
    AppLanguage::shared().set("en");
    seen.clear();
    answerWith("Cancel", &seen);
    EXPECT_FALSE(OnAir::askOffAir());
    EXPECT_EQ(seen.value(0), "Go OFF AIR?");
    EXPECT_TRUE(seen.contains("OFF AIR"));
    AppLanguage::shared().set("nl");
}
