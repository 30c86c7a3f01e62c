#include "Audio/Buses/HALContext.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/PlayerNode.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vorn;

namespace {

// Every reading of the host clock is 1 µs after the previous one, so a callback
// that reads it twice takes exactly 1000 ns.
std::atomic<uint64_t> fakeNanoseconds{1'000'000'000};
uint64_t steppingClock() noexcept { return fakeNanoseconds.fetch_add(1000) + 1000; }

class DoubleUnit : public EffectUnit {
public:
    std::string name() const override { return "double"; }
    int32_t render(uint32_t*, const AudioTimeStamp&, uint32_t frames, int32_t, AudioBufferList& output,
                   const PullInput& pull) noexcept override {
        AudioBufferList input;
        input.count = 2;
        pull(nullptr, {}, frames, 0, input);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < frames; ++i) output.buffers[c].data[i] = 2 * input.buffers[c].data[i];
        return 0;
    }
};

struct Metered {
    std::vector<float> left;
    int calls = 0;
};
void noteMeter(void* context, const AudioBufferList& list, uint32_t frames) noexcept {
    auto* metered = static_cast<Metered*>(context);
    metered->calls += 1;
    metered->left.assign(list.buffers[0].data, list.buffers[0].data + frames);
}

struct Fixture : ::testing::Test {
    AudioEngine engine;
    std::shared_ptr<PlayerNode> player = std::make_shared<PlayerNode>();
    std::shared_ptr<HALContext> context;
    Metered metered;
    std::vector<float> left = std::vector<float>(8192, 7.0f), right = std::vector<float>(8192, 7.0f);

    void SetUp() override {
        HostClock::setSource(&steppingClock);
        engine.attach(player);
        ASSERT_FALSE(engine.enableManualRenderingMode({48000, 2}, 4096));
        ASSERT_FALSE(engine.connect(*player, engine.outputNode(), 0, AudioFormat{48000, 2}));
        auto buffer = std::make_shared<PCMBuffer>(AudioFormat{48000, 1}, 8192);
        buffer->setFrameLength(8192);
        for (uint32_t i = 0; i < 8192; ++i) buffer->channelData(0)[i] = 0.25f;
        player->scheduleBuffer(buffer);
        player->play();
        context = std::make_shared<HALContext>(engine.manualRenderingBlock(), 48000);
        context->meter = &noteMeter;
        context->meterContext = &metered;
    }
    void TearDown() override { HostClock::setSource(nullptr); }
    void render(uint32_t frames = 256) {
        halRenderCallback(context.get(), left.data(), right.data(), frames);
    }
    std::vector<float> first(const std::vector<float>& v, size_t n = 256) const {
        return {v.begin(), v.begin() + long(n)};
    }
    bool silent(size_t frames = 256) const {
        for (size_t i = 0; i < frames; ++i)
            if (left[i] != 0 || right[i] != 0) return false;
        return true;
    }
};

} // namespace

using RenderPath = Fixture;

TEST_F(RenderPath, RendersRunsTheChainAndMetersAfterIt) {
    ASSERT_FALSE(engine.start());
    render();
    EXPECT_EQ(first(left), std::vector<float>(256, 0.25f));
    EXPECT_EQ(metered.calls, 0); // without a chain the meter node's render notify measures, not the callback

    auto unit = std::make_shared<DoubleUnit>();
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    context->setChain(std::make_shared<EffectChain>(std::vector<std::shared_ptr<EffectUnit>>{unit}));
    render();
    EXPECT_EQ(first(left), std::vector<float>(256, 0.5f));
    EXPECT_EQ(first(right), std::vector<float>(256, 0.5f));
    EXPECT_EQ(metered.calls, 1);
    EXPECT_EQ(metered.left, std::vector<float>(256, 0.5f)); // the meter sees what goes to the device

    const auto stats = context->takeStats();
    EXPECT_EQ(stats.errors, 0);
    // Two clock readings per callback, 1000 ns apart: 1000 × 48000 ÷ 10⁹ ÷ 256 frames.
    EXPECT_DOUBLE_EQ(stats.maxLoad, 1000 * 48000 / 1e9 / 256);
    EXPECT_EQ(context->takeStats().maxLoad, 0); // taken means reset
}

namespace {
// An engine block that always gives a quarter, like the fixture's player.
RenderStatus quarter(void*, uint32_t frames, AudioBufferList* list, int32_t*) noexcept {
    for (uint32_t c = 0; c < 2; ++c) std::fill_n(list->buffers[c].data, frames, 0.25f);
    return RenderStatus::success;
}
} // namespace

// Chains handed over while another thread renders: every block went through the
// old chain or the new one whole, never silence, never half and half.
TEST_F(RenderPath, AChainHandedOverNeverCostsABlock) {
    HostClock::setSource(nullptr);
    context->block = {&quarter, nullptr};
    auto unit = std::make_shared<DoubleUnit>();
    ASSERT_FALSE(EffectChain::prepare(*unit, 48000));
    std::atomic<bool> quit{false};
    std::atomic<int> blocks{0}, wrong{0}, doubled{0};
    std::thread device([&] {
        std::vector<float> l(256), r(256);
        while (!quit) {
            halRenderCallback(context.get(), l.data(), r.data(), 256);
            const float v = l[0];
            const bool whole = (v == 0.25f || v == 0.5f) && std::all_of(l.begin(), l.end(), [v](float x) { return x == v; }) &&
                               std::all_of(r.begin(), r.end(), [v](float x) { return x == v; });
            wrong.fetch_add(whole ? 0 : 1);
            doubled.fetch_add(v == 0.5f ? 1 : 0);
            blocks.fetch_add(1);
        }
    });
    // Hand-overs all through the renders: every few of them, the device has rendered on.
    for (int i = 0; i < 2000 || blocks.load() < 200; ++i) {
        context->setChain(i % 2 ? nullptr : std::make_shared<EffectChain>(std::vector<std::shared_ptr<EffectUnit>>{unit}));
        if (i % 8 == 0)
            for (const int seen = blocks.load(); blocks.load() == seen;) std::this_thread::yield();
    }
    const int seen = blocks.load();
    while (blocks.load() < seen + 10) std::this_thread::yield();
    quit = true;
    device.join();
    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(doubled.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(context->takeStats().errors, 0);
}

TEST_F(RenderPath, FailedRendersAreSilentAndCounted) {
    render(); // the engine was never started: the block fails
    render();
    EXPECT_TRUE(silent());
    std::fill(left.begin(), left.end(), 7.0f);
    render(8192); // beyond the engine's maximum of 4096
    EXPECT_TRUE(silent(8192));
    EXPECT_EQ(context->takeStats().errors, 3);
    render(0); // no frames: nothing to count
    const auto stats = context->takeStats();
    EXPECT_EQ(stats.errors, 0);
    EXPECT_EQ(stats.maxLoad, 0);
}

TEST_F(RenderPath, ClearedFlagOutputsZerosAndKeepsNoStatistics) {
    ASSERT_FALSE(engine.start());
    context->flag = false;
    render();
    EXPECT_TRUE(silent());
    const auto stats = context->takeStats();
    EXPECT_EQ(stats.maxLoad, 0);
    EXPECT_EQ(stats.errors, 0);
    EXPECT_EQ(metered.calls, 0);
}

namespace {
// An engine block that holds the callback inside the engine until it is let go.
struct Held {
    std::atomic<bool> inside{false};
    std::atomic<bool> letGo{false};
    std::atomic<int> calls{0};
};
RenderStatus holding(void* opaque, uint32_t, AudioBufferList* list, int32_t*) noexcept {
    auto* held = static_cast<Held*>(opaque);
    held->calls.fetch_add(1);
    held->inside = true;
    while (!held->letGo) std::this_thread::yield();
    list->zero();
    return RenderStatus::success;
}
} // namespace

// A teardown while a callback is inside the engine: it waits for that callback to
// end (the callback itself never waits), and from then on no callback enters the
// engine, so the bus may change it.
TEST_F(RenderPath, TeardownWaitsForTheCallbackInsideTheEngine) {
    HostClock::setSource(nullptr);
    Held held;
    context->block = {&holding, &held};
    std::thread device([&] { render(); });
    while (!held.inside) std::this_thread::yield();
    std::atomic<bool> tornDown{false};
    std::thread bus([&] {
        context->flag.store(false);
        context->waitForCallback();
        tornDown = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(tornDown.load()); // the callback is still inside
    held.letGo = true;
    device.join();
    bus.join();
    EXPECT_TRUE(tornDown.load());
    std::fill(left.begin(), left.end(), 7.0f);
    render();
    EXPECT_EQ(held.calls.load(), 1); // the engine is left alone
    EXPECT_TRUE(silent());
}
