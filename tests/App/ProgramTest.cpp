// The real program on a JACK dummy server, in the test's own HOME and XDG folders: the
// start lines in the day file in their order, and a clean end on SIGTERM and SIGINT
// with everything queued on disk.
#include "Audio/DeckTestRig.h"
#include "Audio/JackTestClient.h"
#include "Broadcast/AudioProbe.h"
#include "Console/DHDControl.h"
#include "Console/PtyConsole.h"
#include "Core/AppLog.h"
#include "Core/Keychain.h"
#include "Core/PathRoots.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Library/TrackDatabase.h"
#include "Library/TrackDatabaseTestSupport.h"
#include "Playout/Station/SavedState.h"
#include "Traffic/TrafficFixtures.h"
#include "Plugins/PluginSlot.h"
#include "support/FreePort.h"
#include "support/JackServer.h"
#include "support/KeyringSession.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QUdpSocket>
#include <QUrl>
#include <QThread>
#include <csignal>
#include <iostream>
#include <gtest/gtest.h>
#include <sys/prctl.h>

using namespace vorn;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::JackServer::shared(); // selected for the program through the environment
        // Its log lines in Dutch, whatever the locale the tests run under.
        Settings::setText("appLanguage", "nl");
        Settings::setFlag("stereotool.enabled", true);
        Settings::setText("stereotool.library", "/nonexistent/libStereoTool.so");
        Settings::sync();
        dayFile = AppLog::dayFilePath(QDateTime::currentDateTime());
        QFile::remove(dayFile);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void start(bool safe = true) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Every output on the system output, whatever routes a test left.
        if (safe) environment.insert("VORN_SAFE_START", "1");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start(QStringLiteral(VORN_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }
    QStringList dayLines() const {
        QFile file(dayFile);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The index of the first line whose text (after time and label) starts with `text`.
    static int indexOf(const QStringList& lines, const QString& text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].mid(21).startsWith(text)) return i;
        return -1;
    }
    bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds) {
            if (condition()) return true;
            if (program.state() == QProcess::NotRunning) return condition();
            program.waitForReadyRead(20);
        }
        return condition();
    }
    void endWith(int signal) {
        ASSERT_EQ(::kill(pid_t(program.processId()), signal), 0);
        ASSERT_TRUE(program.waitForFinished(20000)) << "still running after the signal";
        output = QString::fromUtf8(program.readAll());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    }

    // A port no one listens on now, for the program's remote control.
    // A free port for the remote, switched on.
    quint16 enableRemote() {
        const quint16 port = test::freePort();
        Settings::setFlag("remote.enabled", true);
        Settings::setInteger("remote.port", port);
        Settings::sync();
        return port;
    }
    static QByteArray curl(quint16 port, const QStringList& arguments, const QString& path) {
        QProcess client;
        client.start("curl", QStringList{"-s", "--max-time", "5"} + arguments +
                                 QStringList{QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
        client.waitForFinished(10000);
        return client.readAllStandardOutput();
    }

    bool statusAnswers(quint16 port) { return QJsonDocument::fromJson(curl(port, {}, "/api/status")).isObject(); }

    QString dayFile;
    QProcess program;
    QString output;
    const QString startLine = "Vorn Playout " + Product::version() + " gestart";
};

TEST_F(ProgramTest, StartLinesInOrderAndSigtermEndsCleanly) {
    start();
    ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), startLine) >= 0; })) << dayLines().join('\n').toStdString();
    const QStringList lines = dayLines();
    const int safeStart = indexOf(lines, "Veilige start (Alt)");
    const int stereoTool = indexOf(lines, "Bibliotheek niet te laden:");
    const int started = indexOf(lines, startLine);
    // The station first, then the services in their order, the start line last of them.
    EXPECT_GE(safeStart, 0);
    EXPECT_GT(stereoTool, safeStart);
    EXPECT_GT(started, stereoTool);
    EXPECT_TRUE(lines[started].mid(10).startsWith("INFO")) << lines[started].toStdString();
    EXPECT_EQ(lines.filter(startLine).size(), 1);

    endWith(SIGTERM);
    // Qt refuses a connection with no more than this line on the console.
    for (const char* refused : {"QObject::connect", "QObject::disconnect"})
        EXPECT_FALSE(output.contains(QLatin1String(refused))) << output.toStdString();
    // A normal end logs no stop line (that line belongs to the end after VST3 modules).
    EXPECT_FALSE(dayLines().join('\n').contains("Vorn Playout afgesloten"));
    // The station's first-start settings are in the file.
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, Product::organisation, Product::name);
    stored.sync();
    EXPECT_EQ(stored.value("crossfade").toString(), "0");
}

TEST_F(ProgramTest, SignalDuringStartStillWritesEverythingQueued) {
    Settings::setFlag("stereotool.enabled", false);
    start();
    // As soon as the station has logged its first line, before the event loop runs.
    ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), "Veilige start (Alt)") >= 0; }));
    endWith(SIGINT);
    const QStringList lines = dayLines();
    EXPECT_GE(indexOf(lines, startLine), 0) << lines.join('\n').toStdString();
    EXPECT_LT(indexOf(lines, "Bibliotheek niet te laden:"), 0); // Stereo Tool off: not started
    // The track database the station opened at start is a complete SQLite file.
    QFile database(PathRoots::applicationSupport() + "/Vorn.sqlite");
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_TRUE(database.read(16).startsWith("SQLite format 3"));
}

// The whole program driven from outside, as a phone on the studio network does: the
// saved playlist is back at start, PLAYA through the remote starts player A, and once
// the item has sounded to its end the history holds its row.
TEST_F(ProgramTest, RemotePressPlaysTheSavedPlaylistAndTheHistoryKeepsIt) {
    Settings::setFlag("stereotool.enabled", false);
    const quint16 port = enableRemote();
    Settings::setFlag("onAir", true);
    // No one-time tag re-read after an upgrade: the item keeps the title it was saved with.
    Settings::setInteger(Station::Keys::tagReaderVersion, Station::currentTagReaderVersion);
    Settings::sync();

    const QString folder = test::TestEnvironment::home() + "/e2e";
    QDir().mkpath(folder);
    const QString song = folder + "/kort-nummer.wav";
    ASSERT_TRUE(test::writeConstantWav(song, 48000, 48000 * 3, 0.2f, 0.2f));
    Station::SavedState state;
    state.playlist = {PlaylistItem(QUrl::fromLocalFile(song), "Kort nummer", "Testband", 3)};
    for (int n = 0; n < 4; ++n) state.carts.append(Station::CartConfig{});
    state.jingles = QList<JingleSlotConfig>(40);
    QFile stateFile(Station::stateURL().toLocalFile());
    ASSERT_TRUE(stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stateFile.write(state.encode());
    stateFile.close();

    const auto playerA = [&] {
        return QJsonDocument::fromJson(curl(port, {}, "/api/status")).object().value("a").toObject();
    };

    start();
    ASSERT_TRUE(waitFor([&] { return playerA().value("state") == "ready"; }))
        << "the restored playlist loads player A\n" << dayLines().join('\n').toStdString();
    EXPECT_EQ(playerA().value("title"), "Kort nummer");
    EXPECT_TRUE(curl(port, {}, "/").contains("vornStatus")) << "the program serves its panel page";
    const QJsonObject answer =
        QJsonDocument::fromJson(curl(port, {"-X", "POST"}, "/api/press?code=PLAYA")).object();
    EXPECT_EQ(answer.value("ok"), true) << QJsonDocument(answer).toJson().toStdString();
    ASSERT_TRUE(waitFor([&] { return playerA().value("state") == "playing"; }, 10000));
    EXPECT_GE(indexOf(dayLines(), "Op afstand: PLAYA"), 0);
    // Three seconds of audio, then the deck is free again.
    ASSERT_TRUE(waitFor([&] { return playerA().value("state") == "empty"; }, 20000));

    endWith(SIGTERM);
    EXPECT_EQ(test::sqliteCLI(TrackDatabase::filePath(),
                              "SELECT COUNT(*) || ' ' || player || ' ' || title FROM history WHERE path = '" + song +
                                  "';"),
              "1 A Kort nummer");
}

// A logic the console reports on its serial line lights the on-air screen's LED that
// shows that logic.
TEST_F(ProgramTest, AConsoleLogicLightsItsLEDOnTheOnAirScreen) {
    Settings::setFlag("stereotool.enabled", false);
    test::PtyConsole console;
    ASSERT_TRUE(console.ready());
    QUdpSocket screen;
    ASSERT_TRUE(screen.bind(QHostAddress::LocalHost, 0));
    Settings::setFlag("oas.enabled", true);
    Settings::setText("oas.host", "127.0.0.1");
    Settings::setInteger("oas.port", screen.localPort());
    Settings::setText("oas.led1.source", "dhd");
    Settings::setInteger("oas.led1.logic", 9);
    Settings::setFlag(DHDControl::Keys::enabled, true);
    Settings::setText(DHDControl::Keys::transport, "serial");
    Settings::setText(DHDControl::Keys::port, console.path());
    Settings::sync();
    QList<QByteArray> lines;
    const auto heard = [&](const QByteArray& line) {
        return waitFor([&] {
            while (screen.hasPendingDatagrams()) lines << screen.receiveDatagram().data();
            return lines.contains(line);
        });
    };
    start();
    // The services have started: the line is open and the LED shows the logic as off.
    ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), startLine) >= 0; }))
        << dayLines().join('\n').toStdString();
    ASSERT_TRUE(heard("LED1:OFF")) << QByteArrayList(lines).join(" | ").toStdString();
    console.write(DHDSerial::frame(DHDModel::rm3200, DHDControl::defaultLogicID, {0x00, 0x09, 0x01},
                                   ChecksumVariant::crcShiftFirstMSB));
    EXPECT_EQ(console.read(1), std::vector<uint8_t>{DHDSerial::ack});
    EXPECT_TRUE(heard("LED1:ON")) << QByteArrayList(lines).join(" | ").toStdString();
    endWith(SIGTERM);
}

// A keyring that is stopped (SIGSTOP) or locked holds up neither the remote nor the end:
// the remote listens and refuses what needs its PIN, and a SIGTERM, during the keyring
// reads of the start or later, ends the program within the keyring's call limit.
TEST_F(ProgramTest, AKeyringThatCannotAnswerHoldsUpNeitherTheRemoteNorTheEnd) {
    Settings::setFlag("stereotool.enabled", false);
    const quint16 port = enableRemote();
    test::KeyringSession::shared(); // the program's session bus too
    ASSERT_TRUE(Keychain::write("4321", "remote"));
    Settings::setFlag("remote.pinInKeychain", true);
    Settings::sync();
    const struct {
        const char* state;
        void (test::KeyringSession::*leave)();
    } cases[] = {
        {"stopped", &test::KeyringSession::pauseDaemon},
        {"locked", &test::KeyringSession::stopDaemon}, // the bus starts a locked one
    };
    const qint64 bound = Keychain::callLimitMs + 3000; // room for a loaded machine
    const auto endsWithin = [&](qint64 milliseconds) {
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(::kill(pid_t(program.processId()), SIGTERM), 0);
        EXPECT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
        return waited.elapsed() < milliseconds;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        (test::KeyringSession::shared().*c.leave)();
        QFile::remove(dayFile);
        start();
        ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), startLine) >= 0; }));
        EXPECT_TRUE(endsWithin(bound)) << "a SIGTERM while the start's keyring reads wait";

        QFile::remove(dayFile);
        start();
        ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), "Bediening op afstand actief op poort") >= 0; }))
            << dayLines().join('\n').toStdString();
        EXPECT_EQ(curl(port, {"-o", "/dev/null", "-w", "%{http_code}"}, "/api/status?pin=4321"), "401");
        EXPECT_TRUE(endsWithin(bound));
        test::KeyringSession::shared().resumeDaemon();
    }
}

// A console for the program's input: silence until the test switches its 1 kHz tone on,
// noting the server's frame time of the tone's first sample.
class SwitchedConsole {
public:
    SwitchedConsole() : client(QStringLiteral("vorn-test-console")) {
        for (int i = 1; i <= 2; ++i) client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, play, this);
        client.activate();
    }
    void switchOn() { wanted = true; }
    jack_nframes_t now() const { return jack_frame_time(client.jack); }
    std::atomic<bool> wanted{false};
    std::atomic<int64_t> toneStart{-1};
    test::JackTestClient client;

private:
    static int play(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SwitchedConsole*>(arg);
        const jack_nframes_t cycle = jack_last_frame_time(self->client.jack);
        if (self->wanted && self->toneStart < 0) self->toneStart = cycle;
        for (jack_port_t* port : self->client.ports) {
            auto* out = static_cast<float*>(jack_port_get_buffer(port, frames));
            for (jack_nframes_t i = 0; i < frames; ++i)
                out[i] = self->toneStart < 0 ? 0.0f
                                             : float(0.25 * std::sin(2 * M_PI * 1000.0 * double(cycle + i - self->toneStart) / 48000));
        }
        return 0;
    }
};

// The logger records while the program runs; a SIGTERM closes the hour file with the
// audio up to the quit in it.
TEST_F(ProgramTest, SigtermKeepsEveryRecordedSecondInTheHourFile) {
    Settings::setFlag("stereotool.enabled", false);
    SwitchedConsole console;
    const QString folder = test::TestEnvironment::home() + "/logger";
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    Settings::setFlag("logger.enabled", true);
    Settings::setText("logger.folder", folder);
    Settings::sync();
    auto hourFiles = [&] {
        QStringList files;
        for (const QFileInfo& day : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            for (const QFileInfo& hour : QDir(day.filePath()).entryInfoList({"*.aac"}, QDir::Files, QDir::Name))
                files << hour.filePath();
        return files;
    };
    start();
    // The hour file is there once the logger has the input (silence makes it grow slowly).
    ASSERT_TRUE(waitFor([&] { return !hourFiles().isEmpty(); })) << dayLines().join('\n').toStdString();
    QThread::msleep(300);
    console.switchOn();
    ASSERT_TRUE(waitFor([&] { return console.toneStart >= 0; }, 2000));
    QThread::msleep(2500);
    const jack_nframes_t quit = console.now();
    endWith(SIGTERM);
    const double expected = double(quit - jack_nframes_t(console.toneStart.load()));

    // The files in order, decoded: the tone from its first sample to the end.
    std::vector<float> heard;
    for (const QString& file : hourFiles()) {
        const test::Decoded decoded = test::decodeAudio(file);
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
        heard.insert(heard.end(), decoded.left.begin(), decoded.left.end());
    }
    const auto onset = std::find_if(heard.begin(), heard.end(), [](float v) { return std::fabs(v) > 0.05f; });
    ASSERT_NE(onset, heard.end());
    auto last = heard.end();
    while (last != onset && std::fabs(*(last - 1)) < 0.05f) --last;
    // Within 50 ms of what was captured up to the quit (the quit itself takes a moment).
    EXPECT_NEAR(double(last - onset), expected, 0.05 * 48000) << "tone of " << expected / 48000 << " s";
}

// The traffic feed read at start (a local copy stands in for the national server) reaches
// the remote's traffic route, and the status names the traffic window's stamps.
TEST_F(ProgramTest, TheFeedReachesTheRemoteTrafficRoute) {
    Settings::setFlag("stereotool.enabled", false);
    const quint16 port = test::freePort();
    Settings::setFlag("remote.enabled", true);
    Settings::setInteger("remote.port", port);
    Settings::setFlag("traffic.enabled", true);
    Settings::sync();
    const QString feed = test::TestEnvironment::home() + "/actueel_beeld.xml.gz";
    QFile file(feed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(test::gzipped(test::publication({test::situation({test::record(
        "AbnormalTraffic", "ndw-1", test::at(900001, 900002) + test::element("queueLength", "4200"))})})));
    file.close();
    qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(feed).toEncoded());

    const auto curl = [port](const QString& path) {
        QProcess client;
        client.start("curl", {"-s", "--max-time", "5", QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
        client.waitForFinished(10000);
        return QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    };
    start();
    qunsetenv("VORN_TRAFFIC_FEED");
    ASSERT_TRUE(waitFor([&] { return !curl("/api/traffic").value("items").toArray().isEmpty(); }))
        << dayLines().join('\n').toStdString();
    const QJsonObject traffic = curl("/api/traffic?refresh=1");
    EXPECT_GT(traffic.value("updated").toInteger(), 0);
    EXPECT_FALSE(traffic.contains("error"));
    EXPECT_EQ(traffic.value("provinces").toArray().size(), 12);
    const QJsonObject item = traffic.value("items").toArray().first().toObject();
    EXPECT_EQ(item.value("id"), "ndw-1");
    EXPECT_EQ(item.value("between"), "tussen Vianen en Everdingen");
    EXPECT_EQ(item.value("km"), 4.2);
    const QJsonObject status = curl("/api/status");
    EXPECT_EQ(status.value("trafficOpened"), 0) << "the window was never opened";
    EXPECT_EQ(status.value("trafficClosed"), 0);
    EXPECT_EQ(status.value("trafficView").toObject().value("kind"), "jam");
    endWith(SIGTERM);
}

// A run in which plug-in code was loaded ends at once after its queues are on disk,
// and says so as the last line of the day.
TEST_F(ProgramTest, ARunThatLoadedAVST3ModuleEndsWithItsStopLine) {
    Settings::setFlag("stereotool.enabled", false);
    Settings::remove("routes");
    const PluginSlot slot{QUuid::createUuid(),
                          {PluginKind::vst3, QDir::cleanPath(QStringLiteral(VORN_TEST_VST3_GAIN_BUNDLE)), {},
                           "Vorn Test Gain", {}},
                          false, std::nullopt, std::nullopt};
    Settings::setText("plugins.chains",
                      QString::fromUtf8(PluginChainStore::encode({{PluginTarget::bus(BusID::playerA), {slot}}})));
    Settings::sync();
    start(false);
    ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), "Plugin Vorn Test Gain (Player A) geladen in ") >= 0; }))
        << dayLines().join('\n').toStdString();
    endWith(SIGTERM);
    const QStringList lines = dayLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().mid(21), "Vorn Playout afgesloten") << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().mid(10).startsWith("INFO"));
    // The quit took the plug-in's state into its slot.
    QSettings stored(QSettings::IniFormat, QSettings::UserScope, Product::organisation, Product::name);
    const auto chains = PluginChainStore::decode(stored.value("plugins.chains").toString().toUtf8());
    ASSERT_TRUE(chains);
    EXPECT_TRUE(chains->at(PluginTarget::bus(BusID::playerA)).at(0).state);
}

// A plug-in whose loading ends the process is skipped at the next start and stays off
// after it: the run after a crash does not crash again on the one after.
TEST_F(ProgramTest, APluginThatEndsTheRunWhileLoadingStaysOffAtEveryStartAfter) {
    Settings::setFlag("stereotool.enabled", false);
    Settings::remove("routes");
    const PluginSlot slot{QUuid::createUuid(),
                          {PluginKind::lv2, "urn:vorn:test:lv2:VornTestLV2Aborts", {}, "VornTestLV2Aborts", {}},
                          false, std::nullopt, std::nullopt};
    Settings::setText("plugins.chains",
                      QString::fromUtf8(PluginChainStore::encode({{PluginTarget::bus(BusID::playerA), {slot}}})));
    Settings::sync();
    qputenv("LV2_PATH", QDir::cleanPath(QStringLiteral(VORN_TEST_LV2_PATH)).toUtf8());
    auto storedSlot = [] {
        QSettings stored(QSettings::IniFormat, QSettings::UserScope, Product::organisation, Product::name);
        const auto chains = PluginChainStore::decode(stored.value("plugins.chains").toString().toUtf8());
        return chains ? chains->at(PluginTarget::bus(BusID::playerA)).at(0) : PluginSlot{};
    };
    const QString skipped = "Plugin VornTestLV2Aborts overgeslagen: Vorn stopte de vorige keer bij het laden ervan";
    const QString staysOff = "Plugin VornTestLV2Aborts blijft uit tot je hem weer aanzet in de plugin-instellingen";

    start(false);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(storedSlot().enabled);

    for (int run = 2; run <= 3; ++run) {
        const int before = int(dayLines().size());
        start(false);
        ASSERT_TRUE(waitFor([&] { return indexOf(dayLines().mid(before), startLine) >= 0; }))
            << run << ": " << QString::fromUtf8(program.readAll()).toStdString();
        // The load would come after the start line; the quit after it.
        endWith(SIGTERM);
        const QStringList lines = dayLines().mid(before);
        EXPECT_EQ(indexOf(lines, skipped) >= 0, run == 2) << lines.join('\n').toStdString();
        EXPECT_EQ(indexOf(lines, staysOff) >= 0, run == 2);
        if (run == 2) {
            EXPECT_TRUE(lines[indexOf(lines, skipped)].mid(10).startsWith("FOUT"));
            EXPECT_TRUE(lines[indexOf(lines, staysOff)].mid(10).startsWith("LET OP"))
                << lines[indexOf(lines, staysOff)].toStdString();
        }
        EXPECT_FALSE(storedSlot().enabled) << run;
    }
    qunsetenv("LV2_PATH");
}

// A JACK server whose process was stopped takes connections and answers nothing: the
// program still comes up (window, remote), says what is wrong once, plays as soon as
// the server goes on, and ends with everything on disk while the server is stopped.
// The program killed (SIGKILL) while a deck plays, and started again at once, twenty
// times: its one JACK client goes with it, so the server never stalls clearing it.
// Each start answers the remote and plays; nothing says the server did not answer or
// that an output did not play. The times go to the test's output as figures.
TEST_F(ProgramTest, KilledUnderPlayAndStartedAgainItPlaysEachTime) {
    Settings::setFlag("stereotool.enabled", false);
    const quint16 port = enableRemote();
    Settings::setInteger(Station::Keys::tagReaderVersion, Station::currentTagReaderVersion);
    Settings::sync();
    const QString song = test::TestEnvironment::home() + "/lang-nummer.wav";
    ASSERT_TRUE(test::writeConstantWav(song, 48000, 48000 * 60, 0.2f, 0.2f));
    const auto playerA = [&] {
        return QJsonDocument::fromJson(curl(port, {"--max-time", "1"}, "/api/status")).object().value("a").toObject();
    };
    const auto playerAConnected = [] {
        QProcess lsp;
        lsp.start("jack_lsp", {"-s", test::JackServer::shared().name(), "-c", "Vorn Playout:playerA out_left"});
        return lsp.waitForFinished(5000) && lsp.readAllStandardOutput().contains("system:playback_1");
    };
    QList<qint64> answered, played;
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Station::SavedState state;
        state.playlist = {PlaylistItem(QUrl::fromLocalFile(song), "Lang nummer", "Testband", 60)};
        for (int n = 0; n < 4; ++n) state.carts.append(Station::CartConfig{});
        state.jingles = QList<JingleSlotConfig>(40);
        QFile stateFile(Station::stateURL().toLocalFile());
        ASSERT_TRUE(stateFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stateFile.write(state.encode());
        stateFile.close();

        QElapsedTimer sinceKill;
        sinceKill.start();
        start();
        ASSERT_TRUE(waitFor([&] { return statusAnswers(port); }, 10000)) << dayLines().join('\n').toStdString();
        answered.append(sinceKill.elapsed());
        ASSERT_TRUE(waitFor([&] { return playerA().value("state") == "ready"; }, 10000));
        curl(port, {"-X", "POST"}, "/api/press?code=PLAYA");
        ASSERT_TRUE(waitFor([&] { return playerA().value("state") == "playing"; }, 10000));
        played.append(sinceKill.elapsed());
        ASSERT_TRUE(waitFor([&] { return playerAConnected(); }, 10000)) << "player A's ports are on the card";

        program.kill();
        ASSERT_TRUE(program.waitForFinished(5000));
    }
    const QStringList lines = dayLines();
    EXPECT_EQ(lines.filter("JACK-server reageert niet").size(), 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("de uitgang speelt niet").size(), 0) << lines.join('\n').toStdString();
    const auto figures = [](QList<qint64> times) {
        std::sort(times.begin(), times.end());
        return QStringLiteral("median %1 ms, worst %2 ms").arg(times[times.size() / 2]).arg(times.last());
    };
    std::cout << "remote answered after start: " << figures(answered).toStdString()
              << "; playing after start: " << figures(played).toStdString() << std::endl;
}

class FrozenServerTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Settings::setFlag("stereotool.enabled", false);
        Settings::sync();
        frozen.start();
        frozen.select(); // for the program started below
    }
    void TearDown() override {
        ProgramTest::TearDown();
        frozen.stop();
        test::JackServer::shared().select();
    }
    // `jack_lsp -c` on the frozen server: every port followed by its connections.
    QStringList connections() const {
        QProcess lsp;
        lsp.start("jack_lsp", {"-s", frozen.name(), "-c"});
        if (!lsp.waitForFinished(5000)) {
            lsp.kill();
            lsp.waitForFinished();
            return {};
        }
        return QString::fromUtf8(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    bool busConnected() const {
        const QStringList lines = connections();
        const int port = int(lines.indexOf("Vorn Playout:playerA out_left"));
        return port >= 0 && port + 1 < lines.size() && lines[port + 1].trimmed() == "system:playback_1";
    }
    void quitWithStateWritten() {
        const QString stateFile = Station::stateURL().toLocalFile();
        QFile::remove(stateFile);
        endWith(SIGTERM);
        EXPECT_TRUE(QFile::exists(stateFile)) << output.toStdString();
    }

    test::JackServer frozen{"vorn-frozen", 48000, 8, 8};
};

TEST_F(FrozenServerTest, StartsAndSaysSoAndQuitsWhileTheServerStaysStopped) {
    const quint16 port = enableRemote();
    frozen.pause();
    QElapsedTimer since;
    since.start();
    start();
    ASSERT_TRUE(waitFor([&] { return statusAnswers(port); }, 5000)) << dayLines().join('\n').toStdString();
    EXPECT_LT(since.elapsed(), 5000);
    const QStringList lines = dayLines();
    const int line = indexOf(lines, "JACK-server reageert niet");
    ASSERT_GE(line, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[line].mid(10).startsWith("FOUT")) << lines[line].toStdString();
    EXPECT_EQ(lines.filter("JACK-server reageert niet").size(), 1);
    EXPECT_GE(indexOf(lines, startLine), 0);
    quitWithStateWritten();
}

TEST_F(FrozenServerTest, TheBusesConnectWithinOneDeviceWatchOnceTheServerGoesOn) {
    const quint16 port = enableRemote();
    frozen.pause();
    start();
    ASSERT_TRUE(waitFor([&] { return statusAnswers(port); }, 5000));
    ASSERT_TRUE(waitFor([&] { return indexOf(dayLines(), "JACK-server reageert niet") >= 0; }, 5000));
    frozen.resume();
    QElapsedTimer since;
    since.start();
    // One device-watch period (3 s), and a little for the machine.
    EXPECT_TRUE(waitFor([&] { return busConnected(); }, 5000)) << connections().join('\n').toStdString();
    EXPECT_LT(since.elapsed(), 5000);
    // Stopped again while everything plays on it: the end still comes, with the state.
    frozen.pause();
    quitWithStateWritten();
}

} // namespace

