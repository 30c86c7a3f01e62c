/*
 * Exercises VST3Effect directly: class listing, creation, processing in chunks, parameter edits,
 * latency and state. made creates an effect from the factory of a test bundle, Stereo carries
 * input and output through process, and probe fetches C functions from the loaded module so that a
 * test can act as the editor. What the plug-in was given is read back from testRecord, and tests
 * that need an exact call count reset it first. The plug-in gets audio only between a successful
 * setup and stop; outside that span process copies the input to the output.
 */
#include "Plugins/VST3Effect.h"
#include "Plugins/VtVST3Plugin.h"
#include "TestVST3.h"

#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using namespace vorn::test;

namespace {

// A null factory is recorded as a failure and still returned; listEffectClasses and
// VST3Effect::create both take null.
vst3::IPluginFactory* factoryOf(const char* bundle) {
    QString error;
    vst3::IPluginFactory* factory = factoryForBundle(testBundle(bundle), error);
    EXPECT_TRUE(factory) << error.toStdString();
    return factory;
}

// The effect comes back unprepared, so a test that wants the plug-in to process must call setup
// itself.
std::unique_ptr<VST3Effect> made(const char* bundle, const QString& classID = gainClassID) {
    std::string error;
    auto effect = VST3Effect::create(factoryOf(bundle), classID.toStdString(), error);
    EXPECT_TRUE(effect) << error;
    return effect;
}

// Left climbs from 0 to 0.99 over 100 frames and right falls from 0 to -36/37 over 37 frames, so
// swapped channels do not compare equal. The output vectors start as zeros, which means that
// output equal to the input was really written by process.
struct Stereo {
    explicit Stereo(int frames) : left(size_t(frames)), right(size_t(frames)), outL(size_t(frames)), outR(size_t(frames)) {
        for (int i = 0; i < frames; ++i) {
            left[size_t(i)] = float(i % 100) / 100.0f;
            right[size_t(i)] = -float(i % 37) / 37.0f;
        }
    }
    // Hands over the whole length in one call, however long; cutting it into chunks is left to the
    // effect.
    void run(VST3Effect& effect) {
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        effect.process(in, out, int32_t(left.size()));
    }
    std::vector<float> left, right, outL, outR;
};

} // namespace

TEST(VST3ClassID, TextFormsOfSixteenBytes) {
    char bytes[16];
    // Braces and dashes are skipped and either case is read; the text written back is 32
    // upper-case digits without separators.
    ASSERT_TRUE(uidFromString("{01234567-89ab-CDEF-0123-456789ABCDEF}", bytes));
    EXPECT_EQ(uidToString(bytes), "0123456789ABCDEF0123456789ABCDEF");
    ASSERT_TRUE(uidFromString("0123456789abcdef0123456789abcdef", bytes));
    EXPECT_EQ(uidToString(bytes), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(uidFromString("0123456789ABCDEF0123456789ABCDE", bytes));   // 31 digits
    EXPECT_FALSE(uidFromString("0123456789ABCDEF0123456789ABCDEF0", bytes)); // 33
    EXPECT_FALSE(uidFromString("", bytes));
}

TEST(VST3Effect, ListsTheEffectClassesWithTheirVendors) {
    const auto classes = listEffectClasses(factoryOf("VornTestGain"));
    ASSERT_EQ(classes.size(), 2u); // the controller class is no effect
    EXPECT_EQ(classes[0].classID, gainClassID.toStdString());
    EXPECT_EQ(classes[0].name, "Vorn Test Gain");
    EXPECT_EQ(classes[0].vendor, "Vorn Test Works"); // the factory's
    EXPECT_EQ(classes[0].category, "Audio Module Class");
    EXPECT_EQ(classes[0].subCategories, "Fx|Dynamics");
    EXPECT_EQ(classes[1].vendor, "Vorn Delay Lab"); // its own
    EXPECT_TRUE(listEffectClasses(nullptr).empty());

    // Instruments are not listed: the first effect class of such a module does not exist.
    vst3::IPluginFactory* instruments = factoryOf("VornTestInstrument");
    EXPECT_TRUE(listEffectClasses(instruments).empty());
    std::string error;
    // An empty class ID asks for the first listed effect class, and this module lists none.
    EXPECT_FALSE(VST3Effect::create(instruments, "", error));
    EXPECT_EQ(error, "geen audio-effect in deze plugin");
    // Named directly, a class that is not listed is still made, without name or vendor.
    auto unlisted = VST3Effect::create(instruments, gainClassID.toStdString(), error);
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->name(), "");
    EXPECT_EQ(unlisted->vendor(), "");
}

TEST(VST3Effect, CreationFailuresGiveTheirTexts) {
    std::string error;
    EXPECT_FALSE(VST3Effect::create(nullptr, "", error));
    EXPECT_EQ(error, "geen plugin-factory");
    vst3::IPluginFactory* factory = factoryOf("VornTestGain");
    // This ID has 31 digits and fails as text. The next one has all 32, so it gets as far as the
    // factory, which makes no class for it; hence the two different messages.
    EXPECT_FALSE(VST3Effect::create(factory, "0123456789ABCDEF0123456789ABCDE", error));
    EXPECT_EQ(error, "ongeldige class-ID");
    EXPECT_FALSE(VST3Effect::create(factory, "00000000000000000000000000000000", error));
    EXPECT_EQ(error, "plugin is niet aan te maken");

    // The first effect class, normalised, with its separate controller linked.
    testRecord().messagesToController = 0;
    auto effect = VST3Effect::create(factory, "", error);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->classID(), gainClassID.toStdString());
    EXPECT_EQ(effect->name(), "Vorn Test Gain");
    EXPECT_TRUE(effect->separateController());
    // The counter was set to zero just before create, so this counts the messages of this one
    // creation.
    EXPECT_EQ(testRecord().messagesToController, 1); // a message made by our host context crossed
}

TEST(VST3Effect, RunsBlocksInChunksOfThePreparedSize) {
    auto effect = made("VornTestGain");
    Stereo before(300);
    before.run(*effect); // not prepared: a copy
    EXPECT_EQ(before.outL, before.left);
    EXPECT_EQ(before.outR, before.right);

    // A request for 32 frames is raised to 64, and 64 is also what the plug-in is told.
    ASSERT_TRUE(effect->setup(44100, 32));
    EXPECT_EQ(effect->maxFrames(), 64);
    EXPECT_EQ(testRecord().setupBlock, 64);
    EXPECT_EQ(testRecord().setupRate, 44100);
    resetRecord();
    Stereo block(4096);
    block.run(*effect);
    // 4096 frames / 64 per chunk = 64 calls.
    EXPECT_EQ(testRecord().processCalls, 64);
    EXPECT_EQ(testRecord().largestBlock, 64);
    EXPECT_EQ(testRecord().inputChannels, 2);
    EXPECT_EQ(block.outL, block.left); // gain 1

    effect->stop();
    EXPECT_FALSE(effect->isProcessing());
    resetRecord();
    Stereo after(100);
    after.run(*effect);
    EXPECT_EQ(testRecord().processCalls, 0);
    EXPECT_EQ(after.outR, after.right);
}

TEST(VST3Effect, AMonoPluginGetsTheAverageAndFeedsBothOutputs) {
    auto effect = made("VornTestMono");
    ASSERT_TRUE(effect->setup(48000, 512));
    Stereo block(1000);
    // 1000 frames with a maximum of 512 do not divide evenly, so a shorter last chunk of 488 is
    // covered as well.
    block.run(*effect);
    EXPECT_EQ(testRecord("VornTestMono").inputChannels, 1);
    for (size_t i = 0; i < block.left.size(); ++i) {
        // At frame 10, for example, left is 0.1 and right is -10/37, so both outputs must be about
        // -0.085.
        const float mean = (block.left[i] + block.right[i]) * 0.5f;
        ASSERT_EQ(block.outL[i], mean) << i;
        ASSERT_EQ(block.outR[i], mean) << i;
    }
}

TEST(VST3Effect, AFailingProcessCallLeavesTheInputInTheOutput) {
    auto effect = made("VornTestFailProcess");
    ASSERT_TRUE(effect->setup(48000, 256));
    Stereo block(1000);
    block.run(*effect);
    EXPECT_EQ(block.outL, block.left);
    EXPECT_EQ(block.outR, block.right);
    // 1000 frames in chunks of at most 256 make four calls: three of 256 and one of 232. The
    // record is not reset in this test, hence "at least".
    EXPECT_GE(testRecord("VornTestFailProcess").processCalls, 4); // still called for every chunk
}

TEST(VST3Effect, EditsReachTheRenderThreadThroughTheRing) {
    auto effect = made("VornTestGain");
    auto edit = probe<void (*)(uint32_t, double)>("VornTestGain", "vornTestVST3Edit");
    ASSERT_TRUE(edit);
    // 1025 edits without a render in between: the ring keeps the first 1024.
    for (int i = 0; i < 1025; ++i) edit(0, i / 1024.0);
    int pending = 0;
    vst3::ParamID id = 0;
    double value = 0, last = -1;
    // Popping here takes the render thread's part. It also empties the ring, so the edits further
    // down find room again.
    while (effect->parameters().pop(id, value)) {
        ++pending;
        last = value;
    }
    EXPECT_EQ(pending, 1024);
    // Edit i carries i / 1024, so the last value kept is that of edit 1023. Edit 1024, with the
    // value 1.0, found the ring full and was dropped.
    EXPECT_EQ(last, 1023 / 1024.0);

    // 20 changes within one chunk reach the plug-in as 16 points at offset 0, the last value last.
    ASSERT_TRUE(effect->setup(48000, 512));
    // The values run from 1/40 to 20/40, so the newest one is 0.5.
    for (int i = 1; i <= 20; ++i) edit(0, i / 40.0);
    resetRecord();
    Stereo block(256);
    // 256 frames fit in one chunk of the prepared 512, so all 20 edits are gathered for a single
    // process call.
    block.run(*effect);
    EXPECT_EQ(testRecord().lastPointCount, 16);
    // The limit of 16 points must not cost the newest value: the plug-in has to end the block at
    // the setting the editor made last.
    EXPECT_EQ(testRecord().lastPointValue, 0.5);
    EXPECT_EQ(testRecord().lastPointOffset, 0);
    EXPECT_EQ(block.outL[99], block.left[99] * 0.5f);
}

TEST(VST3Effect, TheChangeTableHoldsAtMost128Parameters) {
    FixedParamChanges changes;
    // IDs 0 to 129 are offered in order, so the index of each stored parameter equals its ID. The
    // last two find the table full and are left out.
    for (vst3::ParamID id = 0; id < 130; ++id) changes.add(id, 0.25);
    EXPECT_EQ(changes.getParameterCount(), 128);
    EXPECT_FALSE(changes.getParameterData(128));
    int32_t index = -1;
    // Asking for an ID that is already in the table gives its existing queue and index, even when
    // the table is full.
    EXPECT_EQ(changes.addParameterData(7, index), changes.getParameterData(7));
    EXPECT_EQ(index, 7);
    // A new ID needs a free place, so here the result is null.
    EXPECT_FALSE(changes.addParameterData(500, index));
    auto* queue = changes.getParameterData(3);
    int32_t offset = 0;
    double value = 0;
    EXPECT_EQ(queue->getPoint(0, offset, value), vst3::kResultOk);
    // Each ID was added once and has one point, so index 1 is already past the end.
    EXPECT_EQ(queue->getPoint(1, offset, value), vst3::kResultFalse);
    void* self = nullptr;
    EXPECT_EQ(changes.queryInterface(vst3::IParameterChanges::iid.bytes(), &self), vst3::kResultOk);
    EXPECT_EQ(self, &changes);
    // self still points at changes from the call above, so the null below shows that a refused
    // query clears the pointer.
    EXPECT_EQ(changes.queryInterface(vst3::IPlugView::iid.bytes(), &self), vst3::kNoInterface);
    EXPECT_EQ(self, nullptr);
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
}

TEST(VST3Effect, LatencyChangesAreNotedOnce) {
    auto effect = made("VornTestGain");
    auto restart = probe<void (*)(int32_t)>("VornTestGain", "vornTestVST3Restart");
    // A restart with 1 leaves no latency note, one with 8 does. Taking the note clears it, so the
    // second take gives false.
    restart(1);
    EXPECT_FALSE(effect->takeLatencyChanged());
    restart(8);
    EXPECT_TRUE(effect->takeLatencyChanged());
    EXPECT_FALSE(effect->takeLatencyChanged());
    EXPECT_EQ(effect->latencySamples(), 0u);
    // The delay class reports its 64 samples without setup having been called. The temporary
    // effect lives until the end of this statement.
    EXPECT_EQ(made("VornTestGain", delayClassID)->latencySamples(), 64u);
}

TEST(VST3Effect, StateGoesOutAndBackIntoAFreshEffect) {
    auto effect = made("VornTestGain");
    auto edit = probe<void (*)(uint32_t, double)>("VornTestGain", "vornTestVST3Edit");
    ASSERT_TRUE(effect->setup(48000, 512));
    edit(0, 0.25);
    Stereo block(64);
    // The edit waits in the ring until a block is processed, so a block must run before the
    // component state is read.
    block.run(*effect);
    std::vector<uint8_t> component, controller;
    ASSERT_TRUE(effect->getComponentState(component));
    ASSERT_TRUE(effect->getControllerState(controller));
    EXPECT_EQ(component.size(), sizeof(double));

    auto fresh = made("VornTestGain");
    // The state is restored before setup here, and has to survive it.
    fresh->setState(component, controller);
    ASSERT_TRUE(fresh->setup(48000, 512));
    Stereo again(64);
    again.run(*fresh);
    // left[50] is 0.5, so the output must be 0.125; a gain of 1 would give 0.5.
    EXPECT_EQ(again.outL[50], again.left[50] * 0.25f);
    fresh->setState({}, {}); // nothing to restore: nothing changes
    again.run(*fresh);
    EXPECT_EQ(again.outL[50], again.left[50] * 0.25f);
}
