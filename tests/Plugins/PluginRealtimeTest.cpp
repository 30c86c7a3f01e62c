/*
 * Runs audio through a chain of two plug-ins on one thread while the test's own thread keeps
 * changing a parameter, then expects the heap counters to read zero. Units are created and
 * prepared at 48000 Hz before the chain and the thread exist. The onAudioThread flag brackets the
 * rendering loop, and the counters are read after the join, once the thread has finished.
 */
#include "Audio/Buses/EffectChain.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/VST3AudioUnit.h"
#include "TestVST3.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vorn;
using namespace vorn::test;

TEST(VST3Realtime, TheRenderThreadNeitherAllocatesNorFrees) {
    auto gain = std::make_shared<VST3AudioUnit>();
    auto delay = std::make_shared<VST3AudioUnit>();
    gain->attach(VtVST3Plugin::loadBundle(testBundle("VornTestGain"), gainClassID));
    delay->attach(VtVST3Plugin::loadBundle(testBundle("VornTestGain"), delayClassID));
    ASSERT_TRUE(gain->plugin() && delay->plugin());
    ASSERT_FALSE(EffectChain::prepare(*gain, 48000));
    ASSERT_FALSE(EffectChain::prepare(*delay, 48000));
    EffectChain chain({gain, delay});
    // The editing loop below passes index 0 and ten values in turn, from 0.5 to 0.95 in steps of
    // 0.05.
    auto edit = probe<void (*)(uint32_t, double)>("VornTestGain", "vornTestVST3Edit");

    std::vector<float> left(10000, 0.25f), right(10000, -0.25f);
    // Atomic because the render thread sets it while the test's thread polls it to end its edits.
    std::atomic<bool> done{false};
    std::thread render([&] {
        onAudioThread = true;
        for (int block = 0; block < 400; ++block) {
            // Blocks 0, 3, 6 and so on use the full 10000 frames, so 134 of the 400 are large and
            // the size keeps jumping.
            const int64_t frames = block % 3 == 0 ? 10000 : 256;
            chain.process(left.data(), right.data(), frames);
        }
        onAudioThread = false;
        done = true;
    });
    // Edits arrive from the editor's thread while the render runs.
    for (int i = 0; !done; ++i) edit(0, 0.5 + (i % 10) / 20.0);
    render.join();
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}

TEST(LV2Realtime, TheRenderThreadNeitherAllocatesNorFrees) {
    QString error;
    auto amp = LV2AudioUnit::create(QStringLiteral("http://lv2plug.in/plugins/eg-amp"), 48000, std::nullopt, error);
    auto limiter = LV2AudioUnit::create(QStringLiteral("http://gareus.org/oss/lv2/dpl#stereo"), 48000, std::nullopt, error);
    ASSERT_TRUE(amp && limiter) << error.toStdString();
    ASSERT_FALSE(EffectChain::prepare(*amp, 48000));
    ASSERT_FALSE(EffectChain::prepare(*limiter, 48000));
    EffectChain chain({amp, limiter});

    std::vector<float> left(10000, 0.25f), right(10000, -0.25f);
    std::atomic<bool> done{false};
    std::thread render([&] {
        onAudioThread = true;
        // Processing is in place, so each block takes the previous output as its input.
        for (int block = 0; block < 400; ++block) chain.process(left.data(), right.data(), block % 3 == 0 ? 10000 : 256);
        onAudioThread = false;
        done = true;
    });
    // The editor turns the gain while the render runs.
    for (int i = 0; !done; ++i) amp->writeControl(0, -float(i % 20));
    render.join();
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(audioFrees.load(), 0);
}
