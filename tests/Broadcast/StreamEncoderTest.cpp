// The stream encoder against scripted loopback peers: the source head, every kind of
// answer, silence, a peer that closes or stops reading, bad settings, and the meter's
// stream pump. The programme reaches the encoder's tap from a writer thread of the
// test, as the capture callback would write it.
#include "Broadcast/StreamEncoder.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/AudioProbe.h"
#include "Broadcast/ToneWriter.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/Keychain.h"
#include "Core/Settings.h"
#include "Plugins/StreamEffects.h"
#include "support/GainUnit.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

using namespace vorn;
using namespace vorn::test;
using Kind = StreamEncoder::Phase::Kind;
using Reply = StreamTestPeer::Reply;

namespace {

QByteArray ok(const QByteArray& line = "HTTP/1.1 200 OK") { return StreamTestPeer::head(line); }

class StreamEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyringSession::shared();
        ASSERT_TRUE(Keychain::write(QStringLiteral("geheim"), QStringLiteral("encoder")));
        Settings::setText("enc.host", "127.0.0.1");
        Settings::setInteger("enc.port", peer.port());
    }
    void TearDown() override { encoder.reset(); }

    void create(std::function<bool()> capturingNow) {
        encoder = std::make_unique<StreamEncoder>(
            StreamEncoder::Chain{&input, &output, &tool, &effects, &monitor, std::move(capturingNow)});
    }
    void start() {
        if (!encoder) create([this] { return capturing.load(); });
        encoder->start();
    }
    bool phaseIs(const StreamEncoder::Phase& phase, int milliseconds = 3000) {
        return settle([&] { return encoder->phase() == phase; }, milliseconds);
    }
    static std::string text(const StreamEncoder::Phase& phase) {
        return std::to_string(int(phase.kind)) + " " + phase.reason.toStdString();
    }
    std::string now() const { return text(encoder->phase()); }

    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    StreamEffects effects;
    StreamMonitor monitor{{&input, [this] {
                               if (encoder) encoder->updateMonitorPump();
                           }}};
    std::atomic<bool> capturing{true};
    StreamTestPeer peer;
    std::unique_ptr<StreamEncoder> encoder;
};

} // namespace

TEST_F(StreamEncoderTest, SendsTheSourceHeadThenTheProgrammeAsAAC) {
    ToneWriter writer(input.tap());
    Settings::setText("enc.mount", "live"); // the slash is put in front
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    start();
    EXPECT_TRUE(phaseIs({Kind::live})) << now();
    ASSERT_EQ(peer.requests.size(), 1);
    const QByteArray expected =
        "PUT /live HTTP/1.1\r\n"
        "Host: 127.0.0.1:" + QByteArray::number(peer.port()) + "\r\n"
        "Authorization: Basic " + QByteArray("source:geheim").toBase64() + "\r\n"
        "User-Agent: Vorn Playout\r\n"
        "Content-Type: audio/aac\r\n"
        "Ice-Name: Vorn Playout\r\n"
        "Ice-Public: 0\r\n"
        "Ice-Audio-Info: ice-samplerate=48000;ice-bitrate=128;ice-channels=2\r\n"
        "Ice-Bitrate: 128\r\n"
        "Expect: 100-continue\r\n\r\n";
    EXPECT_EQ(peer.requests[0], expected);
    EXPECT_TRUE(encoder->liveSince().has_value());
    const QString line = QStringLiteral("Streaming-encoder live: 127.0.0.1:%1/live · AAC 128 kbit/s").arg(peer.port());
    EXPECT_EQ(logCount(AppLog::Kind::info, line), 1);
    // The head itself, with its password, is never in the log.
    for (const auto& logged : AppLog::shared().lines()) EXPECT_FALSE(logged.text.contains("Authorization"));

    pause(2000);
    encoder->stop();
    EXPECT_TRUE(phaseIs({Kind::off})) << now();
    EXPECT_FALSE(encoder->liveSince().has_value());
    QTemporaryDir folder;
    const QString path = folder.filePath("body.aac");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(peer.body());
    file.close();
    const ProbedStream probed = probeAudio(path);
    EXPECT_EQ(probed.codec, "aac");
    EXPECT_EQ(probed.profile, "LC");
    EXPECT_EQ(probed.sampleRate, 48000);
    EXPECT_EQ(probed.channels, 2);
    const Decoded decoded = decodeAudio(path);
    EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
    // About the two seconds that were live (a busy machine may add to them), the tone at its level.
    EXPECT_GT(double(decoded.frames()), 1.6 * 48000);
    EXPECT_LT(double(decoded.frames()), 3.5 * 48000);
    double sum = 0;
    for (size_t i = 4800; i < decoded.frames(); ++i) sum += double(decoded.left[i]) * decoded.left[i];
    EXPECT_NEAR(std::sqrt(sum / double(decoded.frames() - 4800)), 0.3 / std::sqrt(2.0), 0.01);
}

TEST_F(StreamEncoderTest, EveryAnswerGetsItsPhase) {
    const QByteArray longAnswer(5000, 'x');
    struct Case {
        QByteArray answer;
        bool close;
        StreamEncoder::Phase phase;
    };
    const std::vector<Case> cases = {
        {ok("ICY 200 OK"), false, {Kind::live}},
        {ok("HTTP/1.1 100 Continue"), false, {Kind::live}},
        {ok("HTTP/1.0 500 Internal Server Error"), true, StreamEncoder::Phase::waiting("HTTP/1.0 500 Internal Server Error")},
        {ok("HTTP/1.1 403 Forbidden"), true, StreamEncoder::Phase::waiting("mountpoint /stream is bezet of niet toegestaan")},
        {QByteArray("\x01\x02 garbage\xff\r\nmore"), true, StreamEncoder::Phase::waiting(QString::fromUtf8("\x01\x02 garbage\xEF\xBF\xBD"))},
        {QByteArray(), true, StreamEncoder::Phase::waiting("geen antwoord van de server")},
        {longAnswer, true, StreamEncoder::Phase::waiting(QString(4096, 'x'))},
        {ok("HTTP/1.1"), true, StreamEncoder::Phase::waiting("HTTP/1.1")},
        {ok("HTTP/1.1 99999999999999999999 Huge"), true, StreamEncoder::Phase::waiting("HTTP/1.1 99999999999999999999 Huge")},
        {ok("HTTP/1.1 2OO OK"), true, StreamEncoder::Phase::waiting("HTTP/1.1 2OO OK")},
        {QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"), true,
         StreamEncoder::Phase::waiting("server heeft de verbinding gesloten")},
    };
    ToneWriter writer(input.tap());
    for (const Case& c : cases) {
        peer.respond = [&c](const QByteArray&) { return Reply{c.answer, c.close}; };
        encoder.reset();
        start();
        EXPECT_TRUE(phaseIs(c.phase)) << c.answer.left(40).toStdString() << " → " << now();
        if (c.phase.kind == Kind::waiting) {
            EXPECT_EQ(logCount(AppLog::Kind::warning, "Streaming-encoder: " + c.phase.reason + " – opnieuw over 5 s"), 1)
                << c.answer.left(40).toStdString();
        }
    }
}

TEST_F(StreamEncoderTest, AWrongLoginEndsWithoutARetryAndOneErrorLine) {
    peer.respond = [](const QByteArray&) { return Reply{ok("HTTP/1.1 401 Unauthorized")}; };
    start();
    const auto refused = StreamEncoder::Phase::waiting("Server weigert: wachtwoord of gebruiker klopt niet");
    EXPECT_TRUE(phaseIs(refused)) << now();
    pause(5600);
    EXPECT_EQ(peer.requests.size(), 1);
    EXPECT_EQ(encoder->phase(), refused);
    EXPECT_EQ(logCount(AppLog::Kind::error, "Streaming-encoder: wachtwoord geweigerd door 127.0.0.1"), 1);
    // start() after such an end tries again.
    encoder->start();
    EXPECT_TRUE(settle([&] { return peer.requests.size() == 2; }));
}

TEST_F(StreamEncoderTest, ATakenMountIsTriedAgainEveryFiveSeconds) {
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    peer.respond = [&](const QByteArray&) {
        times << clock.elapsed();
        return Reply{ok("HTTP/1.1 403 Forbidden")};
    };
    start();
    ASSERT_TRUE(settle([&] { return times.size() == 3; }, 12000));
    // Five seconds apart; a busy machine may add to them.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(times[i] - times[i - 1], 4900);
        EXPECT_LT(times[i] - times[i - 1], 6500);
    }
    EXPECT_TRUE(phaseIs(StreamEncoder::Phase::waiting("mountpoint /stream is bezet of niet toegestaan"))) << now();
}

TEST_F(StreamEncoderTest, ASilentServerIsStreamedToAfterThreeSecondsUntilItCloses) {
    ToneWriter writer(input.tap());
    peer.respond = [](const QByteArray&) { return Reply{QByteArray(), false}; };
    QElapsedTimer clock;
    clock.start();
    start();
    ASSERT_TRUE(phaseIs({Kind::connecting}));
    ASSERT_TRUE(phaseIs({Kind::live}, 5000)) << now();
    EXPECT_GE(clock.elapsed(), 2950);
    EXPECT_LT(clock.elapsed(), 4500);
    EXPECT_TRUE(settle([&] { return peer.body().size() > 1000; }));
    std::vector<Kind> phases;
    QObject::connect(encoder.get(), &StreamEncoder::phaseChanged, [&] { phases.push_back(encoder->phase().kind); });
    peer.closeAll();
    EXPECT_TRUE(phaseIs(StreamEncoder::Phase::waiting("server heeft de verbinding gesloten"))) << now();
    EXPECT_FALSE(encoder->liveSince().has_value());
    // The retry after the close: a second source head within the 5 s delay (with room for
    // a loaded machine), connecting and then live again.
    ASSERT_EQ(peer.requests.size(), 1);
    EXPECT_TRUE(settle([&] { return peer.requests.size() == 2; }, 8000));
    EXPECT_TRUE(peer.requests.value(1).startsWith("PUT /stream HTTP/1.1\r\n"));
    ASSERT_TRUE(phaseIs({Kind::live}, 6000)) << now();
    EXPECT_EQ(phases, (std::vector<Kind>{Kind::waiting, Kind::connecting, Kind::live}));
}

TEST_F(StreamEncoderTest, WithTheProgrammeInputOffItWaitsAndTriesEveryFiveSeconds) {
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    create({}); // the input's own answer: it was never started
    encoder->start();
    const auto off = StreamEncoder::Phase::waiting("program-ingang staat uit");
    EXPECT_TRUE(phaseIs(off)) << now();
    const QString line = "Streaming-encoder: program-ingang staat uit – opnieuw over 5 s";
    EXPECT_EQ(logCount(AppLog::Kind::warning, line), 1);
    EXPECT_TRUE(settle([&] { return logCount(AppLog::Kind::warning, line) == 2; }, 6000));
    EXPECT_TRUE(peer.requests.isEmpty());
}

TEST_F(StreamEncoderTest, SettingsTheHeadCannotCarryEndItWithoutARetry) {
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    const std::vector<std::pair<QString, QString>> cases = {
        {"enc.mount", "/stream\r\nX-Evil: 1"}, {"enc.host", "127.0.0.1\nX"}, {"enc.user", "source\rX"},
        {"enc.name", "Vorn\x7f"},
    };
    for (const auto& [key, value] : cases) {
        Settings::setText("enc.host", "127.0.0.1");
        Settings::remove("enc.mount");
        Settings::remove("enc.user");
        Settings::remove("enc.name");
        Settings::setText(key, value);
        encoder.reset();
        start();
        EXPECT_TRUE(phaseIs(StreamEncoder::Phase::waiting("Ongeldige instelling: " + key))) << key.toStdString() << " " << now();
    }
    Settings::setText("enc.host", "  ");
    encoder.reset();
    start();
    EXPECT_TRUE(phaseIs(StreamEncoder::Phase::waiting("Geen server ingesteld"))) << now();
    pause(300);
    EXPECT_TRUE(peer.requests.isEmpty());
    for (const auto& logged : AppLog::shared().lines()) EXPECT_NE(logged.kind, AppLog::Kind::warning) << logged.text.toStdString();
}

TEST_F(StreamEncoderTest, StoredValuesTheHeadReadsAndTheirDefaults) {
    ToneWriter writer(input.tap());
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    auto headFor = [&](const std::function<void()>& store) -> QByteArray {
        for (const char* key : {"enc.host", "enc.port", "enc.mount", "enc.bitrate", "stream.host", "stream.port",
                                "stream.mount"})
            Settings::remove(key);
        Settings::setText("enc.host", "127.0.0.1");
        Settings::setInteger("enc.port", peer.port());
        store();
        encoder.reset();
        const qsizetype earlier = peer.requests.size();
        start();
        settle([&] { return peer.requests.size() > earlier || encoder->phase().kind == Kind::waiting; });
        return peer.requests.value(earlier);
    };
    const QByteArray port = QByteArray::number(peer.port());
    // No encoder host: the stream-title server's; its port and mount too.
    QByteArray head = headFor([&] {
        Settings::remove("enc.host");
        Settings::remove("enc.port");
        Settings::setText("stream.host", "127.0.0.1");
        Settings::setInteger("stream.port", peer.port());
        Settings::setText("stream.mount", "radio");
    });
    EXPECT_TRUE(head.startsWith("PUT /radio HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n")) << head.toStdString();
    // A port that is not a number falls back too; a bit rate that is not one is 128.
    head = headFor([&] {
        Settings::setText("enc.port", "abc");
        Settings::setInteger("stream.port", peer.port());
        Settings::setText("enc.bitrate", "x");
    });
    EXPECT_TRUE(head.contains("Host: 127.0.0.1:" + port + "\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("ice-bitrate=128;")) << head.toStdString();
    EXPECT_TRUE(head.contains("Ice-Bitrate: 128\r\n"));
    head = headFor([] { Settings::setInteger("enc.bitrate", 320); });
    EXPECT_TRUE(head.contains("Ice-Audio-Info: ice-samplerate=48000;ice-bitrate=320;ice-channels=2\r\n"));
    // An empty stored encoder host is a host of its own: none.
    headFor([] {
        Settings::setText("enc.host", "");
        Settings::setText("stream.host", "127.0.0.1");
    });
    EXPECT_TRUE(phaseIs(StreamEncoder::Phase::waiting("Geen server ingesteld"))) << now();

    // A port above 65535 connects to 65535 and is named as stored.
    Settings::setText("enc.host", "127.0.0.1");
    StreamTestPeer highest(65535);
    if (!highest.listening()) GTEST_SKIP() << "port 65535 is taken on this machine";
    highest.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    Settings::setInteger("enc.port", 70000);
    encoder.reset();
    start();
    ASSERT_TRUE(settle([&] { return !highest.requests.isEmpty(); })) << now();
    EXPECT_TRUE(highest.requests[0].contains("Host: 127.0.0.1:70000\r\n"));
}

TEST_F(StreamEncoderTest, APortThatCannotBeReachedIsRetriedWithTheNetworksReason) {
    Settings::setInteger("enc.port", 0);
    start();
    ASSERT_TRUE(settle([&] { return encoder->phase().kind == Kind::waiting; })) << now();
    EXPECT_FALSE(encoder->phase().reason.isEmpty());
    EXPECT_EQ(logCount(AppLog::Kind::warning, "Streaming-encoder: " + encoder->phase().reason + " – opnieuw over 5 s"), 1);
}

TEST_F(StreamEncoderTest, AServerThatStopsReadingPausesTheEncodingAndHoldsUpNoOne) {
    Settings::setInteger("enc.bitrate", 320);
    ToneWriter writer(input.tap(), 10); // half of what one 50 ms pull can take
    peer.respond = [](const QByteArray&) {
        Reply reply{ok(), false};
        reply.stopReading = true;
        return reply;
    };
    start();
    ASSERT_TRUE(phaseIs({Kind::live})) << now();
    // Once the kernel's buffers and 256 KiB more are full, the encoder leaves the tap
    // alone: the writer goes on and the tap keeps only its newest 8 s, never waiting.
    auto untouched = [&] {
        const AudioTap::State state = input.tap().state();
        return state.write - state.read == AudioTap::capacity;
    };
    // A full tap alone may also be an encoder thread that a busy machine held up for a
    // moment: it must stay full.
    QElapsedTimer fullFor;
    auto untouchedForASecond = [&] {
        if (!untouched()) {
            fullFor.invalidate();
            return false;
        }
        if (!fullFor.isValid()) fullFor.start();
        return fullFor.elapsed() >= 1000;
    };
    ASSERT_TRUE(settle(untouchedForASecond, 120000)) << "the encoder kept reading";
    // From then on it takes at most what the kernel lets through now and then (it may
    // compact a full receive queue and open the window a little), and the writer never
    // waits: the tap stays full and keeps dropping its oldest audio.
    const int64_t overrunsBefore = input.tap().state().overruns;
    int64_t leastFill = AudioTap::capacity;
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 1000) {
        const AudioTap::State state = input.tap().state();
        leastFill = std::min(leastFill, state.write - state.read);
        pause(20);
    }
    EXPECT_GE(leastFill, AudioTap::capacity / 2);
    EXPECT_GT(input.tap().state().overruns, overrunsBefore);
    EXPECT_EQ(encoder->phase().kind, Kind::live);
    // The encoder's thread still answers at once.
    QElapsedTimer clock;
    clock.start();
    encoder->stop();
    EXPECT_TRUE(phaseIs({Kind::off}, 1000)) << now();
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(StreamEncoderTest, SentBytesMovesInSteps64KiBApart) {
    Settings::setInteger("enc.bitrate", 320);
    ToneWriter writer(input.tap(), 4);
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    start();
    ASSERT_TRUE(phaseIs({Kind::live})) << now();
    QList<qint64> published;
    QObject::connect(encoder.get(), &StreamEncoder::sentBytesChanged, [&] { published << encoder->sentBytes(); });
    ASSERT_TRUE(settle([&] { return published.size() >= 3; }, 15000));
    // One value per step, none skipped: each is the count at the write that crossed into
    // its step (how far past the step depends on how much one write sent).
    for (qsizetype i = 0; i < published.size(); ++i) EXPECT_EQ(published[i] / 65536, i + 1) << published[i];
    // All of it reached the server, besides what is still on its way.
    EXPECT_LE(published.last(), peer.body().size() + 65536);
}

TEST_F(StreamEncoderTest, TheMeterHearsTheStreamThroughItsPlugInsWhetherOrNotItIsSent) {
    ToneWriter writer(input.tap());
    auto gain = std::make_shared<GainUnit>(0.5f);
    ASSERT_TRUE(effects.rebuild({gain}, 48000).empty());
    input.meter().startUnit(48000, 20);
    create([this] { return capturing.load(); });
    ProgramInput::Hooks hooks;
    hooks.updateMonitorPump = [this] { encoder->updateMonitorPump(); };
    input.setHooks(hooks);
    auto level = [&] { return input.meter().sharedState().envL; };
    auto stamp = [&] { return input.meter().sharedState().stamp; };
    // 0.3 through the plug-in's 0.5: −16.5 dBFS.
    const double expected = 20 * std::log10(0.15);
    input.setMeterSource(ProgramInput::MeterSource::stream);
    EXPECT_TRUE(settle([&] { return std::fabs(level() - expected) < 0.5; })) << level();

    // Live, the encoding pump feeds it.
    peer.respond = [](const QByteArray&) { return Reply{ok(), false}; };
    encoder->start();
    ASSERT_TRUE(phaseIs({Kind::live})) << now();
    double seen = stamp();
    EXPECT_TRUE(settle([&] { return stamp() > seen + 0.2; }));
    EXPECT_NEAR(level(), expected, 0.5);
    // After the server went, the 20 ms pump takes over again.
    peer.closeAll();
    ASSERT_TRUE(phaseIs(StreamEncoder::Phase::waiting("server heeft de verbinding gesloten"))) << now();
    seen = stamp();
    EXPECT_TRUE(settle([&] { return stamp() > seen + 0.2; }));
    EXPECT_TRUE(input.tap().state().active);

    // Another meter source: the pump stops and the tap is switched off.
    encoder->stop();
    input.setMeterSource(ProgramInput::MeterSource::input);
    EXPECT_TRUE(settle([&] { return !input.tap().state().active; }));
    seen = stamp();
    pause(300);
    EXPECT_EQ(stamp(), seen);
}
