// The processed output: its render rule sample by sample, and the whole chain on a
// JACK dummy server with the stand-in processing library, read back from the
// output's own ports.
#include "Audio/Programme/ProcessedOutput.h"

#include "Audio/Programme/ProgramInput.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/Settings.h"
#include "support/JackDBusServer.h"
#include "support/JackServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <sys/stat.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// Frames numbered 1, 2, 3, … on the left and their negatives on the right.
struct Numbered {
    float next = 1;
    void write(RealtimeRing& ring, int frames) {
        std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i, ++next) {
            l[size_t(i)] = next;
            r[size_t(i)] = -next;
        }
        ring.write(l.data(), r.data(), frames);
    }
};

struct Block {
    std::vector<float> left = std::vector<float>(512, 7.0f), right = std::vector<float>(512, 7.0f);
    float first() const { return left.front(); }
    bool silent() const {
        return std::all_of(left.begin(), left.end(), [](float v) { return v == 0; }) &&
               std::all_of(right.begin(), right.end(), [](float v) { return v == 0; });
    }
    bool numberedFrom(float from) const {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != from + float(i) || right[i] != -(from + float(i))) return false;
        return true;
    }
};

} // namespace

TEST(ProcessedOutputRender, HoldsTheFillTargetDropsExcessAndCountsOneUnderrun) {
    EXPECT_EQ(ProcessedOutput::fillTarget(512, 48000), 1504);
    EXPECT_EQ(ProcessedOutput::fillTarget(256, 44100), 953);
    RealtimeRing ring(ProcessedOutput::ringCapacity);
    ring.setActive(true);
    StereoTool::Instance idle; // not running: blocks go on unprocessed
    AudioTap tap;
    tap.setActive(true);
    ProcessedOutput::Context context;
    context.ring = &ring;
    context.instance = &idle;
    context.streamTap = &tap;
    Numbered input;
    auto render = [&] {
        Block block;
        ProcessedOutput::render(context, block.left.data(), block.right.data(), 512);
        return block;
    };

    // The first sound once 1504 frames are in the ring.
    input.write(ring, 1503);
    EXPECT_TRUE(render().silent());
    EXPECT_EQ(context.underruns.load(), 0) << "refilling at the start is no underrun";
    input.write(ring, 1);
    EXPECT_TRUE(render().numberedFrom(1));
    EXPECT_EQ(ring.count(), 992);
    // The stream tap gets what plays.
    std::vector<float> l(2048), r(2048);
    ASSERT_EQ(tap.read(l.data(), r.data(), 2048), 512);
    EXPECT_EQ(l[0], 1.0f);
    EXPECT_EQ(r[511], -512.0f);

    // Grown past 1504 + 4 × 512 = 3552: cut back to 1504 in one callback.
    input.write(ring, 2561); // 3553 in the ring, frames 513 … 4065
    EXPECT_TRUE(render().numberedFrom(4066 - 1504));
    EXPECT_EQ(ring.count(), 992);
    input.write(ring, 2560); // exactly 3552: kept
    EXPECT_TRUE(render().numberedFrom(4066 - 992));

    // The input stops: what is there plays, then silence and one underrun.
    while (ring.count() >= 512) EXPECT_FALSE(render().silent());
    ASSERT_GT(ring.count(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(render().silent());
    EXPECT_EQ(context.underruns.load(), 1);
    // It delivers again: silence until the fill target, then its own first frame,
    // not the leftover from before the gap (with it, the target would be reached
    // already and the stale frames would play first).
    const float resumed = input.next;
    input.write(ring, 1100);
    EXPECT_TRUE(render().silent());
    input.write(ring, 404);
    EXPECT_TRUE(render().numberedFrom(resumed));
    EXPECT_EQ(context.underruns.load(), 1);

    // Filled past the target before a callback came (a unit still joining the
    // server): the delay starts at the target all the same.
    while (ring.count() >= 512) render();
    for (int i = 0; i < 2; ++i) render();
    EXPECT_EQ(context.underruns.load(), 2);
    const float later = input.next;
    input.write(ring, 2000);
    EXPECT_TRUE(render().numberedFrom(later + 2000 - 1504));
    EXPECT_EQ(ring.count(), 992);

    // Cleared by stop(): silence, whatever the ring holds.
    context.enabled = false;
    input.write(ring, 4000);
    EXPECT_TRUE(render().silent());
    EXPECT_TRUE(render().silent());
    EXPECT_EQ(context.underruns.load(), 2);
}

namespace {

class ProcessedOutputChain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(JackServer::shared().running());
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("libStereoTool.so");
        ASSERT_TRUE(QFile::copy(VORN_STANDIN_FULL, library));
        ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
        output = std::make_unique<ProcessedOutput>(tool,
                                                   ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"});
        input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{{}, false});
        checker = std::make_unique<JackTestClient>("vorn-test-checker");
        checker->activate();
    }
    void TearDown() override {
        input.reset();
        output.reset();
    }
    // Capture from `studio`, process with the stand-in, play on `transmitter`.
    void configure(const QString& studio, const QString& transmitter) {
        input->setDeviceUID(studio);
        Settings::setFlag("stereotool.output.enabled", true);
        Settings::setText("stereotool.library", library);
        Settings::setText("stereotool.output.device", transmitter);
    }

    QTemporaryDir dir;
    QString library;
    ManualTimer stats;
    StereoTool tool;
    std::unique_ptr<ProcessedOutput> output;
    std::unique_ptr<ProgramInput> input;
    std::unique_ptr<JackTestClient> checker;
};

// The frame number a stand-in card's channel-1 value carries.
int64_t frameOf(float value) { return int64_t(value - JackTestClient::signalValue(0, 1)); }

} // namespace

TEST_F(ProcessedOutputChain, StatusesUntilEverythingItNeedsIsThere) {
    JackTestClient zender("vorn-test-zender");
    JackTestClient::card(zender, 2, 0);
    output->restart();
    EXPECT_EQ(output->status(), "Uit");
    Settings::setFlag("stereotool.output.enabled", true);
    output->restart();
    EXPECT_EQ(output->status(), "De program-ingang staat uit (Instellingen → Audio)");
    Settings::setFlag("pgm.enabled", true);
    input.reset();
    input = std::make_unique<ProgramInput>(*output, ProgramInput::Options{{}, false}); // its start is queued
    output->restart();
    EXPECT_EQ(output->status(), "Wacht op de program-ingang");
    input->restart(); // restarts the output, whose chain is not running
    ASSERT_TRUE(input->hasUnit());
    EXPECT_EQ(output->status(), "Stereo Tool draait niet");
    tool.restart(); // no library chosen; it restarts the output at its end
    EXPECT_EQ(output->status(), "Kies eerst de libStereoTool-bibliotheek");
    Settings::setText("stereotool.library", library);
    tool.restart();
    EXPECT_EQ(output->status(), "Kies een interface voor de bewerkte uitgang");
    Settings::setText("stereotool.output.device", "vorn-test-weg"); // no fallback device
    output->restart();
    EXPECT_EQ(output->status(), "Kies een interface voor de bewerkte uitgang");
    EXPECT_FALSE(output->running());
    EXPECT_FALSE(output->ring().count());

    Settings::setText("stereotool.output.device", "vorn-test-zender");
    output->restart();
    EXPECT_TRUE(output->running());
    EXPECT_EQ(output->status(), "vorn-test-zender · kanaal 1/2");
    EXPECT_EQ(
        logCount(AppLog::Kind::info, "Bewerkte uitgang (Stereo Tool) actief: vorn-test-zender · kanaal 1/2"),
        1);
    EXPECT_EQ(stats.interval, 1000);

    // Stopped: the ring is inactive, so the input's blocks are dropped.
    output->stop();
    EXPECT_FALSE(output->running());
    QThread::msleep(100); // the input runs on; main-thread work (its queued start) waits
    EXPECT_EQ(output->ring().count(), 0);
    EXPECT_EQ(output->status(), "vorn-test-zender · kanaal 1/2");
}

TEST_F(ProcessedOutputChain, ChannelPairOnTheTransmitterDevice) {
    JackTestClient four("vorn-test-four");
    JackTestClient::card(four, 4, 0);
    JackTestClient mono("vorn-test-mono");
    JackTestClient::card(mono, 1, 0);
    configure("system", "vorn-test-four");
    tool.restart();
    input->setEnabled(true);
    struct Case {
        QString device;
        int channel;
        QString status;
        QStringList left, right;
    };
    const QList<Case> cases = {
        {"vorn-test-four",
         7,
         "vorn-test-four · kanaal 3/4",
         {"vorn-test-four:playback_3"},
         {"vorn-test-four:playback_4"}},
        {"vorn-test-four",
         1,
         "vorn-test-four · kanaal 2/3",
         {"vorn-test-four:playback_2"},
         {"vorn-test-four:playback_3"}},
        {"vorn-test-mono", 0, "vorn-test-mono · kanaal 1/2", {"vorn-test-mono:playback_1"}, {}},
        {"vorn-test-mono", 3, "vorn-test-mono · kanaal 1/2", {"vorn-test-mono:playback_1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        Settings::setText("stereotool.output.device", c.device);
        Settings::setInteger("stereotool.output.channel", c.channel);
        output->restart();
        ASSERT_TRUE(output->running()) << output->status().toStdString();
        EXPECT_EQ(output->status(), c.status);
        // The server takes a new connection into its graph at the next cycle.
        const QStringList ports = output->unitPortNames();
        waitUntil([&] { return checker->connections(ports.value(0)) == c.left; }, 1000);
        EXPECT_EQ(checker->connections(ports.value(0)), c.left);
        EXPECT_EQ(checker->connections(ports.value(1)), c.right);
    }
}

// The studio card plays numbered frames; a recorder takes the processed output's
// left port and the studio's own channel 1 side by side, so every recorded frame
// says how late the processed output plays it.
TEST_F(ProcessedOutputChain, PlaysTheInputTimesTheGainDelayedByTheFillTarget) {
    JackTestClient studio("vorn-test-studio");
    JackTestClient::signalCard(studio, 2);
    JackTestClient zender("vorn-test-zender");
    JackTestClient::card(zender, 2, 0);
    JackTestClient recorder("vorn-test-meting");
    recorder.recorder(5 * 48000);
    // An overload of the server (a slow build, a busy machine) skips cycles for
    // some clients: frames go uncaptured and the delay moves. What depends on the
    // timing is checked only over stretches without one; the content always.
    JackTestClient watcher("vorn-test-xruns");
    std::atomic<int> xruns{0};
    jack_set_xrun_callback(
        watcher.jack,
        [](void* count) {
            static_cast<std::atomic<int>*>(count)->fetch_add(1);
            return 0;
        },
        &xruns);
    watcher.activate();
    configure("vorn-test-studio", "vorn-test-zender");
    Settings::setFlag("pgm.enabled", true);
    tool.restart();
    input->setEnabled(true);
    ASSERT_TRUE(output->running()) << output->status().toStdString();
    EXPECT_EQ(output->sampleRate(), 48000.0);
    ASSERT_EQ(tool.latencyMS().count(StereoTool::Chain::output), 1u);
    EXPECT_DOUBLE_EQ(tool.latencyMS().at(StereoTool::Chain::output), 1024.0 / 48000.0 * 1000.0);
    output->streamTap().setActive(true);
    ASSERT_TRUE(recorder.connect(output->unitPortNames().value(0), "vorn-test-meting:in_left"));
    ASSERT_TRUE(recorder.connect("vorn-test-studio:capture_1", "vorn-test-meting:in_right"));
    const int64_t n = 256, g = ProcessedOutput::fillTarget(256, 48000);

    // A second and a half, a gap of half a second without the input, and the rest.
    int overloads = xruns.load();
    pause(1500);
    stats.tick();
    if (xruns.load() == overloads) {
        EXPECT_EQ(output->underruns(), 0);
        EXPECT_GT(output->bufferMS(), 0.0);
        EXPECT_LE(output->bufferMS(), double(g + 4 * n) / 48.0);
    }
    overloads = xruns.load();
    input->setEnabled(false);
    EXPECT_TRUE(output->running()) << "the output does not stop with the input";
    pause(500);
    stats.tick();
    if (xruns.load() == overloads) {
        EXPECT_EQ(output->underruns(), 1) << "silence, counted once";
    }
    EXPECT_GE(output->underruns(), 1);
    EXPECT_EQ(output->bufferMS(), 0.0);
    // The input's start restarts the output: a new unit, counting afresh.
    input->setEnabled(true);
    ASSERT_TRUE(output->running());
    ASSERT_TRUE(recorder.connect(output->unitPortNames().value(0), "vorn-test-meting:in_left"));
    overloads = xruns.load();
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 8000));
    stats.tick();
    if (xruns.load() == overloads) {
        EXPECT_EQ(output->underruns(), 0);
    }
    // The frame-exact checks need a machine that keeps up; a sanitizer build under a
    // full parallel test run can stall a client for a period without JACK counting it.
#ifdef __SANITIZE_ADDRESS__
    const bool keepsUp = false;
#else
    const bool keepsUp = true;
#endif
    const bool steady = keepsUp && xruns.load() == 0;

    // Every frame played is one of the studio's frames times the stand-in's gain 0.5,
    // never one from before it was captured. Without overloads it plays the fill
    // target later, g = 2 × 256 + 480 = 992 frames; one block less when the output
    // runs after the input in the cycle the delay was set.
    std::map<int64_t, int64_t> lags; // lag → frames played with it
    int64_t played = 0, silentAfterSound = 0, foreign = 0;
    bool sounding = false;
    for (size_t i = 0; i < recorder.left.size(); ++i) {
        if (recorder.left[i] == 0) {
            silentAfterSound += sounding ? 1 : 0;
            continue;
        }
        sounding = true;
        ++played;
        const float unprocessed = recorder.left[i] / 0.5f;
        foreign += unprocessed == float(int64_t(unprocessed)) && frameOf(unprocessed) >= 0 &&
                           frameOf(unprocessed) < (1 << 20)
                       ? 0
                       : 1;
        ++lags[frameOf(recorder.right[i]) - frameOf(unprocessed)];
    }
    EXPECT_EQ(foreign, 0);
    EXPECT_GT(played, 2 * 48000);
    EXPECT_GT(silentAfterSound, 0.3 * 48000) << "the gap plays silence";
    ASSERT_FALSE(lags.empty());
    for (const auto& [lag, frames] : lags) {
        if (keepsUp) {
            EXPECT_GE(lag, 0) << frames << " frames";
        }
        if (steady) {
            EXPECT_TRUE(lag == g || lag == g - n) << "lag " << lag << ", " << frames << " frames";
        }
    }
    if (steady) {
        EXPECT_GT(played, 3 * 48000 - 20000);
    }

    // The stream encoder's copy is the processed programme too.
    std::vector<float> l(48000), r(48000);
    const int64_t got = output->streamTap().read(l.data(), r.data(), 48000);
    ASSERT_GT(got, 0);
    size_t wrong = 0;
    for (int64_t i = 0; i < got; ++i)
        if (l[size_t(i)] != 0)
            wrong += r[size_t(i)] - JackTestClient::signalValue(0, 2) * 0.5f ==
                             l[size_t(i)] - JackTestClient::signalValue(0, 1) * 0.5f
                         ? 0
                         : 1;
    EXPECT_EQ(wrong, 0u);
}

// The server is re-clocked under the running chain: both units go silent, and the
// input starts again at the new rate and takes the processed output along.
TEST(ProcessedOutputRate, ARateChangeStartsTheChainAgainAtTheNewRate) {
    JackDBusServer server(QStringLiteral("vorn-test-pgm-rate"), 48000, 2, 2);
    server.select();
    server.start();
    ASSERT_TRUE(settle([] { return !AudioDeviceManager::outputDevices().isEmpty(); }, 10000));
    QTemporaryDir dir;
    const QString library = dir.filePath("libStereoTool.so");
    ASSERT_TRUE(QFile::copy(VORN_STANDIN_FULL, library));
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    Settings::setFlag("stereotool.output.enabled", true);
    Settings::setText("stereotool.library", library);
    Settings::setText("stereotool.output.device", "system");
    StereoTool tool;
    ProcessedOutput output(tool);
    ProgramInput input(output, ProgramInput::Options{{}, false});
    tool.restart();
    input.setEnabled(true);
    ASSERT_TRUE(output.running()) << output.status().toStdString();
    EXPECT_DOUBLE_EQ(tool.latencyMS().at(StereoTool::Chain::output), 1024.0 / 48000.0 * 1000.0);

    server.switchRate(44100);
    ASSERT_TRUE(settle([&] { return input.sampleRate() == 44100 && output.sampleRate() == 44100; }, 10000));
    EXPECT_TRUE(input.hasUnit());
    EXPECT_TRUE(output.running());
    EXPECT_EQ(output.status(), "system · kanaal 1/2");
    EXPECT_DOUBLE_EQ(tool.latencyMS().at(StereoTool::Chain::output), 1024.0 / 44100.0 * 1000.0);
    // Playing again: the ring fills and is read at the new rate.
    output.streamTap().setActive(true);
    EXPECT_TRUE(settle([&] { return output.streamTap().state().write > 44100 / 4; }, 5000));
    input.setEnabled(false);
    output.stop();
}
