/*
 * Drives a VST3 effect through the unit interface that an effect chain renders, and compares the
 * samples that come out with those that went in. unitOf loads a test bundle and attaches it,
 * setGain sets its factor, and EffectChain::prepare readies the unit before audio passes. Audio
 * then goes either through a chain, which overwrites the buffers it is given, or through
 * renderOnce, which calls render directly and returns its status. The gains used are 0.5 and 2,
 * powers of two, so scaling these samples is exact and results can be compared with ==.
 */
#include "Audio/Buses/EffectChain.h"
#include "Core/AppLog.h"
#include "Plugins/VST3AudioUnit.h"
#include "TestVST3.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// ASSERT_TRUE does not compile in a function that returns a value, so a failed load is only
// recorded: the null plugin is still attached and the test goes on.
std::shared_ptr<VST3AudioUnit> unitOf(const char* bundle, const QString& classID = gainClassID) {
    auto unit = std::make_shared<VST3AudioUnit>();
    QString error;
    auto plugin = VtVST3Plugin::loadBundle(testBundle(bundle), classID, &error);
    EXPECT_TRUE(plugin) << error.toStdString();
    unit->attach(plugin);
    return unit;
}

// The component state of the test effect is the raw bytes of one double, so the gain goes in as a
// byte copy. std::nullopt stands for no controller state.
void setGain(VST3AudioUnit& unit, double gain) {
    unit.plugin()->restoreComponentState(QByteArray(reinterpret_cast<const char*>(&gain), sizeof gain), std::nullopt);
}

// A sawtooth with a period of 201 frames: i = 0 gives -scale, i = 100 gives 0 and i = 200 gives
// scale. Neighbouring samples differ, so output shifted by a few frames does not compare equal.
std::vector<float> ramp(size_t frames, float scale) {
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = scale * float(int(i % 201) - 100) / 100.0f;
    return samples;
}

// Renders the unit once from `left`/`right` into `output`, pulling as a chain does.
int32_t renderOnce(VST3AudioUnit& unit, std::vector<float>& left, std::vector<float>& right, uint32_t frames,
                   AudioBufferList& output, int pulledChannels = 2) {
    // The pull holds a bare pointer to this local, so it may be used only during the render call
    // below.
    struct Source {
        float* left;
        float* right;
        int channels;
    } source{left.data(), right.data(), pulledChannels};
    EffectUnit::PullInput pull;
    pull.context = &source;
    pull.function = [](void* context, uint32_t*, const AudioTimeStamp&, uint32_t count, int32_t,
                       AudioBufferList& input) noexcept -> int32_t {
        auto* from = static_cast<Source*>(context);
        // count tells the unit how many channels were filled. With 1, only buffer 0 is written.
        input.count = uint32_t(from->channels);
        for (int c = 0; c < from->channels; ++c)
            std::memcpy(input.buffers[c].data, c == 0 ? from->left : from->right, count * sizeof(float));
        return 0;
    };
    uint32_t flags = 0;
    return unit.render(&flags, AudioTimeStamp{}, frames, 0, output, pull);
}

} // namespace

TEST(VST3AudioUnit, RunsThePluginInAnEffectChain) {
    auto unit = unitOf("VornTestGain");
    setGain(*unit, 0.5);
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    EXPECT_EQ(unit->maximumFramesToRender(), 8192u);
    EffectChain chain({unit});
    // A block longer than one render call is split by the chain.
    const size_t frames = 20000;
    std::vector<float> left = ramp(frames, 1), right = ramp(frames, -0.7f);
    // process works in place, so the input has to be copied first to have something to compare
    // with.
    const std::vector<float> inL = left, inR = right;
    // With at most 8192 frames per render, 20000 frames take at least three calls; the loop below
    // also covers the seams between them.
    chain.process(left.data(), right.data(), int64_t(frames));
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(left[i], inL[i] * 0.5f) << i;
        ASSERT_EQ(right[i], inR[i] * 0.5f) << i;
    }

    // Bypassed, the output is the input, bit for bit.
    unit->setShouldBypassEffect(true);
    // The buffers still hold the halved signal of the first pass. A bypass that failed would halve
    // it again, to a quarter of inL.
    chain.process(left.data(), right.data(), int64_t(frames));
    for (size_t i = 0; i < frames; ++i) ASSERT_EQ(left[i], inL[i] * 0.5f) << i;
}

TEST(VST3AudioUnit, RenderCallsOfEveryShape) {
    auto unit = unitOf("VornTestGain");
    setGain(*unit, 2);
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    // One frame more than the maximum of 8192, so the same buffers serve the refused call and the
    // largest allowed one.
    std::vector<float> left = ramp(8193, 0.25f), right = ramp(8193, -0.25f);
    std::vector<float> outL(8193), outR(8193);

    AudioBufferList output = AudioBufferList::stereo(outL.data(), outR.data(), 8193);
    EXPECT_EQ(renderOnce(*unit, left, right, 8193, output), EffectUnit::renderStatusTooManyFrames);
    EXPECT_EQ(renderOnce(*unit, left, right, 8192, output), 0);
    EXPECT_EQ(outL[8191], left[8191] * 2);

    // Without a pull there is no input.
    uint32_t flags = 0;
    EXPECT_EQ(unit->render(&flags, AudioTimeStamp{}, 64, 0, output, EffectUnit::PullInput{}),
              EffectUnit::renderStatusNoConnection);

    // Output buffers without memory get the unit's own.
    AudioBufferList empty;
    empty.count = 2;
    EXPECT_EQ(renderOnce(*unit, left, right, 100, empty), 0);
    ASSERT_TRUE(empty.buffers[0].data && empty.buffers[1].data);
    EXPECT_NE(empty.buffers[0].data, outL.data());
    EXPECT_EQ(empty.buffers[1].data[99], right[99] * 2);
    // 100 frames of 4-byte floats.
    EXPECT_EQ(empty.buffers[0].byteSize, 400u);

    // In place (the output is the pulled input) gives what separate buffers give.
    std::vector<float> inPlaceL = left, inPlaceR = right;
    AudioBufferList inPlace = AudioBufferList::stereo(inPlaceL.data(), inPlaceR.data(), 500);
    EXPECT_EQ(renderOnce(*unit, inPlaceL, inPlaceR, 500, inPlace), 0);
    // Compared with left, since the render has overwritten inPlaceL.
    for (size_t i = 0; i < 500; ++i) ASSERT_EQ(inPlaceL[i], left[i] * 2) << i;

    // One pulled channel is both plug-in inputs.
    AudioBufferList mono = AudioBufferList::stereo(outL.data(), outR.data(), 300);
    EXPECT_EQ(renderOnce(*unit, left, right, 300, mono, 1), 0);
    // The right output is held against left on purpose: right has the opposite sign, so using it
    // would fail here.
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(outR[i], left[i] * 2) << i;
}

TEST(VST3AudioUnit, ReportsThePluginsLatencyInSeconds) {
    auto delay = unitOf("VornTestGain", delayClassID);
    EXPECT_EQ(delay->latency(), 0); // not prepared yet
    ASSERT_FALSE(EffectChain::prepare(*delay, 48000));
    EXPECT_EQ(delay->latencyFrames(), 64u);
    // 64 frames / 48000 Hz = 0.001333 s.
    EXPECT_NEAR(delay->latency(), 0.00133, 0.000005);
    EffectChain chain({delay});
    EXPECT_EQ(chain.latencyFrames(), 64u);
}

TEST(VST3AudioUnit, APluginThatCannotBePreparedPassesAudioThrough) {
    auto unit = unitOf("VornTestRefuse32");
    ASSERT_FALSE(EffectChain::prepare(*unit, 44100)); // the allocation still succeeds
    EXPECT_TRUE(unit->setupFailed());
    EXPECT_EQ(unit->latency(), 0);
    // Lets queued events run first, so a log line that arrives through the event loop is there
    // too.
    QCoreApplication::processEvents();
    const auto& lines = AppLog::shared().lines();
    // Stops the test here if the log is empty, as last() needs at least one line.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().kind, AppLog::Kind::warning);
    EXPECT_EQ(lines.last().text,
              QStringLiteral("VST3 Vorn Test Gain: niet klaar te zetten op 44100 Hz – geluid gaat er onbewerkt doorheen"));

    EffectChain chain({unit});
    std::vector<float> left = ramp(1000, 0.5f), right = ramp(1000, 0.3f);
    const std::vector<float> inL = left, inR = right;
    chain.process(left.data(), right.data(), 1000);
    EXPECT_EQ(left, inL);
    EXPECT_EQ(right, inR);

    // Released and readied again: stopped, then prepared at the new rate.
    unit->deallocateRenderResources();
    // This bundle refuses 48000 Hz as well: preparing again reports success, while setupFailed
    // stays true.
    EXPECT_FALSE(EffectChain::prepare(*unit, 48000));
    EXPECT_TRUE(unit->setupFailed());
}
