#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// One effect as the effect chain runs it: a processor with an input and an
// output bus, readied for a format and a largest slice, then rendered slice by
// slice on a real-time thread. Plug-in hosting wraps LV2 and VST3 plug-ins in this;
// the chain itself knows nothing else about them.
class EffectUnit {
public:
    // Fills a unit's input: called by the unit from inside render(), with the
    // list the unit wants filled. A buffer whose data is null is pointed at the
    // source's memory (read it, don't write it); otherwise samples are copied.
    struct PullInput {
        int32_t (*function)(void* context, uint32_t* actionFlags, const AudioTimeStamp& time, uint32_t frames,
                            int32_t inputBus, AudioBufferList& input) noexcept = nullptr;
        void* context = nullptr;
        int32_t operator()(uint32_t* actionFlags, const AudioTimeStamp& time, uint32_t frames,
                           int32_t inputBus, AudioBufferList& input) const noexcept {
            return function ? function(context, actionFlags, time, frames, inputBus, input) : -1;
        }
    };

    // What render() answers besides zero: asked for more frames than it was readied
    // for, and no input to pull. The chain treats any answer but zero as a failed slice.
    static constexpr int32_t renderStatusTooManyFrames = -10874;
    static constexpr int32_t renderStatusNoConnection = -10876;

    virtual ~EffectUnit() = default;

    virtual std::string name() const = 0;
    virtual int inputBusCount() const { return 1; }
    virtual int outputBusCount() const { return 1; }

    // Formats of input and output bus 0. A unit answers false for a format it
    // cannot run in; formats change only while no render resources are allocated.
    bool setInputFormat(const AudioFormat& format);
    bool setOutputFormat(const AudioFormat& format);
    std::optional<AudioFormat> inputFormat() const { return input; }
    std::optional<AudioFormat> outputFormat() const { return output; }

    uint32_t maximumFramesToRender() const { return maximumFrames; }
    void setMaximumFramesToRender(uint32_t frames);

    bool renderResourcesAllocated() const { return allocated; }
    // Frames by which the unit's output lags its input (a look-ahead limiter, a
    // linear-phase filter), at the rate of its output format. A plug-in may change
    // it while it runs, so it is read afresh each time; readable on any thread.
    virtual uint32_t latencyFrames() const { return 0; }
    // Answers a description of the failure, or none once the unit can render.
    std::optional<std::string> allocateRenderResources();
    void deallocateRenderResources();

    // Real-time: renders `frames` (≤ maximumFramesToRender) into `output`, whose
    // buffers may be replaced by the unit's own memory. Zero is success.
    virtual int32_t render(uint32_t* actionFlags, const AudioTimeStamp& time, uint32_t frames,
                           int32_t outputBus, AudioBufferList& output,
                           const PullInput& pullInput) noexcept = 0;

protected:
    virtual bool supportsFormat(const AudioFormat& format) const { return format.channels == 2; }
    virtual std::optional<std::string> allocate(const AudioFormat& /*format*/, uint32_t /*maximumFrames*/) {
        return std::nullopt;
    }
    virtual void deallocate() {}

private:
    std::optional<AudioFormat> input;
    std::optional<AudioFormat> output;
    uint32_t maximumFrames = 1156; // the usual default slice of an effect unit
    bool allocated = false;
};

} // namespace vorn
