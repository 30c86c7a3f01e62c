// The stream encoder with the real programme input on a JACK dummy server: a stand-in
// console plays a tone into the input, the encoder streams it to a real icecast2, and
// a change of the server's rate starts the stream again at the new rate.
#include "Broadcast/StreamEncoder.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/AudioProbe.h"
#include "Broadcast/StreamMonitor.h"
#include "Core/Keychain.h"
#include "Core/Settings.h"
#include "Plugins/StreamEffects.h"
#include "support/IcecastServer.h"
#include "support/JackDBusServer.h"
#include "support/JackServer.h"
#include "support/KeyringSession.h"
#include "support/StreamTestPeer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Kind = StreamEncoder::Phase::Kind;

namespace {

// The programme chain as the application has it, on whichever server is selected.
struct Programme {
    // Destruction runs from the last member to the first, so the encoder goes before the input,
    // output, tool, effects and monitor it points to.
    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    StreamEffects effects;
    // The encoder is declared further down, so this callback may be made here but not called until
    // construction is complete.
    StreamMonitor monitor{{&input, [this] { encoder.updateMonitorPump(); }}};
    StreamEncoder encoder{StreamEncoder::Chain{&input, &output, &tool, &effects, &monitor, {}}};
};

// Leaves out the samples before the given index and sums in double, so that many small squares do
// not lose precision.
double rms(const std::vector<float>& samples, size_t from) {
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    // The size is compared before subtracting because both are unsigned: with 100 samples and a
    // start of 4800 the difference would wrap around. Such a short input gives 0.
    return samples.size() > from ? std::sqrt(sum / double(samples.size() - from)) : 0;
}

} // namespace

TEST(StreamEncoderJack, StreamsTheProgrammeInputToIcecast) {
    ASSERT_TRUE(JackServer::shared().running());
    KeyringSession::shared();
    // The encoder logs in with the stored password, so it has to be the one this icecast expects
    // from a source.
    ASSERT_TRUE(Keychain::write(IcecastServer::sourcePassword, "encoder"));
    IcecastServer icecast;
    icecast.start();
    // The card is there before the programme is created, so the input finds the device named in
    // the settings when it starts.
    ToneCard card("vorn-test-console", 2, 0.25);
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", icecast.port());

    Programme programme;
    // Its creation schedules its start on the main queue.
    ASSERT_TRUE(settle([&] { return programme.input.hasUnit(); })) << programme.input.status().toStdString();
    QElapsedTimer clock;
    clock.start();
    programme.encoder.start();
    ASSERT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::live; }, 5000))
        << programme.encoder.phase().reason.toStdString();
    // Retries come five seconds apart, so going live sooner means that the first attempt
    // succeeded.
    EXPECT_LT(clock.elapsed(), 5000);
    // No mount or bit rate is stored here, so /stream and 128 are the encoder's defaults.
    const QString line =
        QStringLiteral("Streaming-encoder live: 127.0.0.1:%1/stream · AAC 128 kbit/s").arg(icecast.port());
    EXPECT_EQ(logCount(AppLog::Kind::info, line), 1);

    QJsonObject status;
    // The assignment inside the condition keeps the first status that is not empty for the checks
    // below. Icecast may list the mount a little after the encoder calls itself live.
    ASSERT_TRUE(settle([&] { return !(status = icecast.mountStatus("/stream")).isEmpty(); }, 5000));
    EXPECT_EQ(status["server_name"].toString(), "Vorn Playout");
    EXPECT_EQ(status["audio_info"].toString(), "ice-samplerate=48000;ice-bitrate=128;ice-channels=2");

    const ProbedStream probed = probeAudio(icecast.url("/stream").toString());
    EXPECT_EQ(probed.codec, "aac");
    EXPECT_EQ(probed.profile, "LC");
    EXPECT_EQ(probed.sampleRate, 48000);
    EXPECT_EQ(probed.channels, 2);
    // What a listener hears: the console's tone, at its level, in both channels.
    const Decoded heard = decodeAudio(icecast.url("/stream").toString(), {}, 2);
    EXPECT_TRUE(heard.errors.isEmpty()) << heard.errors.toStdString();
    // More than one second, so that plenty is left to measure after the first 4800 frames are
    // skipped.
    ASSERT_GT(heard.frames(), size_t(48000));
    // A sine's RMS is its amplitude divided by the square root of two, here about 0.177. The
    // skipped 4800 frames are the first tenth of a second, where the codec's start could lower the
    // result.
    EXPECT_NEAR(rms(heard.left, 4800), 0.25 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(rms(heard.right, 4800), 0.25 / std::sqrt(2.0), 0.01);

    programme.encoder.stop();
    EXPECT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::off; }));
    // Going off must also end the source connection, as icecast drops the mount only then.
    EXPECT_TRUE(settle([&] { return icecast.mountStatus("/stream").isEmpty(); }, 5000));
}

TEST(StreamEncoderJack, ANewServerRateStartsTheStreamAgainAtThatRate) {
    KeyringSession::shared();
    JackDBusServer server(QStringLiteral("vorn-test-encoder-rate"), 48000, 2, 0);
    server.select();
    server.start();
    ToneCard card("vorn-test-console", 2, 0.25);
    StreamTestPeer peer;
    peer.respond = [](const QByteArray&) { return StreamTestPeer::Reply{StreamTestPeer::head("HTTP/1.1 200 OK"), false}; };
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    Settings::setText("enc.host", "127.0.0.1");
    Settings::setInteger("enc.port", peer.port());

    Programme programme;
    // Its creation schedules its start on the main queue.
    ASSERT_TRUE(settle([&] { return programme.input.hasUnit(); })) << programme.input.status().toStdString();
    programme.encoder.start();
    ASSERT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::live; }, 5000));
    // This second of streaming is what the first body is measured against at the end: about 48000
    // frames.
    pause(1000);

    server.switchRate(44100);
    // The rate stands in the source head, which is sent once per connection, so a new rate shows
    // as a second request.
    ASSERT_TRUE(settle([&] { return peer.requests.size() == 2; }, 10000));
    EXPECT_TRUE(peer.requests[0].contains("ice-samplerate=48000;"));
    EXPECT_TRUE(peer.requests[1].contains("ice-samplerate=44100;")) << peer.requests[1].toStdString();
    EXPECT_EQ(programme.input.sampleRate(), 44100);
    // The second request alone does not mean live: the answer still has to be handled before the
    // next pause can count as streamed time.
    ASSERT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::live; }, 5000));
    pause(1500);
    programme.encoder.stop();
    // Waits for off before the bodies are read, so the second one is complete.
    ASSERT_TRUE(settle([&] { return programme.encoder.phase().kind == Kind::off; }));

    QTemporaryDir folder;
    // Takes a connection's index in order of arrival, writes its body to a file of its own and
    // returns the number of decoded frames. The rate is checked on the way, because a frame count
    // means a duration only at a known rate.
    auto decodedLength = [&](int connection, int expectedRate) {
        const QString path = folder.filePath(QStringLiteral("body%1.aac").arg(connection));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(peer.bodies[connection]);
        // Closing flushes the file, without which the probe could read a shortened body.
        file.close();
        EXPECT_EQ(probeAudio(path).sampleRate, expectedRate) << connection;
        const Decoded decoded = decodeAudio(path);
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.toStdString();
        return decoded.frames();
    };
    // The first connection carries only 48 kHz audio: about the second before the
    // switch, not the 44.1 kHz blocks after it played too fast.
    EXPECT_NEAR(double(decodedLength(0, 48000)), 48000, 0.5 * 48000);
    // The 1.5 s pause gives 66150 frames at 44.1 kHz. The margin of 26460 accepts 39690 to 92610,
    // as going live and stopping take time of their own.
    EXPECT_NEAR(double(decodedLength(1, 44100)), 1.5 * 44100, 0.6 * 44100);
}
