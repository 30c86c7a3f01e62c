#pragma once

#include "Audio/Engine/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

class AudioEngine;

// One processing step of a bus engine. The engine pulls the graph from its output:
// a node renders into the buffers it is given and pulls its inputs through
// pullInput. Graph changes (connect, disconnect) happen on the main thread; the
// render sees them whole, as the engine publishes each new wiring at once.
//
// Subclasses implement render() (real-time: no allocation, no blocking lock) and
// may keep scratch memory made in didAllocate(), and state of their own for each
// connection into them (an InputState, made when the connection is).
class AudioNode {
public:
    // Called before and after every render of the node (actionFlags carries
    // renderActionPreRender or renderActionPostRender, plus
    // renderActionPostRenderError when the render failed). Real-time.
    using RenderNotify = int32_t (*)(void* context, uint32_t actionFlags, const AudioTimeStamp& time,
                                     uint32_t frames, AudioBufferList* list) noexcept;

    static constexpr uint32_t defaultMaximumFrames = 4096;

    // What a node keeps for one connection into it (a mixer's rate converter and
    // level ramp). Made on the main thread when the connection is made, used by
    // the render only, and freed once no render can still see it. A new
    // connection always gets a new one, so nothing of an earlier source carries over.
    class InputState {
    public:
        virtual ~InputState() = default;
        // Frames by which this input sounds later than it is pulled, at the
        // source's rate (a converter reading ahead).
        virtual uint32_t latencyFrames() const { return 0; }
    };
    // One input as a render sees it: the source, the number the connection got
    // when it was made, and the state the node made for it. Of everything upstream
    // of it (the source included): the sources, and the nodes that count skipped
    // frames, so that an idle input is told and left out without a walk.
    struct Input {
        AudioNode* source = nullptr;
        uint64_t generation = 0;
        InputState* state = nullptr;
        std::span<AudioNode* const> upstreamSources;
        std::span<AudioNode* const> upstreamCounting;

        // Real-time: as source->isIdle() would answer.
        bool idle() const noexcept;
        // Real-time: as source->skip() would do.
        void skip(uint32_t frames) const noexcept;
    };

    virtual ~AudioNode();
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    // Input buses: 0 for sources, 1 for effects, any number for mixers.
    virtual uint32_t inputBusLimit() const = 0;
    // The wiring as the main thread last made it (main thread).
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
    // the latencies along the chain (AudioEngine::latencyFrames), the inputs' own
    // (InputState::latencyFrames) included.
    virtual uint32_t latencyFrames() const { return 0; }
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
    // Real-time: the same for any number of frames, pulled in pieces of at most the
    // node's maximum, each piece later on the node's timeline.
    RenderStatus pullInPieces(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept;

    // Real-time, during a render: the node has nothing to do now — a render would
    // give silence and change nothing of its state — so a mixer may leave it out.
    // A node with inputs is idle when all of them are; a source says for itself.
    virtual bool isIdle() const noexcept;
    // Whether the node has a part of its own in being left out of a render (skipped()).
    virtual bool countsSkippedFrames() const noexcept { return false; }
    // Real-time: its own part of being left out of a render of `frames` frames,
    // without its inputs' (a player holding a primed start counts its wait). A
    // node pulled on a timeline of its own sees the gap at its next render instead.
    virtual void skipped(uint32_t /*frames*/) noexcept {}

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
    // Main thread, with both ends allocated: the state this node keeps for a new
    // connection from `source`, or none when it keeps nothing.
    virtual std::shared_ptr<InputState> makeInputState(const AudioNode& /*source*/) { return nullptr; }
    virtual RenderStatus render(const AudioTimeStamp& time, uint32_t frames,
                                AudioBufferList& out) noexcept = 0;

    // Real-time: the inputs of this node in the wiring the render in progress
    // reads (empty outside a render).
    const std::vector<Input>& renderInputs() const noexcept;
    AudioNode* renderSource(uint32_t bus) const noexcept {
        const auto& wired = renderInputs();
        return bus < wired.size() ? wired[bus].source : nullptr;
    }
    // Renders input `bus` into `into`, in pieces where the source renders fewer
    // frames at a time; an unconnected input is silence.
    RenderStatus pullInput(uint32_t bus, const AudioTimeStamp& time, uint32_t frames,
                           AudioBufferList& into) noexcept;
    // Real-time: one more failed input render, for the engine's count.
    void countInputFailure() noexcept;

private:
    friend class AudioEngine;
    void allocateRenderResources(const AudioFormat& renderFormat);
    void deallocateRenderResources();

    AudioEngine* owner = nullptr;
    uint32_t slot = 0; // this node's place in the engine's published wiring
    std::vector<AudioNode*> inputs; // main thread: the wiring being edited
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
