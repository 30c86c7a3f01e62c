#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

class AudioEngine;

// One processing step of a bus engine. The engine pulls the graph from its output:
// a node renders into the buffers it is given and pulls its inputs through
// pullInput. Graph changes (connect, disconnect) happen on the main thread, with the
// bus's render gate held while a hardware unit is pulling.
//
// Subclasses implement render() (real-time: no allocation, no blocking lock) and
// may keep scratch memory made in didAllocate().
class AudioNode {
public:
    // Called before and after every render of the node (actionFlags carries
    // renderActionPreRender or renderActionPostRender, plus
    // renderActionPostRenderError when the render failed). Real-time.
    using RenderNotify = int32_t (*)(void* context, uint32_t actionFlags, const AudioTimeStamp& time,
                                     uint32_t frames, AudioBufferList* list) noexcept;

    static constexpr uint32_t defaultMaximumFrames = 4096;

    virtual ~AudioNode();
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    // Input buses: 0 for sources, 1 for effects, any number for mixers.
    virtual uint32_t inputBusLimit() const = 0;
    AudioNode* input(uint32_t bus) const { return bus < inputs.size() ? inputs[bus] : nullptr; }
    uint32_t connectedInputs() const;
    uint32_t inputSlots() const { return uint32_t(inputs.size()); } // highest connected bus + 1, or more
    AudioEngine* engine() const { return owner; }

    // The most frames one render may ask for; changes only while no render
    // resources are allocated (as for any unit).
    uint32_t maximumFramesToRender() const { return maximumFrames; }
    void setMaximumFramesToRender(uint32_t frames);
    bool renderResourcesAllocated() const { return allocated; }
    AudioFormat renderFormat() const { return format; }

    // The level this node sounds at in the mixer it feeds (1 = unity).
    float volume() const { return mixingVolume.load(std::memory_order_relaxed); }
    void setVolume(float value) { mixingVolume.store(value, std::memory_order_relaxed); }
    // Audio thread: true once after the node started sounding from silence (a
    // player started after a stop), when its volume applies at once instead of
    // gliding from the level the previous item ended at.
    bool takeLevelJump() noexcept { return std::exchange(levelJump, false); }

    // Frames by which this node's output lags its input (a look-ahead, a filter
    // delay), at its render rate. Positions downstream are corrected by the sum of
    // the latencies along the chain (AudioEngine::latencyFrames).
    virtual uint32_t latencyFrames() const { return 0; }
    // The extra delay of input `bus`, in frames at that input's rate (a rate
    // converter reads ahead of what it outputs).
    virtual uint32_t inputLatencyFrames(uint32_t /*bus*/) const { return 0; }
    // Frames, at this node's rate, between this node rendering a frame and the
    // engine's output giving it out: the latencies downstream summed. Set by the
    // engine whenever the graph changes; readable on the audio thread.
    uint32_t latencyToOutput() const { return outputLatency.load(std::memory_order_relaxed); }

    // Main thread (any non-audio thread). A render sees a notify installed whole
    // or not at all: never a function with another notify's context, or none.
    bool setRenderNotify(RenderNotify notify, void* context); // false when one is installed already
    void removeRenderNotify();

    // Real-time: renders `frames` frames into `out` (at least as many channel
    // buffers as the format has, each frames × 4 bytes).
    RenderStatus pull(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept;

    // Real-time, after each engine render: the engine's output has given out this
    // node's frames up to (not including) sample time `through` of the timeline
    // the node was pulled on. A node passes it on to its inputs in their
    // timelines, less its own latency; a player completes what has been heard.
    virtual void givenOut(int64_t through) noexcept;

protected:
    AudioNode() = default;
    void jumpLevel() noexcept { levelJump = true; }
    virtual void didAllocate(const AudioFormat&, uint32_t /*maximumFrames*/) {}
    virtual void didDeallocate() {}
    // The engine connected or re-allocated the graph: the inputs and their formats
    // may have changed (main thread, with the render gate held while a unit pulls).
    virtual void inputsChanged() {}
    // Before `source` is linked to input `bus` (main thread, no lock held): make
    // what the input will need, so inputsChanged() only has to swap it in.
    virtual void prepareInput(uint32_t /*bus*/, const AudioNode& /*source*/) {}
    virtual RenderStatus render(const AudioTimeStamp& time, uint32_t frames,
                                AudioBufferList& out) noexcept = 0;

    // Renders input `bus` into `into`; an unconnected input is silence.
    RenderStatus pullInput(uint32_t bus, const AudioTimeStamp& time, uint32_t frames,
                           AudioBufferList& into) noexcept;

private:
    friend class AudioEngine;
    void allocateRenderResources(const AudioFormat& renderFormat);
    void deallocateRenderResources();

    AudioEngine* owner = nullptr;
    std::vector<AudioNode*> inputs;
    AudioNode* destination = nullptr;
    uint32_t destinationBus = 0;
    uint32_t maximumFrames = defaultMaximumFrames;
    bool allocated = false;
    AudioFormat format;
    std::atomic<float> mixingVolume{1.0f};
    std::atomic<uint32_t> outputLatency{0};
    bool levelJump = false; // audio thread
    // The notify as one pair behind a sequence count: odd while a writer changes
    // it. The render never waits for a writer: a pair read during a change is
    // skipped for that render (it is being installed or removed just then).
    struct Notify {
        RenderNotify function = nullptr;
        void* context = nullptr;
    };
    Notify currentNotify() const noexcept;
    void writeNotify(RenderNotify notify, void* context);
    std::atomic<uint64_t> notifySequence{0};
    std::atomic<RenderNotify> notifyFunction{nullptr};
    std::atomic<void*> notifyContext{nullptr};
};

// Every deinterleaved channel of a list, zeroed over `frames`.
void zeroFrames(AudioBufferList& list, uint32_t frames) noexcept;

} // namespace vorn
