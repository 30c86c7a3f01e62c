/*
 * Drives the application delegate through start-up, the quit request and termination, and checks
 * the values it hands to the views. Much of the state is process-wide (settings, language, log,
 * shared services), so the tests set what they depend on first, and some put it back at the end.
 * The quit tests use a rendered station with a real main window, and either answer the real alert
 * from a timer or replace the question through askToQuit. Results are read where they land: the
 * log, the state file, the settings and the database.
 */
#include "App/AppDelegate.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Library/TrackDatabase.h"
#include "Playout/Station/SavedState.h"
#include "Playout/StationTestRig.h"
#include "Surfaces/RemoteControl.h"
#include "Traffic/TrafficInfo.h"
#include "Views/Windows/AuxWindows.h"
#include "PluginTestRig.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/PluginManager.h"
#include "Scheduling/EventScheduler.h"
#include "Views/Library/LibraryView.h"
#include "Views/Windows/AuxPanel.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/MenuCommands.h"
#include "Views/Traffic/TrafficView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

// Five keys for four rows, because both Stereo Tool keys lead to the same row. They are reset as a
// group before a case; a key left on by the case before would add a row to the result.
const QStringList conditionalKeys{"stereotool.enabled", "stereotool.output.enabled", "enc.enabled",
                                  "streammon.enabled", "logger.enabled"};

// A file that cannot be opened and an empty one give the same result, so callers have to judge by
// what they decode from the bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares the whole text, and the bool of the comparison adds 1 or 0. The shared log outlives a
// test, so a count says something only next to one taken earlier.
int countLines(const QString& text) {
    int count = 0;
    for (const auto& line : AppLog::shared().lines()) count += line.text == text;
    return count;
}

// Every row of the start-up table in its order; the conditional ones appear only when on.
QStringList rowsWith(const QStringList& on = {}) {
    // The place in this list decides the expected order, not the order of the names in `on`. With
    // nothing on, 16 of the 20 names remain; rowsWith({"StereoTool"}) gives 17, with StereoTool
    // right after RemoteControl. A row added to the start-up table has to be added here at the
    // same place.
    const QStringList order{"SurfaceManager", "BacktimeStore",  "NowPlaying",     "OnAirScreenLink", "MIDIControl",
                            "RemoteControl",  "StereoTool",     "StreamEncoder",  "StreamMonitor",   "ProgramLogger",
                            "EventScheduler", "FetchScheduler", "DHDControl",     "SilenceMonitor",  "TrafficSpeech",
                            "TrafficInfo",
                            "PluginManager",  "WeekPlanStore",  "Library",        "StartLine"};
    // A row left out of this list counts as unconditional and is then expected in every run.
    const QStringList conditional{"StereoTool", "StreamEncoder", "StreamMonitor", "ProgramLogger"};
    QStringList rows;
    for (const QString& row : order)
        if (!conditional.contains(row) || on.contains(row)) rows << row;
    return rows;
}

// run() goes through the table each time it is called, unlike startServices(), so one process can
// try several settings in turn. The returned names are compared as a whole list: a missing, extra
// or misplaced row fails.
TEST(AppDelegateStart, TableOrderWithConditionalServicesSkipped) {
    AppLanguage::shared().set("nl");
    for (const QString& key : conditionalKeys) Settings::setFlag(key, false);
    const QStringList always = rowsWith();
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), always);
    const QString startLine = "Vorn Playout " + Product::version() + " gestart";
    // back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(AppLog::shared().lines().isEmpty());
    // StartLine is the last row of the table, so its text has to be the newest line in the log.
    EXPECT_EQ(AppLog::shared().lines().back().text, startLine);
    EXPECT_EQ(AppLog::shared().lines().back().kind, AppLog::Kind::info);

    // Either Stereo Tool key starts it, in its place after the remote control.
    for (const char* key : {"stereotool.enabled", "stereotool.output.enabled"}) {
        // Without this reset the second pass would still have the first key on, and would succeed
        // even if the second key did nothing.
        for (const QString& each : conditionalKeys) Settings::setFlag(each, false);
        Settings::setFlag(key, true);
        EXPECT_EQ(AppDelegate::run(AppDelegate::services()), rowsWith({"StereoTool"})) << key;
        EXPECT_EQ(AppLog::shared().lines().back().text, startLine) << key;
    }
    // The stream encoder right after Stereo Tool, only while "enc.enabled" holds.
    for (const QString& each : conditionalKeys) Settings::setFlag(each, false);
    Settings::setFlag("enc.enabled", true);
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), rowsWith({"StreamEncoder"}));
    // "enc.enabled" is still on from the step before, so both rows are expected now, Stereo Tool
    // first.
    Settings::setFlag("stereotool.enabled", true);
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), rowsWith({"StereoTool", "StreamEncoder"}));
    // The programme logger after the stream's rows, only while "logger.enabled" holds.
    for (const QString& each : conditionalKeys) Settings::setFlag(each, false);
    Settings::setFlag("logger.enabled", true);
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), rowsWith({"ProgramLogger"}));
    // A value that is no flag is no "true".
    for (const QString& each : conditionalKeys) Settings::setText(each, "ja");
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), rowsWith());
}

// The repeated call on the same delegate and the call on a second one both add no start line, so
// the mark belongs to the process and not to the object.
TEST(AppDelegateStart, ServicesStartOncePerProcess) {
    AppLanguage::shared().set("nl");
    const QString startLine = "Vorn Playout " + Product::version() + " gestart";
    AppDelegate delegate;
    // Needs a process in which startServices() has not run yet; a test that calls it may not come
    // before this one in the same process.
    EXPECT_FALSE(AppDelegate::servicesStarted());
    // Direct run() calls may already have logged the same line, so the test checks that the count
    // grows by one and not that it is one.
    const int before = countLines(startLine);
    delegate.startServices();
    EXPECT_TRUE(AppDelegate::servicesStarted());
    delegate.startServices();
    AppDelegate().startServices();
    EXPECT_EQ(countLines(startLine), before + 1);
}

// What the start-up fills in for the traffic window and the remote's traffic keys.
TEST(AppDelegateStart, TheTrafficWindowStampsReachTheRemoteStatus) {
    AppLanguage::shared().set("nl");
    AppDelegate::wireTraffic();
    // Zero means that the window has not been opened yet, so this check has to come before
    // openTraffic().
    EXPECT_EQ(RemoteControl::shared().trafficKeys().value("trafficOpened"), 0);

    // The clock stands still until the test moves it, which allows exact comparison of the stamps.
    // The 250 milliseconds would be lost, and the comparison would fail, if a stamp were cut to
    // whole seconds on its way to the remote.
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0, 250)));
    const QDateTime opened = Clock::now();
    AuxWindows::shared().openTraffic();
    ASSERT_TRUE(TrafficInfo::shared().openedAt());
    EXPECT_EQ(*TrafficInfo::shared().openedAt(), opened);
    const QJsonObject keys = RemoteControl::shared().trafficKeys();
    EXPECT_EQ(keys.value("trafficOpened").toInteger(), opened.toMSecsSinceEpoch());
    // Opening alone leaves the closing stamp at zero.
    EXPECT_EQ(keys.value("trafficClosed"), 0);
    EXPECT_EQ(keys.value("trafficView").toObject().value("kind"), "jam");

    QWidget* window = AuxWindows::shared().window("traffic");
    ASSERT_TRUE(window) << "the panel is the window's content";
    EXPECT_TRUE(window->findChild<TrafficView*>());
    // Moving the clock between opening and closing keeps the two stamps apart, so a close that
    // overwrote the opening stamp would show in the last check.
    clock.advance(90);
    window->close();
    // Runs what the close has queued before the stamps are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(RemoteControl::shared().trafficKeys().value("trafficClosed").toInteger(),
              Clock::now().toMSecsSinceEpoch());
    EXPECT_EQ(RemoteControl::shared().trafficKeys().value("trafficOpened").toInteger(),
              opened.toMSecsSinceEpoch());
}

// Checks the conversion by itself first, then the wiring: the summary is read through
// ServiceHooks, and a change in the traffic service has to come out as the signal of ServiceHooks.
TEST(AppDelegateStart, TheControlBarReadsTheTrafficSummary) {
    using Level = TrafficInfo::Level;
    using Shown = ServiceHooks::TrafficLevel;
    // The names on both sides agree except for moderate, which the views know as jams.
    const struct {
        Level level;
        Shown shown;
    } levels[] = {{Level::noData, Shown::noData}, {Level::clear, Shown::clear}, {Level::moderate, Shown::jams},
                  {Level::heavy, Shown::heavy}};
    for (const auto& each : levels) {
        // The count and the distance are the same for all four levels, since they have to pass
        // through unchanged whatever the level is.
        const ServiceHooks::TrafficSummary shown = AppDelegate::topBarTraffic({each.level, 3, 27.5});
        EXPECT_EQ(shown.level, each.shown);
        EXPECT_EQ(shown.files, 3);
        EXPECT_EQ(shown.km, 27.5);
    }
    AppDelegate::wireTraffic();
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    EXPECT_EQ(ServiceHooks::shared().trafficSummary("", 0, 0).level, Shown::noData);
    // The spy has to exist before the call, or a signal emitted during it would be missed. The
    // check asks for at least one signal, so the service may report the change more than once.
    QSignalSpy changed(&ServiceHooks::shared(), &ServiceHooks::trafficChanged);
    TrafficInfo::shared().enabledChanged(); // switched off: the list and its time are cleared
    EXPECT_GE(changed.count(), 1);
}

// The side panel's traffic tab reads every item of the service, each kind as it is.
TEST(AppDelegateStart, TheSidePanelReadsTheTrafficItems) {
    using Kind = TrafficInfo::Item::Kind;
    using Shown = ServiceHooks::TrafficItem::Kind;
    // The text fields hold different values, so two swapped ones, such as from and to, would fail
    // the checks below.
    for (const auto& [kind, shown] : {std::pair{Kind::jam, Shown::jam}, std::pair{Kind::accident, Shown::accident},
                                      std::pair{Kind::closure, Shown::closure}}) {
        TrafficInfo::Item item;
        item.id = "ndw-7";
        item.kind = kind;
        item.road = "A12";
        item.from = "Utrecht";
        item.to = "Arnhem";
        item.between = "tussen Ede en Arnhem";
        item.km = 4.2;
        item.delay = 12;
        const ServiceHooks::TrafficItem read = AppDelegate::topBarTrafficItem(item);
        EXPECT_EQ(read.kind, shown);
        EXPECT_EQ(read.id, "ndw-7");
        EXPECT_EQ(read.road, "A12");
        EXPECT_EQ(read.from, "Utrecht");
        EXPECT_EQ(read.to, "Arnhem");
        EXPECT_EQ(read.between, "tussen Ede en Arnhem");
        EXPECT_EQ(read.km, 4.2);
        EXPECT_EQ(read.delay, 12);
    }
    AppDelegate::wireTraffic();
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    TrafficInfo::shared().enabledChanged();
    EXPECT_TRUE(ServiceHooks::shared().trafficItems().empty());
    // Compared with the service's own error, whatever that is at this moment, because the hook has
    // to pass it on as it stands.
    EXPECT_EQ(ServiceHooks::shared().trafficError(), TrafficInfo::shared().error());
}

TEST(AppDelegateStart, StartLineInBothLanguages) {
    AppLanguage::shared().set("nl");
    EXPECT_EQ(AppDelegate::startLine("2.4"), "Vorn Playout 2.4 gestart");
    EXPECT_EQ(AppDelegate::startLine(""), "Vorn Playout ? gestart");
    AppLanguage::shared().set("en");
    EXPECT_EQ(AppDelegate::startLine("2.4"), "Vorn Playout 2.4 started");
    // The language is shared by the whole process, so it goes back to the one the other tests
    // compare their texts in.
    AppLanguage::shared().set("nl");
}

// The quit request against a real station whose buses the test renders.
class AppDelegateQuit : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        // Comes before the rig is built, so the new station does not start from settings an
        // earlier test left behind.
        test::clearStationSettings();
        rig = std::make_unique<StationRig>();
        // The delegate gets a function and not a station, so the rig is looked up when the
        // delegate asks for it. The function captures the fixture and may not be called after the
        // rig is gone.
        delegate = std::make_unique<AppDelegate>([this]() -> Station& { return *rig->station; });
        window = std::make_unique<MainWindow>(*rig->station);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The reverse of the order in SetUp. The window holds a reference to the station and the
        // delegate's function reads the rig, so the rig goes last.
        window.reset();
        delegate.reset();
        rig.reset();
    }
    // Puts the station in the state in which a quit has to ask. A failed ASSERT leaves just this
    // helper, not the calling test, which then runs on with a station that may be silent.
    void playCart() {
        DeckPlayer& cart = rig->station->cart(1);
        // load() returns something that tests true on failure, hence the ASSERT_FALSE.
        ASSERT_FALSE(cart.load(rig->item("cart", 30)));
        ASSERT_TRUE(rig->ready(cart));
        rig->station->start(cart, false, 0);
        rig->render(0.2);
        ASSERT_TRUE(rig->station->isAnythingPlaying());
    }
    // Runs `answer` on the alert once it shows, after reading what it says.
    void whenAlertShows(std::function<void(QMessageBox&)> answer) {
        // Starts from empty values, otherwise the buttons of a second alert would be appended to
        // those of the first.
        seen = {};
        // The quit request does not return while the alert is open, so the answer has to come from
        // a timer that fires in the alert's own event loop.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, answer, poll] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                // A message box that is not on screen, because it is not shown yet or has already
                // been answered, is passed over.
                if (!box || !box->isVisible()) continue;
                seen.text = box->text();
                seen.informative = box->informativeText();
                seen.critical = box->icon() == QMessageBox::Critical;
                seen.modality = box->windowModality();
                seen.parent = box->parentWidget();
                for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
                if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
                answer(*box);
                return;
            }
            // No alert yet: look again in 10 ms. The polling has no limit of its own and ends when
            // a visible box is found.
            QTimer::singleShot(10, *poll);
        };
        // The first look happens once an event loop runs, so this helper returns at once and has
        // to be called before the quit request that opens the alert.
        QTimer::singleShot(0, *poll);
    }

    // A copy of what the alert showed, because the box may be gone when the test makes its checks.
    // The parent pointer serves for comparing addresses.
    struct Seen {
        QString text, informative, defaultButton;
        QStringList buttons;
        bool critical = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* parent = nullptr;
    } seen;
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

TEST_F(AppDelegateQuit, NothingPlayingQuitsWithoutAsking) {
    int asked = 0;
    // The replacement refuses, so if it were asked after all, the reply would be cancel and both
    // checks would fail.
    delegate->askToQuit = [&](QWidget*) { ++asked; return false; };
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::now);
    EXPECT_EQ(asked, 0);
}

TEST_F(AppDelegateQuit, PlayingCartAsksAndReturnKeepsRunning) {
    playCart();
    // Return presses the default button, which is the one that keeps the program running, so a key
    // hit in haste does not stop the broadcast.
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(seen.text, "Er speelt nog audio");
    EXPECT_EQ(seen.informative, "Weet je zeker dat je Vorn wilt afsluiten? De uitzending stopt dan.");
    EXPECT_TRUE(seen.critical);
    EXPECT_EQ(seen.buttons, (QStringList{"Niet afsluiten", "Afsluiten"}));
    EXPECT_EQ(seen.defaultButton, "Niet afsluiten");
    // Only the main window waits for the answer.
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    EXPECT_EQ(seen.parent, window.get());
    // Everything plays on, and the state of that moment is on disk all the same.
    EXPECT_EQ(rig->station->cart(1).state(), DeckPlayer::State::playing);
    const auto saved = Station::SavedState::decode(fileBytes(Station::stateURL().toLocalFile()));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->carts.size(), 4);
    // The saved list counts from 0 and the station's carts from 1, so carts[0] belongs to cart(1).
    // The size is asserted first because the index needs it.
    EXPECT_EQ(saved->carts[0].url, rig->station->cart(1).item()->url);

    // Escape has to count as a refusal too. The cart is still playing after the first cancel, so
    // the question comes again.
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);

    // Of the three answers tried here, this is the one that lets the quit go on. The button is
    // found by its label.
    whenAlertShows([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == "Afsluiten") button->click();
    });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::now);
}

// The state is on disk before anything else of the quit happens: a long playlist keeps
// the save queue busy for a while, and the alert already finds all of it in the file.
TEST_F(AppDelegateQuit, TheStateIsOnDiskBeforeTheAlertShows) {
    playCart();
    // One audio file serves all 10000 entries; they differ in their titles only.
    const PlaylistItem song = rig->item("song", 30);
    QList<PlaylistItem> list;
    for (int n = 0; n < 10000; ++n)
        list.append(PlaylistItem(song.url, QStringLiteral("Nummer %1").arg(n), "Artiest", 30));
    rig->station->setPlaylist(list);
    const QString path = Station::stateURL().toLocalFile();
    // Takes away a state file written earlier, so an old one cannot pass for the state this quit
    // has to save.
    QFile::remove(path);
    std::optional<qsizetype> onDisk;
    // Reads the file inside the question, at the moment the alert would show. If it is missing or
    // cannot be decoded, onDisk stays empty, and an empty optional never equals 10000.
    delegate->askToQuit = [&](QWidget*) {
        if (const auto saved = Station::SavedState::decode(fileBytes(path))) onDisk = saved->playlist.size();
        return false;
    };
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(onDisk, 10000);
}

TEST_F(AppDelegateQuit, AlertFollowsTheLanguage) {
    playCart();
    // Switched after the delegate and the window were made, so the alert has to look up its texts
    // when it is shown and not when the delegate is built.
    AppLanguage::shared().set("en");
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(seen.text, "Audio is still playing");
    EXPECT_EQ(seen.buttons, (QStringList{"Don’t Quit", "Quit"}));
    AppLanguage::shared().set("nl");
}

TEST_F(AppDelegateQuit, ACancelledQuitHasSavedThePluginStates) {
    // Chains stored by an earlier test must not be taken for the ones this quit saves.
    Settings::remove(PluginManager::Keys::chains);
    PluginManager& manager = PluginManager::shared();
    manager.setHooks(PluginManager::hooksFor([this]() -> Station& { return *rig->station; }));
    const PluginTarget playerA = PluginTarget::bus(BusID::playerA);
    manager.add({PluginKind::lv2, "http://lv2plug.in/plugins/eg-amp", {}, "Simple Amplifier", {}}, playerA);
    // add() puts the new slot at the end of the target's chain, so back() is the amplifier just
    // added. Its id finds the same slot again in the stored chains.
    const QUuid slot = manager.chains().at(playerA).back().id;
    QElapsedTimer waited;
    // The chain reaches the bus some time after add() has returned. The loop keeps events running
    // for at most 10 seconds, and the ASSERT after it stops the test before a null chain is used.
    waited.start();
    while (!rig->station->bus(BusID::playerA).chain() && waited.elapsed() < 10000) QTest::qWait(10);
    ASSERT_TRUE(rig->station->bus(BusID::playerA).chain());
    // The gain turned down, and heard once.
    auto& amp = dynamic_cast<LV2AudioUnit&>(*manager.unit(slot));
    amp.writeControl(0, -12);
    std::vector<float> left(256, 0.5f), right(256, 0.5f);
    rig->station->bus(BusID::playerA).chain()->process(left.data(), right.data(), 256);
    // -12 dB is a factor of 10^(-12/20) = 10^-0.6, about 0.251, so an input of 0.5 comes out near
    // 0.126.
    EXPECT_NEAR(left[100], 0.5 * std::pow(10.0, -0.6), 1e-6);

    playCart();
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    // Read from the settings and not from the manager, since the point is what a later start would
    // find there.
    const auto stored = PluginChainStore::decode(Settings::text(PluginManager::Keys::chains).value_or("").toUtf8());
    ASSERT_TRUE(stored);
    const PluginSlot& saved = stored->at(playerA).back();
    // The state proves something only if it belongs to the same slot, so the id is checked before
    // it.
    ASSERT_EQ(saved.id, slot);
    ASSERT_TRUE(saved.state);
    // A fresh instance from those bytes turns the gain down as well.
    QString error;
    auto restored = LV2AudioUnit::create(saved.info.key, 48000, saved.state, error);
    ASSERT_TRUE(restored) << error.toStdString();
    EXPECT_EQ(restored->controlValue(0), -12);
    // The shared manager lets go of this test's station before it goes.
    QSignalSpy connects(&manager, &PluginManager::connected);
    // The spy stands before the removal so the signal cannot slip by. The hooks are cleared after
    // it, because they capture this fixture while the shared manager lives on past the test.
    manager.remove(slot, playerA);
    EXPECT_TRUE(connects.wait(5000));
    manager.setHooks({});
}

// The next-event countdown reads the scheduler's next event, with its kind's label.
TEST(AppDelegateTopBar, NextEventOfTheScheduler) {
    AppLanguage::shared().set("nl");
    // The events file lies next to the database. Removing it keeps events saved earlier out of the
    // new scheduler, so the first check finds no next event.
    QFile::remove(QFileInfo(TrackDatabase::filePath()).dir().filePath(EventScheduler::fileName));
    ManualClock clock(QDateTime(QDate(2026, 6, 2), QTime(13, 0)));
    EventScheduler::Options options;
    // The timer objects handed out here never fire, so the scheduler moves on when the test calls
    // tick() and at no other time.
    options.timers = [](int, std::function<void()>) { return std::make_unique<QObject>(); };
    EventScheduler scheduler(options);
    scheduler.tick();
    EXPECT_FALSE(AppDelegate::topBarUpcoming(scheduler));
    ScheduledEvent news;
    // The time is in seconds after midnight: 14 * 3600 = 50400 is 14:00. The clock stands shortly
    // after 13:00, so the next occurrence is still on the same day.
    news.time = 14 * 3600;
    news.path = "/nieuws/Nieuws.mp3";
    scheduler.setEvents({news});
    clock.advance(2);
    scheduler.tick();
    const auto next = AppDelegate::topBarUpcoming(scheduler);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "");
    EXPECT_EQ(next->kindLabel, "Bestand spelen");
    // The summary shows the file's name without its folder, behind the label of the kind.
    EXPECT_EQ(next->summary, "Bestand spelen: Nieuws.mp3 · hard");
    EXPECT_EQ(next->at, QDateTime(QDate(2026, 6, 2), QTime(14, 0)));
}

// The performance meters show the highest latency of the buses and one line per target.
TEST(AppDelegateTopBar, PluginSummaryOfTheChains) {
    // Takes the place of the stream's own rebuild: it prepares the units at the given rate and
    // reports no failures, so the stream target can connect in this test.
    vorn::test::ManagerRig rig([](PluginManager::Hooks& hooks) {
        hooks.rebuildStream = [](std::vector<std::shared_ptr<EffectUnit>> units, double rate) {
            for (const auto& unit : units) EffectChain::prepare(*unit, rate);
            return PluginManager::Failures{};
        };
    });
    EXPECT_FALSE(AppDelegate::topBarPlugins(*rig.manager).hasPlugins);
    const PluginTarget cart1 = PluginTarget::bus(BusID::cart1), stream = PluginTarget::stream();
    // Each addition waits for its connection before the next one starts, so the summary below is
    // read from chains that are in place.
    ASSERT_TRUE(rig.connects(cart1, [&] { rig.manager->add(vorn::test::amp(), cart1); }));
    ASSERT_TRUE(rig.connects(stream, [&] { rig.manager->add(vorn::test::limiter(), stream); }));
    ASSERT_TRUE(rig.connects(stream, [&] { rig.manager->add(vorn::test::amp(), stream); }));
    ServiceHooks::Plugins summary = AppDelegate::topBarPlugins(*rig.manager);
    EXPECT_TRUE(summary.hasPlugins);
    // Cart 1 holds just the amplifier, which has no latency, so the value stays empty and does not
    // become 0.
    EXPECT_FALSE(summary.maxLatency); // the stream's latency is no bus's
    // One line per target and not per plug-in: three plug-ins on two targets give two lines, the
    // bus before the stream.
    ASSERT_EQ(summary.targets.size(), 2u);
    EXPECT_EQ(summary.targets[0].displayName, "Cart 1");
    EXPECT_EQ(summary.targets[0].slotCount, 1);
    EXPECT_EQ(summary.targets[0].latency, 0);
    EXPECT_EQ(summary.targets[1].displayName, "Stream (Icecast)");
    EXPECT_EQ(summary.targets[1].slotCount, 2);
    EXPECT_GT(summary.targets[1].latency, 0);

    // The limiter brings latency to a bus for the first time. Cart 1 is the one bus with plug-ins,
    // so the highest value has to be its own.
    ASSERT_TRUE(rig.connects(cart1, [&] { rig.manager->add(vorn::test::limiter(), cart1); }));
    summary = AppDelegate::topBarPlugins(*rig.manager);
    ASSERT_TRUE(summary.maxLatency);
    EXPECT_DOUBLE_EQ(*summary.maxLatency, rig.manager->latency().at(cart1));
}

TEST_F(AppDelegateQuit, SignalNeverAsks) {
    playCart();
    int asked = 0;
    delegate->askToQuit = [&](QWidget*) { ++asked; return false; };
    // With false as second argument the quit goes on without a question even while a cart plays,
    // and it needs no window.
    EXPECT_EQ(delegate->applicationShouldTerminate(nullptr, false), AppDelegate::TerminateReply::now);
    EXPECT_EQ(asked, 0);
}

} // namespace

#include "Library/TrackDatabaseTestSupport.h"

#include <QFile>

namespace {

// Reads the file on disk and not the lines in memory, so a line that is still queued is missing
// from the result. A file that cannot be opened gives an empty text.
QString dayFileText() {
    QFile file(AppLog::dayFilePath(QDateTime::currentDateTime()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

PlaylistItem airing(const QString& path) {
    return PlaylistItem(QUrl::fromLocalFile(path), "Titel", "Artiest", 180);
}

// The end of the program waits for every queue it owns: what was queued just before is
// in the files when termination returns.
TEST(AppDelegateTermination, QueuedHistoryAndLogLinesAreOnDisk) {
    AppLanguage::shared().set("nl");
    TrackDatabase& database = TrackDatabase::shared();
    ASSERT_TRUE(database.isOpen());
    // Each pass queues an item, a history row and a log line. Paths and times differ per pass, so
    // no two rows are alike.
    for (int n = 0; n < 200; ++n) {
        const QString path = QString("/Music/%1.mp3").arg(n);
        database.registerItem(airing(path));
        database.addHistory(airing(path), QDateTime::fromSecsSinceEpoch(1'700'000'000 + n, Qt::UTC), 100, "A");
        AppLog::shared().log(AppLog::Kind::air, QString("regel %1").arg(n));
    }
    AppDelegate delegate;
    std::optional<int> ended;
    // Replaces the real end of the process, which would take the test program with it. The
    // optional stays empty if it is never called.
    delegate.endProcess = [&](int status) { ended = status; };
    delegate.applicationWillTerminate();
    EXPECT_EQ(database.pendingWriteCount(), 0);
    // The count comes from outside the database's own connection, so it sees committed rows.
    // Exactly 200 also requires that the history was empty before this test.
    EXPECT_EQ(test::sqliteCLI(TrackDatabase::filePath(), "SELECT count(*) FROM history;"), "200");
    // The loop ends at 199, so this is the last line queued; the newline shows that it was written
    // in full.
    EXPECT_TRUE(dayFileText().contains("regel 199\n"));
    // Only after plug-in code ran does the end say so, as its last line, and end the process.
    EXPECT_EQ(ended.has_value(), PluginManager::vst3ModulesLoaded());
    EXPECT_EQ(dayFileText().endsWith("Vorn Playout afgesloten\n"), PluginManager::vst3ModulesLoaded());
}

TEST(AppDelegateTermination, WritesTheDatabaseCannotTakeAreNamedInTheLog) {
    AppLanguage::shared().set("nl");
    TrackDatabase& database = TrackDatabase::shared();
    ASSERT_TRUE(database.isOpen());
    database.registerItem(airing("/Music/eerste.mp3"));
    // The item has to be stored before the lock is taken, so the history row added afterwards is
    // what stays pending.
    ASSERT_TRUE(database.waitForWrites());
    // Another program holds the write lock through the whole end.
    test::LockingProcess holder(TrackDatabase::filePath(), "BEGIN IMMEDIATE");
    database.addHistory(airing("/Music/eerste.mp3"), QDateTime::currentDateTimeUtc(), 100, "A");
    AppDelegate delegate;
    delegate.endProcess = [](int) {};
    // Has to return even though the lock is never released meanwhile, so the wait for the queue
    // must have an end.
    delegate.applicationWillTerminate();
    EXPECT_GT(database.pendingWriteCount(), 0);
    const QString text = dayFileText();
    // The number is not fixed here: the log has to name the same count that is still pending.
    EXPECT_TRUE(text.contains(QString("FOUT       Afgesloten met %1 niet bewaarde databasewijzigingen")
                                  .arg(database.pendingWriteCount())))
        << text.toStdString();
}

} // namespace

// The start-up gives the library window its content: the Venster menu's row opens it.
TEST(AppDelegateWindows, TheLibraryRowOpensTheLibraryWindow) {
    AppLanguage::shared().set("nl");
    test::clearStationSettings();
    StationRig rig;
    AppDelegate delegate([&rig]() -> Station& { return *rig.station; });
    // Comes before the menu row is triggered, because this call gives the library window its
    // content.
    delegate.applicationDidFinishLaunching();
    MainWindow window(*rig.station);
    auto* commands = new MenuCommands(window, *rig.station, {});
    commands->action("library")->trigger();
    auto* panel = qobject_cast<AuxPanel*>(AuxWindows::shared().window("library"));
    // qobject_cast gives null both for a missing window and for one of another type, so the test
    // stops before using it.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Bibliotheek");
    auto* view = qobject_cast<LibraryView*>(panel->content());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->filter(), LibraryFilter::all());
    // The window belongs to the shared AuxWindows and not to this test, so it is closed, and the
    // events of that are handled, while the station still exists.
    panel->close();
    QCoreApplication::processEvents();
}
