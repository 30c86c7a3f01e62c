#include "Audio/Engine/AudioEngine.h"

#include "Audio/Engine/HostClock.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn {

class AudioEngine::OutputNode final : public AudioNode {
public:
    uint32_t inputBusLimit() const override { return 1; }
    uint32_t latencyFrames() const override { return after.load(std::memory_order_relaxed); }
    std::atomic<uint32_t> after{0}; // what follows the engine's output (a bus's effect chain)

protected:
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override {
        return pullInput(0, time, frames, out);
    }
};

AudioEngine::AudioEngine() : output(std::make_shared<OutputNode>()) {
    output->setMaximumFramesToRender(maximumRenderFrames);
    attach(output);
}

AudioEngine::~AudioEngine() {
    stop();
    for (auto& node : nodes) {
        node->inputs.clear();
        node->destination = nullptr;
        node->owner = nullptr;
        node->deallocateRenderResources();
    }
}

void AudioEngine::attach(std::shared_ptr<AudioNode> node) {
    if (!node || node->owner) return;
    node->owner = this;
    nodes.push_back(std::move(node));
}

void AudioEngine::detach(AudioNode& node) {
    if (node.owner != this || &node == output.get()) return;
    std::lock_guard edit(graphLock);
    unlinkOutput(node);
    for (uint32_t bus = 0; bus < node.inputs.size(); ++bus) unlinkInput(node, bus);
    node.inputs.clear();
    node.owner = nullptr;
    auto found = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.get() == &node; });
    if (found != nodes.end()) nodes.erase(found);
}

bool AudioEngine::isAttached(const AudioNode& node) const { return node.owner == this; }

AudioNode& AudioEngine::outputNode() { return *output; }

std::optional<std::string> AudioEngine::connect(AudioNode& from, AudioNode& to,
                                                std::optional<AudioFormat> format) {
    uint32_t bus = 0;
    while (bus < to.inputs.size() && to.inputs[bus]) ++bus;
    if (from.destination == &to) bus = from.destinationBus; // already there: keep its input
    return connect(from, to, bus, format);
}

std::optional<std::string> AudioEngine::connect(AudioNode& from, AudioNode& to, uint32_t bus,
                                                std::optional<AudioFormat> format) {
    if (from.owner != this || to.owner != this) return "node hoort niet bij deze engine";
    if (&from == output.get()) return "de uitgang van de engine heeft geen uitgang";
    if (bus >= to.inputBusLimit()) return "ingang " + std::to_string(bus) + " bestaat niet";
    if (format && (format->channels < 1 || format->channels > 2 || !(format->sampleRate > 0)))
        return "ongeldig formaat voor een verbinding";
    // A connection may not close a loop: walk downstream from `to`.
    for (const AudioNode* node = &to; node; node = node->destination)
        if (node == &from) return "verbinding zou een kring maken";

    {
        std::lock_guard edit(graphLock);
        unlinkOutput(from);
        unlinkInput(to, bus);
    }
    // Off the render path now: allocate it and what its new input needs outside the
    // lock, then link it in a few pointer writes.
    const bool live = running.load();
    if (live) {
        from.allocateRenderResources(format.value_or(renderFormat));
        from.inputsChanged(); // its own inputs, for its (new) format
        to.prepareInput(bus, from);
    }
    std::lock_guard edit(graphLock);
    if (to.inputs.size() <= bus) to.inputs.resize(bus + 1, nullptr);
    to.inputs[bus] = &from;
    from.destination = &to;
    from.destinationBus = bus;
    connections.push_back({&from, &to, bus, format});
    if (live) {
        to.inputsChanged();
        updateLatenciesLocked();
    }
    return std::nullopt;
}

void AudioEngine::removeConnection(AudioNode* from, AudioNode* to, uint32_t bus) {
    std::erase_if(connections,
                  [&](const Connection& c) { return c.from == from && c.to == to && c.bus == bus; });
}

void AudioEngine::disconnectNodeOutput(AudioNode& node) {
    std::lock_guard edit(graphLock);
    unlinkOutput(node);
}

void AudioEngine::disconnectNodeInput(AudioNode& node, uint32_t bus) {
    std::lock_guard edit(graphLock);
    unlinkInput(node, bus);
}

void AudioEngine::unlinkOutput(AudioNode& node) {
    AudioNode* to = node.destination;
    if (!to) return;
    if (node.destinationBus < to->inputs.size() && to->inputs[node.destinationBus] == &node)
        to->inputs[node.destinationBus] = nullptr;
    removeConnection(&node, to, node.destinationBus);
    node.destination = nullptr;
    node.destinationBus = 0;
}

void AudioEngine::unlinkInput(AudioNode& node, uint32_t bus) {
    if (bus >= node.inputs.size() || !node.inputs[bus]) return;
    AudioNode* from = node.inputs[bus];
    node.inputs[bus] = nullptr;
    removeConnection(from, &node, bus);
    from->destination = nullptr;
    from->destinationBus = 0;
}

std::optional<AudioFormat> AudioEngine::connectionFormat(const AudioNode& from) const {
    for (const auto& c : connections)
        if (c.from == &from) return c.format;
    return std::nullopt;
}

std::optional<std::string> AudioEngine::enableManualRenderingMode(const AudioFormat& format,
                                                                  uint32_t maximumFrameCount) {
    if (running.load()) return "de engine draait nog";
    if (!(format.sampleRate > 0) || format.channels != 2) return "ongeldig renderformaat";
    if (maximumFrameCount < 1 || maximumFrameCount > maximumRenderFrames)
        return "ongeldig maximum van " + std::to_string(maximumFrameCount) + " frames per render";
    std::lock_guard edit(graphLock);
    if (manualMode && !(format == renderFormat))
        for (auto& node : nodes) node->deallocateRenderResources();
    renderFormat = format;
    maximumFrames = maximumFrameCount;
    manualMode = true;
    sampleTime.store(0);
    return std::nullopt;
}

void AudioEngine::disableManualRenderingMode() {
    stop();
    std::lock_guard edit(graphLock);
    manualMode = false;
    for (auto& node : nodes) node->deallocateRenderResources();
}

// Every node renders in the format of its output connection (a player in its
// file's format, say), or the engine's where the connection names none; a node
// whose input arrives at another rate converts it (MixerNode).
AudioFormat AudioEngine::formatFor(const AudioNode& node) const {
    if (&node != output.get())
        if (const auto connected = connectionFormat(node)) return *connected;
    return renderFormat;
}

void AudioEngine::allocateConnected() {
    std::lock_guard edit(graphLock);
    for (auto& node : nodes) node->allocateRenderResources(formatFor(*node));
    for (auto& node : nodes) node->inputsChanged();
    updateLatenciesLocked();
}

void AudioEngine::setOutputLatencyFrames(uint32_t frames) {
    output->after.store(frames, std::memory_order_relaxed);
    updateLatencies();
}

uint32_t AudioEngine::outputLatencyFrames() const { return output->after.load(std::memory_order_relaxed); }

void AudioEngine::updateLatencies() {
    std::lock_guard edit(graphLock);
    updateLatenciesLocked();
}

void AudioEngine::updateLatenciesLocked() {
    for (auto& node : nodes) {
        double seconds = 0;
        for (const AudioNode* at = node.get(); at->destination; at = at->destination) {
            const AudioNode& next = *at->destination;
            const double ownRate = at->format.sampleRate > 0 ? at->format.sampleRate : renderFormat.sampleRate;
            const double nextRate = next.format.sampleRate > 0 ? next.format.sampleRate : renderFormat.sampleRate;
            seconds += double(next.inputLatencyFrames(at->destinationBus)) / ownRate;
            seconds += double(next.latencyFrames()) / nextRate;
        }
        const double rate = node->format.sampleRate > 0 ? node->format.sampleRate : renderFormat.sampleRate;
        node->outputLatency.store(uint32_t(std::llround(seconds * rate)), std::memory_order_relaxed);
    }
}

void AudioEngine::prepare() {
    if (manualMode) allocateConnected();
}

std::optional<std::string> AudioEngine::start() {
    if (running.load()) return std::nullopt;
    if (!manualMode) return "geen renderformaat ingesteld";
    allocateConnected();
    running.store(true, std::memory_order_release);
    return std::nullopt;
}

void AudioEngine::stop() { running.store(false, std::memory_order_release); }

RenderStatus AudioEngine::renderOffline(uint32_t frames, AudioBufferList& list) noexcept {
    if (!running.load(std::memory_order_acquire) || !manualMode)
        return RenderStatus::cannotDoInCurrentContext;
    if (frames > maximumFrames || list.count < 2) return RenderStatus::error;
    AudioTimeStamp time;
    time.sampleTime = double(sampleTime.load(std::memory_order_relaxed));
    time.flags = AudioTimeStamp::sampleTimeValid;
    if (frames == 0) return RenderStatus::success;
    // A graph edit holds the lock for microseconds: try again for a while rather
    // than lose the period (bounded: a real-time thread never waits long).
    if (!graphLock.try_lock()) {
        // Up to a quarter of the period: the render itself needs far less than the rest.
        const auto budget = uint64_t(double(frames) / renderFormat.sampleRate * 0.25e9);
        const uint64_t giveUp = HostClock::now() + budget;
        while (!graphLock.try_lock())
            if (HostClock::now() > giveUp) return RenderStatus::cannotDoInCurrentContext;
    }
    std::lock_guard edit(graphLock, std::adopt_lock);
    const RenderStatus status = output->pull(time, frames, list);
    if (status != RenderStatus::success) return status;
    for (uint32_t c = 0; c < 2; ++c) list.buffers[c].byteSize = frames * uint32_t(sizeof(float));
    output->givenOut(int64_t(time.sampleTime) + frames);
    sampleTime.fetch_add(frames, std::memory_order_relaxed);
    return status;
}

RenderStatus AudioEngine::renderBlock(void* context, uint32_t frames, AudioBufferList* list,
                                      int32_t* status) noexcept {
    auto* engine = static_cast<AudioEngine*>(context);
    const RenderStatus result = list ? engine->renderOffline(frames, *list) : RenderStatus::error;
    if (status) *status = result == RenderStatus::success ? 0 : -1;
    return result;
}

ManualRenderingBlock AudioEngine::manualRenderingBlock() { return {&AudioEngine::renderBlock, this}; }

} // namespace vorn
