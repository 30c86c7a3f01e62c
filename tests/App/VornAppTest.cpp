// The one quit request of the entry, on the real station playing through a JACK dummy
// server: closing the main window, the quit command, and a termination signal that
// arrives while the alert waits for an answer.
#include "App/VornApp.h"

#include "Audio/DeckTestRig.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Broadcast/StreamEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/Settings.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/OnAir.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/Library.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/SavedState.h"
#include "Playout/Station/Station.h"
#include "Library/TrackDatabase.h"
#include "Surfaces/MIDIControl.h"
#include "Surfaces/RemoteControl.h"
#include "Views/Events/EventsView.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Main/MainWindow.h"
#include "Views/Main/MenuCommands.h"
#include "Views/Main/MainView.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/Main/StreamDialog.h"
#include "Views/SidePanel/FreeSpacePanel.h"
#include "Views/Players/MainPlayerView.h"
#include "Views/Players/TrackInfoViews.h"
#include "support/JackServer.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class VornAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JackServer::shared();
        AppLanguage::shared().set("nl");
        entry = std::make_unique<VornApp>();
        entry->mainWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry->mainWindow()));
    }

    void playCart(float level = 0.2f) {
        const QString folder = test::TestEnvironment::home() + "/files";
        QDir().mkpath(folder);
        const QString path = folder + "/cart.wav";
        ASSERT_TRUE(test::writeConstantWav(path, 48000, 48000 * 30, level, level));
        DeckPlayer& cart = Station::shared().cart(1);
        ASSERT_FALSE(cart.load(PlaylistItem(QUrl::fromLocalFile(path), "cart", "Artiest", 30)));
        QElapsedTimer waited;
        waited.start();
        while ((cart.state() != DeckPlayer::State::ready || cart.isLoading()) && waited.elapsed() < 5000)
            QTest::qWait(10);
        Station::shared().start(cart, false, 0);
        ASSERT_EQ(cart.state(), DeckPlayer::State::playing);
    }
    static QMessageBox* visibleAlert() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) return box;
        return nullptr;
    }
    // Once the alert shows, `answer` runs on it; the count says how often one showed.
    void onAlert(std::function<void(QMessageBox&)> answer) {
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, answer, poll] {
            if (QMessageBox* box = visibleAlert()) {
                ++alerts;
                answer(*box);
            } else {
                QTimer::singleShot(10, *poll);
            }
        };
        QTimer::singleShot(0, *poll);
    }
    // Runs `request` inside the application's event loop: its exit code 0 means the
    // program was told to end, 7 that it still ran after `milliseconds`. The application's
    // own loop, as in the program: a bare event loop would return at once in every later
    // test of the process once the program had been told to end.
    int loopAround(std::function<void()> request, int milliseconds = 3000) {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        QTimer::singleShot(0, request);
        timeout.start(milliseconds);
        return QCoreApplication::exec();
    }

    std::unique_ptr<VornApp> entry;
    int alerts = 0;
};

TEST_F(VornAppTest, ClosingTheMainWindowQuitsWhenNothingPlays) {
    bool closed = false;
    EXPECT_EQ(loopAround([&] { closed = entry->mainWindow().close(); }), 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(alerts, 0);
}

TEST_F(VornAppTest, AlertKeepsThePlayingProgramAndASignalEndsItWithoutAnswer) {
    playCart();
    // Closing the window while the cart plays: Return keeps everything running.
    onAlert([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    bool closed = true;
    EXPECT_EQ(loopAround([&] { closed = entry->mainWindow().close(); }, 1500), 7);
    EXPECT_EQ(alerts, 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(entry->mainWindow().isVisible());
    EXPECT_EQ(Station::shared().cart(1).state(), DeckPlayer::State::playing);

    // The quit command asks the same; a SIGTERM while the alert is up ends the program,
    // and the alert goes with it.
    entry->quitOnTerminationSignals();
    onAlert([](QMessageBox&) { ::raise(SIGTERM); });
    EXPECT_EQ(loopAround([&] { entry->commands().action("quit")->trigger(); }), 0);
    EXPECT_EQ(alerts, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleAlert(), nullptr);
    // Once ended, a further request is no question any more.
    EXPECT_TRUE(entry->requestQuit(VornApp::QuitCause::menu));
    EXPECT_EQ(alerts, 2);
}

// After the session manager's request the program waits for the session manager to end
// it; when the logout is cancelled instead, a later quit saves and asks all over again.
TEST_F(VornAppTest, ALaterQuitAfterACancelledLogoutSavesAndAsksAgain) {
    playCart();
    onAlert([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == "Afsluiten") button->click();
    });
    bool agreed = false;
    EXPECT_EQ(loopAround([&] { agreed = entry->requestQuit(VornApp::QuitCause::session); }, 1000), 7);
    EXPECT_TRUE(agreed);
    EXPECT_EQ(alerts, 1);

    const QString stateFile = Station::stateURL().toLocalFile();
    QFile::remove(stateFile);
    const QString song = test::TestEnvironment::home() + "/files/na-de-afmelding.wav";
    ASSERT_TRUE(test::writeConstantWav(song, 48000, 48000 * 10, 0.1f, 0.1f));
    Station::shared().setPlaylist({PlaylistItem(QUrl::fromLocalFile(song), "Na de afmelding", "Artiest", 10)});
    onAlert([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    bool quitting = true;
    EXPECT_EQ(loopAround([&] { quitting = entry->requestQuit(VornApp::QuitCause::menu); }, 1500), 7);
    EXPECT_FALSE(quitting);
    EXPECT_EQ(alerts, 2);
    QFile file(stateFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto saved = Station::SavedState::decode(file.readAll());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->playlist.size(), 1);
    EXPECT_EQ(saved->playlist[0].url, QUrl::fromLocalFile(song));
}

// Qt's own dialogs look like the rest of the program and speak its language: the open
// panel's buttons follow a switch of language, and the stream dialog is drawn on the
// theme's dark ground like every window.
TEST_F(VornAppTest, QtsOwnDialogsAreDarkAndSpeakTheInterfaceLanguage) {
    const auto openPanel = [this]() -> QFileDialog* {
        entry->commands().action("openPlaylist")->trigger();
        QFileDialog* found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* panel = qobject_cast<QFileDialog*>(top); panel && panel->isVisible()) found = panel;
            return found != nullptr;
        });
        return found;
    };
    const auto cancelText = [](QFileDialog* panel) {
        const auto* buttons = panel->findChild<QDialogButtonBox*>();
        return buttons && buttons->button(QDialogButtonBox::Cancel) ? buttons->button(QDialogButtonBox::Cancel)->text()
                                                                      : QString();
    };
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(cancelText(panel), "Annuleren");
    EXPECT_LT(panel->palette().color(QPalette::Window).lightnessF(), 0.2);
    EXPECT_LT(panel->palette().color(QPalette::Base).lightnessF(), 0.2);
    panel->reject();
    AppLanguage::shared().set("en");
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(cancelText(panel), "Cancel");
    panel->reject();
    AppLanguage::shared().set("nl");

    QImage drawn;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&drawn, poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<StreamDialog*>(top); dialog && dialog->isVisible()) {
                drawn = dialog->grab().toImage();
                dialog->reject();
                return;
            }
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
    StreamDialog::install(Station::shared()); // as the launch does
    entry->commands().action("addStream")->trigger();
    ASSERT_FALSE(drawn.isNull());
    // The colour most of the dialog is drawn in.
    std::map<QRgb, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) ++counts[drawn.pixel(x, y)];
    const auto ground = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(QColor(ground->first).name(), Theme::background().name());
}

TEST_F(VornAppTest, AboutPanelShowsNameVersionAndCredits) {
    entry->commands().action("about")->trigger();
    auto* about = qobject_cast<QMessageBox*>(entry->aboutPanel());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->text(), "Vorn Playout\nVersie " + Product::version());
    const QStringList credits = about->informativeText().split('\n');
    ASSERT_EQ(credits.size(), 2);
    EXPECT_EQ(credits[0], "Radio playout – onderdeel van de Orvel");
    // One panel: asked again, the same one comes forward.
    entry->commands().action("about")->trigger();
    EXPECT_EQ(entry->aboutPanel(), about);
    AppLanguage::shared().set("en");
    EXPECT_EQ(VornApp::credits(), "Radio playout – part of the Orvel\nMade by the Vorn development team");
    AppLanguage::shared().set("nl");
}

TEST_F(VornAppTest, SettingsWindowIsOneAndFollowsTheLanguage) {
    entry->commands().action("settings")->trigger();
    QWidget* settings = entry->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isWindow());
    EXPECT_EQ(settings->windowTitle(), "Instellingen");
    entry->openSettings();
    EXPECT_EQ(entry->settingsWindow(), settings);
    AppLanguage::shared().set("en");
    EXPECT_EQ(settings->windowTitle(), "Settings");
    AppLanguage::shared().set("nl");
}

// The desk's places are filled: the side panel stands where the jingle grid leaves room.
TEST_F(VornAppTest, TheDeskHoldsTheSidePanel) {
    auto* desk = entry->mainWindow().findChild<MainView*>();
    ASSERT_NE(desk, nullptr);
    auto* side = desk->findChild<FreeSpacePanel*>();
    ASSERT_NE(side, nullptr);
    Station::shared().setJinglesEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return side->isVisible(); }, 2000));
    EXPECT_EQ(desk->bottom(), MainView::Bottom::sidePanel);
    Station::shared().setJinglesEnabled(true);
}

// The panels of the main window carry the information line of what their player holds:
// the presenter's note of the playing file shows under player A, and the line goes with
// the item when the player is emptied.
TEST_F(VornAppTest, ThePlayingItemsInformationLineShowsUnderItsPlayer) {
    Settings::setFlag(TrackInfoStore::Keys::autoFetch, false); // no lookups on the internet
    const QString folder = test::TestEnvironment::home() + "/files";
    QDir().mkpath(folder);
    const QString path = folder + "/song.wav";
    ASSERT_TRUE(test::writeConstantWav(path, 48000, 48000 * 40, 0.1f, 0.1f));
    const PlaylistItem song(QUrl::fromLocalFile(path), "Lied", "Zanger", 40);
    TrackDatabase::shared().registerItem(song);
    TrackInfoStore::shared().setNotes(path, "Aankondigen met de verjaardag\ntweede regel");

    auto* panel = entry->mainWindow().findChild<MainPlayerView*>("playerA");
    ASSERT_NE(panel, nullptr);
    auto* line = panel->findChild<TrackInfoLine*>("trackInfoLine");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    DeckPlayer& deck = Station::shared().playerA();
    ASSERT_FALSE(deck.load(song));
    EXPECT_TRUE(QTest::qWaitFor([&] { return deck.state() == DeckPlayer::State::ready && !deck.isLoading(); }, 5000));
    Station::shared().start(deck, false, 0);
    ASSERT_EQ(deck.state(), DeckPlayer::State::playing);
    EXPECT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 2000));
    ASSERT_TRUE(line->item());
    EXPECT_EQ(line->item()->id, song.id);
    EXPECT_EQ(line->summary()->fullText(), "Aankondigen met de verjaardag");

    deck.eject();
    EXPECT_FALSE(line->item());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !line->isVisible(); }, 2000));
    Settings::remove(TrackInfoStore::Keys::autoFetch);
}

} // namespace

namespace {

TEST_F(VornAppTest, LaunchWiresTheStationIntoTheServicesBelowIt) {
    entry->appDelegate().applicationDidFinishLaunching();
    EXPECT_TRUE(AppDelegate::servicesStarted());
    Station& station = Station::shared();

    // The ON AIR switch sees the main players.
    ASSERT_TRUE(OnAir::shared().hooks().mainDecks);
    EXPECT_EQ(OnAir::shared().hooks().mainDecks().size(), 2u);
    EXPECT_FALSE(OnAir::shared().hooks().mainDecks()[0].playing);
    // And tells the now-playing publisher what goes on air.
    EXPECT_TRUE(OnAir::shared().hooks().nowPlayingStarted);
    EXPECT_TRUE(OnAir::shared().hooks().nowPlayingStoppedAll);

    // The remote's codes act on the station and its silence alarm.
    station.setAutoMode(false);
    EXPECT_TRUE(RemoteControl::perform("AUTOON"));
    EXPECT_TRUE(station.autoMode());
    EXPECT_TRUE(RemoteControl::perform("AUTOOFF"));
    EXPECT_FALSE(station.autoMode());
    SilenceMonitor::shared().setAlarm(true);
    EXPECT_TRUE(RemoteControl::perform("SILENCEOK"));
    EXPECT_FALSE(SilenceMonitor::shared().alarm());
    EXPECT_TRUE(RemoteControl::perform("C2"));
    EXPECT_FALSE(RemoteControl::perform("C9"));

    // The library's hooks: the station's intro and its re-read of playlist items.
    EXPECT_TRUE(Library::shared().installedHooks().applyIntro);
    EXPECT_TRUE(Library::shared().installedHooks().rereadPlaylistItems);

    // The events window has its content.
    AuxWindows::shared().openEvents();
    ASSERT_TRUE(AuxWindows::shared().window("events"));
    EXPECT_TRUE(AuxWindows::shared().window("events")->findChild<EventsView*>());
    AuxWindows::shared().window("events")->close();

    // The programme meter's fall rate reaches every bus.
    ProgramInput::shared().setFallRate(13);
    for (const BusID id : allBusIDs()) EXPECT_EQ(station.bus(id).cachedFall(), 13) << toString(id).toStdString();

    // The meter on the stream source has the encoder run its pump, which takes the input's tap.
    ProgramInput::shared().setMeterSource(ProgramInput::MeterSource::stream);
    EXPECT_TRUE(QTest::qWaitFor([] { return ProgramInput::shared().tap().state().active; }, 3000));
    ProgramInput::shared().setMeterSource(ProgramInput::MeterSource::input);
    EXPECT_TRUE(QTest::qWaitFor([] { return !ProgramInput::shared().tap().state().active; }, 3000));

    // The views' bus meters read the station's buses: a −30 dBFS tone on cart 1 lights half
    // of both bars, where the meter of another bus stays dark.
    for (const BusID id : allBusIDs()) EXPECT_EQ(MeterView::busFor(id), &station.bus(id));
    QWidget panel;
    auto* cartMeter = new MeterView(BusID::cart1, &panel);
    auto* otherMeter = new MeterView(BusID::cart2, &panel);
    cartMeter->setGeometry(0, 0, 14, 100);
    otherMeter->setGeometry(20, 0, 14, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    playCart(float(std::pow(10.0, -30.0 / 20)));
    auto halfLit = [&] {
        const double left = cartMeter->shape(0).lit.height(), right = cartMeter->shape(1).lit.height();
        return std::abs(left - 50) <= 1 && std::abs(right - 50) <= 1;
    };
    EXPECT_TRUE(QTest::qWaitFor(halfLit, 5000)) << cartMeter->shape(0).lit.height();
    EXPECT_EQ(otherMeter->shape(0).lit.height(), 0);
    Station::shared().stopAndEject(Station::shared().cart(1));
}

TEST_F(VornAppTest, TheBroadcastRowsFollowTheirSwitches) {
    Settings::setFlag("enc.enabled", true);
    Settings::setFlag("streammon.enabled", true);
    const QStringList started = AppDelegate::run(AppDelegate::services());
    const qsizetype remote = started.indexOf("RemoteControl");
    ASSERT_GE(remote, 0);
    EXPECT_EQ(started.mid(remote, 3), (QStringList{"RemoteControl", "StreamEncoder", "StreamMonitor"}));
    // Started, with nothing to stream to and nothing to listen to yet.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return StreamEncoder::shared().phase() == StreamEncoder::Phase::waiting("Geen server ingesteld"); }, 3000));
    EXPECT_TRUE(StreamMonitor::shared().running());
    EXPECT_EQ(StreamMonitor::shared().status(), "system – wacht op de program-ingang");

    StreamMonitor::shared().setEnabled(false);
    Settings::setFlag("enc.enabled", false);
    const QStringList without = AppDelegate::run(AppDelegate::services());
    EXPECT_FALSE(without.contains("StreamEncoder"));
    EXPECT_FALSE(without.contains("StreamMonitor"));
}

TEST_F(VornAppTest, TheBarsFollowTheEncoderAndOpenStereoTool) {
    entry->appDelegate().applicationDidFinishLaunching();
    int told = 0;
    QObject listener; // ends the connection with this test
    QObject::connect(&ServiceHooks::shared(), &ServiceHooks::encoderChanged, &listener, [&] { ++told; });
    StreamEncoder::shared().start(); // with no server set it ends at once
    EXPECT_TRUE(QTest::qWaitFor([] {
        return ServiceHooks::shared().encoderPhase() ==
               ServiceHooks::EncoderPhase{ServiceHooks::EncoderPhase::Kind::waiting, "Geen server ingesteld"};
    }, 3000));
    EXPECT_GE(told, 1);

    // The control bar's Stereo Tool button runs the program the user chose.
    const QString folder = test::TestEnvironment::home() + "/stereo";
    QDir().mkpath(folder);
    QFile program(folder + "/stereo_tool");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(("#!/bin/sh\necho started > '" + folder + "/ran'\n").toUtf8());
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Settings::setText("stereotool.app", program.fileName());
    ServiceHooks::shared().openStereoTool();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/ran"); }, 3000));
}

} // namespace

namespace {

// At a start with both on, the encoder finds its input running: no line about waiting
// for it, and live without the 5 s of a retry.
TEST(VornAppStart, TheEncoderStartsBehindTheProgrammeInput) {
    test::JackServer::shared();
    AppLanguage::shared().set("nl");
    test::KeyringSession::shared();
    test::StreamTestPeer peer;
    peer.respond = [](const QByteArray&) { return test::StreamTestPeer::Reply{test::StreamTestPeer::head("HTTP/1.1 200 OK"), false}; };
    Settings::setFlag("pgm.enabled", true);
    Settings::setFlag("enc.enabled", true);
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", peer.port());
    VornApp entry;
    entry.appDelegate().applicationWillFinishLaunching();
    entry.appDelegate().applicationDidFinishLaunching();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return StreamEncoder::shared().phase() == StreamEncoder::Phase{StreamEncoder::Phase::Kind::live}; }, 20000))
        << StreamEncoder::shared().phase().reason.toStdString();
    EXPECT_TRUE(ProgramInput::shared().capturing()) << ProgramInput::shared().status().toStdString();
    EXPECT_LT(clock.elapsed(), 5000); // a retry would come 5 s after the first try
    for (const auto& line : AppLog::shared().lines())
        EXPECT_FALSE(line.text.contains("program-ingang staat uit")) << line.text.toStdString();
}

// What the start-up rows reach exists before they run: the Stereo Tool row restarts the
// processed output and reads the rates of both, on a server that runs at 44.1 kHz.
TEST(VornAppStart, TheStereoToolRowFindsTheProcessedOutputAndTheServersRate) {
    test::JackServer server("vorn-rate", 44100, 8, 8);
    server.start();
    server.select();
    AppLanguage::shared().set("nl");
    Settings::setFlag("stereotool.output.enabled", true);
    Settings::setFlag("pgm.enabled", false);
    Settings::setText("stereotool.library", VORN_STANDIN_FULL);
    {
        VornApp entry;
        entry.appDelegate().applicationWillFinishLaunching();
        entry.appDelegate().applicationDidFinishLaunching();
        EXPECT_EQ(StereoTool::shared().chainStatus().at(StereoTool::Chain::output), "Actief");
        EXPECT_EQ(ProcessedOutput::shared().status(), "De program-ingang staat uit (Instellingen → Audio)");
        ASSERT_EQ(StereoTool::shared().latencyMS().count(StereoTool::Chain::output), 1u);
        EXPECT_DOUBLE_EQ(StereoTool::shared().latencyMS().at(StereoTool::Chain::output), 1024.0 / 44100.0 * 1000.0);
        EXPECT_EQ(ProgramInput::shared().sampleRate(), 44100.0);
        // No mapping and no settings window: MIDI opens no client of its own.
        EXPECT_FALSE(MIDIControl::shared().started());
    }
    server.stop();
}

} // namespace
