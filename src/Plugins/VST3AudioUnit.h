#pragma once

#include "Audio/Buses/EffectUnit.h"
#include "Plugins/VtVST3Plugin.h"

#include <atomic>
#include <memory>

namespace vorn {

// Everything the render call touches, made with the unit: four buffers of the
// largest render call, the channel pointers, the list the input is pulled into, the
// plug-in's process handle (none while it is not prepared) and the bypass switch.
struct VST3RenderState {
    static constexpr uint32_t capacity = 8192;
    VST3RenderState();
    std::unique_ptr<float[]> inL, inR, outL, outR;
    float* inPtrs[2];
    float* outPtrs[2];
    AudioBufferList pullList;
    std::atomic<void*> handle{nullptr};
    std::atomic<bool> bypass{false};
};

// A VST3 plug-in as an effect unit of a chain: stereo in and out, prepared at the
// chain's rate when its render resources are allocated, run through VtVST3Process on
// the render thread. A plug-in that cannot be prepared passes its input through.
class VST3AudioUnit : public EffectUnit {
public:
    VST3AudioUnit();

    std::string name() const override;
    // The plug-in it runs; set by the loader before the unit joins a chain.
    void attach(std::shared_ptr<VtVST3Plugin> plugin);
    const std::shared_ptr<VtVST3Plugin>& plugin() const { return runs; }
    bool setupFailed() const { return failedSetup; }

    bool shouldBypassEffect() const { return renderState.bypass.load(std::memory_order_relaxed); }
    void setShouldBypassEffect(bool bypass) { renderState.bypass.store(bypass, std::memory_order_relaxed); }

    uint32_t latencyFrames() const override;
    double latency() const; // seconds at the output format's rate; 0 while not prepared

    int32_t render(uint32_t* actionFlags, const AudioTimeStamp& time, uint32_t frames, int32_t outputBus,
                   AudioBufferList& output, const PullInput& pullInput) noexcept override;

protected:
    std::optional<std::string> allocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void deallocate() override;

private:
    std::shared_ptr<VtVST3Plugin> runs;
    bool failedSetup = false;
    VST3RenderState renderState;
};

} // namespace vorn
