// The voice-track recorder on a JACK dummy server: a stand-in microphone card whose
// channels each carry a tone of their own, takes as ffmpeg reads them, the errors the
// recording window shows, the meter, a disk that fills and a server that goes and
// comes back.
#include "Broadcast/VoiceRecorder.h"

#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/AudioProbe.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "support/FaultMount.h"
#include "support/JackDBusServer.h"
#include "support/JackServer.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Channel k (1-based) plays a sine of 220·k Hz at 0.8/k; `level` scales them all.
class MicrophoneCard {
public:
    // The ports exist and the callback is set before the client is activated: JACK takes a process
    // callback only from an inactive client, and play walks the port list from its own thread
    // without a lock.
    MicrophoneCard(const QString& name, int channels) : client(name) {
        for (int i = 1; i <= channels; ++i) client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, play, this);
        client.activate();
    }
    // Depends on nothing but channel and frame, so a test can work out what a take should hold:
    // channel 2 is 440 Hz at 0.4, channel 4 is 880 Hz at 0.2. The 48000 is fixed; on a server at
    // 44100 the pitch drops to about 202 Hz for channel 1, while the amplitude stays the same.
    static float value(int channel, uint64_t frame) {
        return float(0.8 / channel * std::sin(2 * M_PI * 220.0 * channel * double(frame) / 48000));
    }
    // Atomic because the test thread sets it while the JACK thread reads it. It is read for each
    // sample, so a change can land in the middle of a period.
    std::atomic<float> level{1};
    JackTestClient client;

private:
    static int play(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<MicrophoneCard*>(arg);
        for (size_t p = 0; p < self->client.ports.size(); ++p) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->client.ports[p], frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = self->level * value(int(p) + 1, self->position + i);
        }
        // Moved on once per period, after the last port, so that the channels share one frame
        // count and each tone runs on without a jump between periods.
        self->position += frames;
        return 0;
    }
    // Touched by the process callback alone, hence a plain integer.
    uint64_t position = 0;
};

// A sine of peak A gives A / √2, so 0.4 reads as about 0.283. An empty vector gives 0 instead of
// dividing zero by zero.
double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float v : samples) sum += double(v) * v;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Gives each test a four-channel card, already stored as the chosen device, and a meter timer that
// the test ticks by hand. The recorder is declared last so that it is destroyed first, while the
// card and the timer it was given still exist.
class VoiceRecorderJack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        card = std::make_unique<MicrophoneCard>("vorn-test-microphone", 4);
        Settings::setText("vt.device", "vorn-test-microphone");
    }
    // The new recorder is built before the assignment destroys the previous one, so for a moment
    // there are two. A reference from an earlier call is dead after this.
    VoiceRecorder& make() {
        recorder = std::make_unique<VoiceRecorder>(VoiceRecorder::Options{meter.factory(), "Vorn voicetrack"});
        return *recorder;
    }
    // An error becomes an empty path, so a failed start shows up in the comparison that follows
    // instead of as an exception from std::get.
    static QString pathOf(const std::variant<QString, VoiceRecorder::RecordError>& started) {
        return std::holds_alternative<QString>(started) ? std::get<QString>(started) : QString();
    }

    ManualTimer meter;
    std::unique_ptr<MicrophoneCard> card;
    std::unique_ptr<VoiceRecorder> recorder;
};

} // namespace

TEST_F(VoiceRecorderJack, ATakeIsTheChosenChannelOnBothSidesIn24BitStereo) {
    // The take's file name carries the date and time, so the clock is held still to make the whole
    // path predictable.
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30)));
    Settings::setInteger("vt.channel", 1); // the second channel: 440 Hz at 0.4
    VoiceRecorder& voice = make();
    EXPECT_EQ(std::get<VoiceRecorder::RecordError>(voice.startRecording("x")), VoiceRecorder::RecordError::notMonitoring);
    EXPECT_EQ(VoiceRecorder::description(VoiceRecorder::RecordError::notMonitoring), "De microfooningang staat niet aan");
    voice.startMonitoring();
    ASSERT_TRUE(voice.monitoring()) << voice.status().toStdString();
    EXPECT_EQ(voice.status(), "vorn-test-microphone · kanaal 2");
    EXPECT_EQ(voice.sampleRate(), 48000);

    const QString path = pathOf(voice.startRecording("Intro: A/B"));
    // The colon and the slash of the title each become a hyphen, and the time is written with
    // dots.
    EXPECT_EQ(path, VoiceRecorder::folder() + "/2024-05-01 10.15.30 Intro- A-B.wav");
    EXPECT_TRUE(voice.recording());
    EXPECT_EQ(std::get<VoiceRecorder::RecordError>(voice.startRecording("y")), VoiceRecorder::RecordError::busy);
    EXPECT_EQ(VoiceRecorder::description(VoiceRecorder::RecordError::busy), "Er loopt al een opname");
    // Two seconds on disk, however long a busy machine takes to get them there.
    ASSERT_TRUE(settle([&] {
        // The wait ticks the meter itself on every look, since the timer is in the test's hands.
        meter.tick();
        return voice.seconds() >= 2.0;
    }, 20000)) << voice.seconds();
    const auto take = voice.stopRecording();
    ASSERT_TRUE(take);
    EXPECT_EQ(take->path, path);
    EXPECT_GE(take->seconds, voice.seconds() - 0.1);
    EXPECT_LT(take->seconds, 3.0);
    EXPECT_FALSE(voice.recording());
    EXPECT_FALSE(voice.stopRecording()); // nothing more to stop

    const ProbedStream probed = probeAudio(path);
    EXPECT_EQ(probed.codec, "pcm_s24le");
    EXPECT_EQ(probed.channels, 2);
    EXPECT_EQ(probed.sampleRate, 48000);
    EXPECT_EQ(probed.bitsPerSample, 24);
    const Decoded decoded = decodeAudio(path);
    // One frame lasts about 21 µs, so a tolerance of 1 µs means that the reported length must
    // match the file to the frame.
    EXPECT_NEAR(double(decoded.frames()) / 48000, take->seconds, 1e-6);
    EXPECT_EQ(decoded.left, decoded.right);
    // About 0.283. The neighbouring channels would give 0.566 and 0.189, so this also proves that
    // the right channel was recorded.
    EXPECT_NEAR(rms(decoded.left), 0.4 / std::sqrt(2.0), 0.005);
}

TEST_F(VoiceRecorderJack, ATakeNeverReplacesAFile) {
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30))); // both in one second
    VoiceRecorder& voice = make();
    voice.startMonitoring();
    ASSERT_TRUE(voice.monitoring());
    const QString first = pathOf(voice.startRecording("Link"));
    // Stopped at once: a valid file of next to nothing.
    const auto short_ = voice.stopRecording();
    ASSERT_TRUE(short_);
    EXPECT_LT(short_->seconds, 0.1);
    EXPECT_EQ(probeAudio(first).codec, "pcm_s24le");
    // Title and second are the same as for the first take, which leaves only a number to tell the
    // names apart; counting starts at (2) because the first file has none.
    const QString second = pathOf(voice.startRecording("Link"));
    voice.stopRecording();
    const QString third = pathOf(voice.startRecording("Link"));
    voice.stopRecording();
    EXPECT_EQ(second, VoiceRecorder::folder() + "/2024-05-01 10.15.30 Link (2).wav");
    EXPECT_EQ(third, VoiceRecorder::folder() + "/2024-05-01 10.15.30 Link (3).wav");
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST_F(VoiceRecorderJack, DeviceAndChannelAsStoredOrTheNearestThereIs) {
    struct Case {
        QString device, channel, status;
    };
    // The stored channel counts from 0 and the status from 1. On this card of four, 99 comes down
    // to the last channel, while a negative number and text that is no number both end at the
    // first.
    const std::vector<Case> cases = {
        {"vorn-test-microphone", "99", "vorn-test-microphone · kanaal 4"},
        {"vorn-test-microphone", "-3", "vorn-test-microphone · kanaal 1"},
        {"vorn-test-microphone", "abc", "vorn-test-microphone · kanaal 1"},
        {"vorn-test-weg", "0", "system · kanaal 1"}, // not connected: the first input
    };
    for (const Case& c : cases) {
        Settings::setText("vt.device", c.device);
        Settings::setText("vt.channel", c.channel);
        VoiceRecorder& voice = make();
        voice.startMonitoring();
        EXPECT_EQ(voice.status(), c.status) << c.device.toStdString() << " " << c.channel.toStdString();
        voice.stopMonitoring();
        EXPECT_EQ(voice.status(), "Uit");
        EXPECT_FALSE(voice.monitoring());
    }
}

TEST_F(VoiceRecorderJack, TheMeterJumpsUpAndFallsThirtyDecibelsASecond) {
    VoiceRecorder& voice = make();
    Settings::setInteger("vt.channel", 0);
    card->level = 1.25; // 0.8 × 1.25: full scale
    voice.startMonitoring();
    pause(200);
    meter.tick();
    EXPECT_NEAR(voice.level(), 0.0, 0.1);
    card->level = 0;
    pause(200);
    meter.tick(); // what came since the last look: silence, and some of the tone before
    double previous = voice.level();
    // Three decibels a tick is thirty a second at ten ticks a second. These 29 ticks take off 87
    // dB, which from a start near full scale stays above the floor of −100, so every step is a
    // full one.
    for (int tick = 2; tick <= 30; ++tick) {
        meter.tick();
        EXPECT_NEAR(voice.level(), previous - 3, 1e-9) << tick;
        previous = voice.level();
    }
    EXPECT_LE(voice.level(), -84);
    for (int tick = 0; tick < 10; ++tick) meter.tick();
    // Ten more ticks would take off another 30 dB, so the level has met its floor and rests
    // exactly on it.
    EXPECT_EQ(voice.level(), -100);
    voice.stopMonitoring();
    // Stopping sets the level to a resting value of its own, which is not the floor of the fall.
    EXPECT_EQ(voice.level(), -90);
}

TEST_F(VoiceRecorderJack, AFullDiskIsSaidOnceAndTheTakeCountsOnlyWhatIsOnIt) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root";
    // The folder has to exist before a disk can be mounted on it.
    QDir().mkpath(VoiceRecorder::folder());
    FaultMount mount;
    ASSERT_TRUE(mount.smallDisk(VoiceRecorder::folder(), 256)); // about 0.9 s of 24-bit stereo
    VoiceRecorder& voice = make();
    voice.startMonitoring();
    const QString path = pathOf(voice.startRecording("vol"));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(settle([&] { return voice.status().startsWith("Schrijven mislukt: "); }, 5000)) << voice.status().toStdString();
    // The take runs on against the full disk, which gives a repeated error time to appear in the
    // log before the count below.
    pause(500);
    const auto take = voice.stopRecording();
    ASSERT_TRUE(take);
    const int errors = int(std::count_if(AppLog::shared().lines().begin(), AppLog::shared().lines().end(), [](const auto& line) {
        return line.kind == AppLog::Kind::error && line.text.contains("schrijven mislukt");
    }));
    EXPECT_EQ(errors, 1);
    // What reached the disk, and no more.
    const double onDisk = double((QFileInfo(path).size() - 44) / 6) / 48000;
    EXPECT_NEAR(take->seconds, onDisk, 0.05);
    EXPECT_LT(take->seconds, 1.0);
    // And the file reads as what it holds.
    EXPECT_NEAR(double(decodeAudio(path).frames()) / 48000, take->seconds, 0.05);
}

// Not on the shared server: this one is stopped during a take.
TEST(VoiceRecorderJackLoss, AServerThatGoesAwayKeepsTheTake) {
    JackServer server(QStringLiteral("vorn-test-voice-loss"), 48000, 2, 2);
    server.select();
    server.start();
    ManualTimer meter;
    VoiceRecorder voice(VoiceRecorder::Options{meter.factory(), "Vorn voicetrack"});
    voice.startMonitoring();
    ASSERT_TRUE(voice.monitoring()) << voice.status().toStdString();
    const auto started = voice.startRecording("weg");
    ASSERT_TRUE(std::holds_alternative<QString>(started));
    pause(500);
    server.stop();
    pause(500);
    // The loss is looked for after a tick, and the take is still open at this point: stopping it
    // must work without a server.
    meter.tick();
    EXPECT_EQ(voice.status(), "JACK niet beschikbaar");
    const auto take = voice.stopRecording();
    ASSERT_TRUE(take);
    EXPECT_TRUE(decodeAudio(take->path).errors.isEmpty());
    EXPECT_EQ(probeAudio(take->path).codec, "pcm_s24le");
}

// Killed under a take, and another server of the same name started: the recorder
// hears its channel again by itself, on the port it had, and the take goes on.
TEST(VoiceRecorderJackLoss, AServerThatComesBackIsHeardAgainAndTheTakeGoesOn) {
    JackServer server(QStringLiteral("vorn-test-voice-loss"), 48000, 2, 2);
    server.select();
    server.start();
    ManualTimer meter;
    VoiceRecorder voice(VoiceRecorder::Options{meter.factory(), "Vorn voicetrack"});
    voice.startMonitoring();
    ASSERT_EQ(voice.status(), "system · kanaal 1");
    const auto started = voice.startRecording("terug");
    ASSERT_TRUE(std::holds_alternative<QString>(started));
    pause(300);

    server.kill();
    EXPECT_TRUE(settle([&] {
        meter.tick();
        return voice.status() == "JACK niet beschikbaar";
    }, 5000));
    server.start();
    ASSERT_TRUE(settle([&] {
        meter.tick();
        return voice.status() == "system · kanaal 1";
    }, 10000)) << voice.status().toStdString();
    EXPECT_TRUE(voice.monitoring());
    EXPECT_TRUE(voice.recording());

    // Made only now, because a client of the killed server would not carry over to the new one.
    MicrophoneCard microphone("vorn-test-microphone", 1); // 220 Hz at 0.8
    ASSERT_TRUE(microphone.client.connect("vorn-test-microphone:capture_1", "Vorn Playout:Vorn voicetrack in_left"));
    EXPECT_TRUE(settle([&] {
        meter.tick();
        // The tone peaks at 0.8, about −1.9 dB, so −3 is passed only when it really arrives.
        return voice.level() > -3;
    }));
    pause(500);
    const auto take = voice.stopRecording();
    ASSERT_TRUE(take);
    const Decoded decoded = decodeAudio(take->path);
    EXPECT_TRUE(decoded.errors.isEmpty());
    // Without this many samples the iterator below would point before the start of the vector.
    ASSERT_GT(decoded.left.size(), 9600u);
    const std::vector<float> end(decoded.left.end() - 9600, decoded.left.end()); // the last 0.2 s
    EXPECT_NEAR(rms(end), 0.8 / std::sqrt(2.0), 0.01);
    voice.stopMonitoring();
    server.stop();
}

// A server that changes its rate under the recorder: a take running then keeps the
// rate it began with and what it had; monitoring starts again at the new rate once
// the take is over, and the next take is at that rate.
TEST(VoiceRecorderJackRate, MonitoringFollowsANewRateAndATakeKeepsItsOwn) {
    JackDBusServer server(QStringLiteral("vorn-test-voice-rate"), 48000, 2, 2);
    server.select();
    server.start();
    ManualTimer meter;
    VoiceRecorder voice(VoiceRecorder::Options{meter.factory(), "Vorn voicetrack"});
    voice.startMonitoring();
    ASSERT_EQ(voice.status(), "system · kanaal 1");
    const auto before = voice.startRecording("voor");
    ASSERT_TRUE(std::holds_alternative<QString>(before));
    pause(300);
    server.switchRate(44100);
    pause(300);
    // This tick comes after the rate change but during the take, and must neither end the take nor
    // move it to the new rate.
    meter.tick();
    EXPECT_TRUE(voice.recording());
    const auto first = voice.stopRecording();
    ASSERT_TRUE(first);
    EXPECT_EQ(probeAudio(first->path).sampleRate, 48000);
    EXPECT_TRUE(decodeAudio(first->path).errors.isEmpty());

    // With the take over, this tick is what lets monitoring start again at the new rate.
    meter.tick();
    ASSERT_TRUE(voice.monitoring()) << voice.status().toStdString();
    EXPECT_EQ(voice.status(), "system · kanaal 1");
    MicrophoneCard microphone("vorn-test-microphone", 1);
    // Tried again until it succeeds, as the connection can be made only once the recorder's port
    // is there on the server.
    ASSERT_TRUE(settle([&] {
        return microphone.client.connect("vorn-test-microphone:capture_1", "Vorn Playout:Vorn voicetrack in_left");
    }));
    EXPECT_TRUE(settle([&] {
        meter.tick();
        return voice.level() > -3;
    })) << "the microphone is heard at the new rate";
    const auto after = voice.startRecording("na");
    ASSERT_TRUE(std::holds_alternative<QString>(after));
    pause(500);
    const auto second = voice.stopRecording();
    ASSERT_TRUE(second);
    EXPECT_EQ(probeAudio(second->path).sampleRate, 44100);
    const Decoded decoded = decodeAudio(second->path);
    ASSERT_GT(decoded.left.size(), 4410u);
    const std::vector<float> end(decoded.left.end() - 4410, decoded.left.end());
    // A full tone would give about 0.57; the loose bound only tells sound from silence in the last
    // 0.1 s.
    EXPECT_GT(rms(end), 0.3);
}
