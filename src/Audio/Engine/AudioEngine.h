#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/RenderEpoch.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// The engine's manual-rendering entry as the render context keeps it: a plain
// function and its context, callable on the audio thread.
struct ManualRenderingBlock {
    RenderStatus (*function)(void* context, uint32_t frames, AudioBufferList* list,
                             int32_t* status) noexcept = nullptr;
    void* context = nullptr;
    RenderStatus operator()(uint32_t frames, AudioBufferList* list, int32_t* status) const noexcept {
        return function ? function(context, frames, list, status) : RenderStatus::error;
    }
};

// One bus engine: a graph of nodes ending in its output node, rendered on demand
// (manual rendering) in blocks of at most the maximum set with the mode, at most
// 8192 frames. It drives no device by itself: whoever owns it pulls it, a hardware
// unit's callback or a test.
//
// Graph and mode changes are main-thread calls, safe while another thread renders,
// and the render never waits for them: an edit builds the new wiring (which
// node's inputs are which, with each connection's state) off the audio thread
// and publishes it with one atomic pointer swap; a render reads whichever wiring
// is current when it begins. The old wiring, and whatever only it still holds, is
// freed on the editing thread once no render can still see it (RenderEpoch). A
// node is (re)allocated only while no render can reach it. Several edits made
// inside one EditBatch are published together.
class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The edits made while one lives reach the render as one change.
    class EditBatch {
    public:
        explicit EditBatch(AudioEngine& engine) : owner(engine) { ++owner.batchDepth; }
        ~EditBatch() {
            if (--owner.batchDepth == 0 && owner.unpublished) owner.publish();
        }
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;

    private:
        AudioEngine& owner;
    };

    void attach(std::shared_ptr<AudioNode> node);
    void detach(AudioNode& node); // disconnects it first
    bool isAttached(const AudioNode& node) const;
    AudioNode& outputNode();

    // Connects `from`'s output to input `bus` of `to`; an earlier connection of
    // either end is replaced. Answers a failure text, or none.
    std::optional<std::string> connect(AudioNode& from, AudioNode& to, uint32_t bus,
                                       std::optional<AudioFormat> format);
    // The same onto the next free input of `to`.
    std::optional<std::string> connect(AudioNode& from, AudioNode& to, std::optional<AudioFormat> format);
    void disconnectNodeOutput(AudioNode& node);
    void disconnectNodeInput(AudioNode& node, uint32_t bus);
    std::optional<AudioFormat> connectionFormat(const AudioNode& from) const;

    std::optional<std::string> enableManualRenderingMode(const AudioFormat& format,
                                                         uint32_t maximumFrameCount);
    void disableManualRenderingMode();
    bool isInManualRenderingMode() const { return manualMode; }
    AudioFormat manualRenderingFormat() const { return renderFormat; }
    uint32_t manualRenderingMaximumFrameCount() const { return maximumFrames; }
    int64_t manualRenderingSampleTime() const { return sampleTime.load(std::memory_order_relaxed); }

    // Works out every node's latency to the output again (after a node's own
    // latency changed, a time-pitch rate for one). Main thread.
    void updateLatencies();
    // Frames that the rendered output still passes through before it is heard
    // (the effect chain its bus runs on it). Every node's latency to the output,
    // and so every player's heard position and completions, include them. Main thread.
    void setOutputLatencyFrames(uint32_t frames);
    uint32_t outputLatencyFrames() const;

    void prepare();
    std::optional<std::string> start();
    void stop();
    bool isRunning() const { return running.load(std::memory_order_acquire); }

    // Real-time: renders `frames` frames of the output into `list` (two channel
    // buffers). Fails when the engine does not run, is not in manual rendering,
    // or more frames than the maximum are asked for.
    RenderStatus renderOffline(uint32_t frames, AudioBufferList& list) noexcept;
    ManualRenderingBlock manualRenderingBlock();

    // Input renders that failed anywhere in the graph (a source that gave an
    // error): each such input was silent for that render. Any thread.
    uint64_t failedInputRenders() const { return inputFailures.load(std::memory_order_relaxed); }
    // How many wirings have been published (tests).
    uint64_t publishedWirings() const { return publications; }

private:
    friend class AudioNode;
    class OutputNode;
    struct Connection {
        AudioNode* from;
        AudioNode* to;
        uint32_t bus;
        std::optional<AudioFormat> format;
        uint64_t generation;
        std::shared_ptr<AudioNode::InputState> state; // made once both ends are allocated
        bool stateMade = false;
    };
    // What a render reads: every node's inputs by its slot, and the states of
    // the connections, kept alive while any render may hold this wiring.
    struct RenderGraph {
        std::vector<std::vector<AudioNode::Input>> inputs;
        std::vector<std::shared_ptr<AudioNode::InputState>> states;
        // The nodes without inputs that the output reaches: the graph is idle when each is.
        std::vector<AudioNode*> sources;
        // The nodes it reaches that have a part of their own in being left out.
        std::vector<AudioNode*> countingSkips;
        std::vector<AudioNode*> upstream; // what the inputs' upstream lists point into
        bool idle() const noexcept;
    };
    static RenderStatus renderBlock(void* context, uint32_t frames, AudioBufferList* list,
                                    int32_t* status) noexcept;
    void publish();
    void publishNow();
    static void listUpstream(RenderGraph& graph);
    void allocate(AudioNode& node, const AudioFormat& format);
    bool isPublished(const AudioNode& node) const;
    void makeMissingStates();
    void dropStates();
    void allocateConnected();
    void removeConnection(AudioNode* from, AudioNode* to, uint32_t bus);
    void unlinkOutput(AudioNode& node);
    void unlinkInput(AudioNode& node, uint32_t bus);
    void computeLatencies();
    const Connection* connectionFrom(const AudioNode& from) const;
    AudioFormat formatFor(const AudioNode& node) const;

    std::vector<std::shared_ptr<AudioNode>> nodes;
    std::vector<AudioNode*> places; // by slot; empty places are free
    std::shared_ptr<OutputNode> output;
    std::vector<Connection> connections;
    uint64_t nextGeneration = 0;
    bool manualMode = false;
    AudioFormat renderFormat{48000, 2};
    uint32_t maximumFrames = 0;
    std::atomic<bool> running{false};
    std::atomic<int64_t> sampleTime{0};
    std::atomic<uint64_t> inputFailures{0};

    // Publication: the current wiring, owned here; renders read it through `published`.
    std::unique_ptr<RenderGraph> current;
    std::atomic<const RenderGraph*> published{nullptr};
    RenderEpoch epoch;
    int batchDepth = 0;
    bool unpublished = false;
    uint64_t publications = 0;
    const RenderGraph* rendering = nullptr; // render thread: the wiring of the render in progress
};

} // namespace vorn
