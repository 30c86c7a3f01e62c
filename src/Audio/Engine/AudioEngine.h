#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/SpinLock.h"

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
// Graph and mode changes are main-thread calls. They are safe while another
// thread renders: each edit holds the engine's graph lock for a few microseconds
// (what takes longer, allocating a node or a converter, is done before), and a
// render that meets the lock tries again within the same period, so rewiring
// one deck never costs another deck on the bus a period.
class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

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

private:
    class OutputNode;
    struct Connection {
        AudioNode* from;
        AudioNode* to;
        uint32_t bus;
        std::optional<AudioFormat> format;
    };
    static RenderStatus renderBlock(void* context, uint32_t frames, AudioBufferList* list,
                                    int32_t* status) noexcept;
    void allocateConnected();
    void removeConnection(AudioNode* from, AudioNode* to, uint32_t bus);
    void unlinkOutput(AudioNode& node);
    void unlinkInput(AudioNode& node, uint32_t bus);
    void updateLatenciesLocked();
    AudioFormat formatFor(const AudioNode& node) const;

    std::vector<std::shared_ptr<AudioNode>> nodes;
    std::shared_ptr<OutputNode> output;
    std::vector<Connection> connections;
    bool manualMode = false;
    AudioFormat renderFormat{48000, 2};
    uint32_t maximumFrames = 0;
    std::atomic<bool> running{false};
    std::atomic<int64_t> sampleTime{0};
    SpinLock graphLock; // the render only try-locks it, within a bounded retry
};

} // namespace vorn
