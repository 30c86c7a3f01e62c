#pragma once

#include "Audio/Buses/EffectChain.h"
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/RenderEpoch.h"
#include "Audio/Engine/SpinLock.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vorn {

// What one started hardware output unit renders with, shared between the bus (main
// thread) and the unit's real-time thread. The render never waits for the main
// thread and never gives up a period for it: a new chain reaches it by one pointer
// swap and the old one is released once no callback can still hold it, and a
// teardown (the flag cleared) waits for the callback in progress, if any, to end.
class HALContext {
public:
    struct Stats {
        double maxLoad = 0; // largest render time ÷ buffer time since the last take
        int errors = 0;     // failed engine renders since the last take
    };
    // The bus's meter, run after the chain on the render thread (only when there is one).
    using MeterFunction = void (*)(void* context, const AudioBufferList& list, uint32_t frames) noexcept;

    HALContext(ManualRenderingBlock block, double sampleRate);

    ManualRenderingBlock block;
    std::atomic<bool> flag{true}; // live; cleared when the bus tears its unit down
    double loadFactor;            // frames per host-clock tick at the bus rate
    MeterFunction meter = nullptr;
    void* meterContext = nullptr;

    // Main thread: the chain the callback runs (the bus's own), and a new one
    // handed over; it returns once no callback still runs the old one.
    const std::shared_ptr<EffectChain>& chain() const { return installedChain; }
    void setChain(std::shared_ptr<EffectChain> newChain);
    // Main thread: returns once the callback in progress, if any, has ended; after
    // clearing `flag`, no callback touches the engine any more.
    void waitForCallback() { callbacks.synchronize(); }

    Stats takeStats();                                  // main thread: the statistics, reset in the same step
    void recordLoad(double load, bool failed) noexcept; // render thread; skipped while taken

    // Told when the server's rate changed under the unit (JACK's notification thread,
    // not real-time): set by the bus before the unit starts.
    std::function<void(double sampleRate)> onRateChange;
    // The unit's rate-change handler (HardwareUnit::RateChangeFunction) with the
    // context as its argument: clears `flag`, so the callback outputs silence from
    // now on, then calls onRateChange.
    static void rateChanged(void* context, double sampleRate);

    // Render thread only: the sample time of the next buffer, for the chain's time stamps.
    double renderSampleTime = 0;

private:
    friend void halRenderCallback(void*, float*, float*, uint32_t) noexcept;
    std::shared_ptr<EffectChain> installedChain;
    std::atomic<EffectChain*> renderedChain{nullptr};
    RenderEpoch callbacks;
    SpinLock statsLock;
    Stats stats;
};

// The render function of every bus's hardware output unit (HardwareOutputUnit::RenderFunction);
// `context` is the HALContext. Real-time: no allocation, no blocking lock, no logging.
void halRenderCallback(void* context, float* left, float* right, uint32_t frames) noexcept;

} // namespace vorn
