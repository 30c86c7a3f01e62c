#pragma once

#include "Audio/Buses/EffectChain.h"
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/SpinLock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vorn {

// What one started hardware output unit renders with, shared between the bus (main
// thread) and the unit's real-time thread. The main thread changes the chain or
// the bus engine's graph only while it holds `gate`; the render thread only
// try-locks it and outputs silence when it is busy.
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
    std::atomic<bool> flag{true};       // live; cleared when the bus tears its unit down
    std::mutex gate;                    // the render gate
    double loadFactor;                  // frames per host-clock tick at the bus rate
    std::shared_ptr<EffectChain> chain; // replaced only with `gate` held
    MeterFunction meter = nullptr;
    void* meterContext = nullptr;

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
    SpinLock statsLock;
    Stats stats;
};

// The render function of every bus's hardware output unit (HardwareOutputUnit::RenderFunction);
// `context` is the HALContext. Real-time: no allocation, no blocking lock, no logging.
void halRenderCallback(void* context, float* left, float* right, uint32_t frames) noexcept;

} // namespace vorn
