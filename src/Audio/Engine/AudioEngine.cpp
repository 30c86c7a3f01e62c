#include "Audio/Engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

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
    publishNow();
}

AudioEngine::~AudioEngine() {
    stop();
    published.store(nullptr, std::memory_order_release);
    epoch.synchronize();
    current.reset();
    connections.clear();
    for (auto& node : nodes) {
        node->inputs.clear();
        node->destination = nullptr;
        node->owner = nullptr;
        node->deallocateRenderResources();
    }
}

// ---- publication ------------------------------------------------------------------

void AudioEngine::publish() {
    if (batchDepth > 0) {
        unpublished = true;
        return;
    }
    publishNow();
}

// The wiring as it stands goes to the render in one pointer store; the one it
// replaces is freed here once no render can still be reading it.
void AudioEngine::publishNow() {
    auto next = std::make_unique<RenderGraph>();
    next->inputs.resize(places.size());
    for (const Connection& c : connections) {
        auto& wired = next->inputs[c.to->slot];
        if (wired.size() <= c.bus) wired.resize(c.bus + 1);
        wired[c.bus] = AudioNode::Input{c.from, c.generation, c.state.get()};
        if (c.state) next->states.push_back(c.state);
    }
    std::vector<bool> reached(places.size(), false);
    std::vector<AudioNode*> toVisit{output.get()};
    while (!toVisit.empty()) {
        AudioNode* node = toVisit.back();
        toVisit.pop_back();
        if (reached[node->slot]) continue;
        reached[node->slot] = true;
        if (node->inputBusLimit() == 0) next->sources.push_back(node);
        if (node->countsSkippedFrames()) next->countingSkips.push_back(node);
        for (const AudioNode::Input& wired : next->inputs[node->slot])
            if (wired.source) toVisit.push_back(wired.source);
    }
    listUpstream(*next);
    published.store(next.get(), std::memory_order_seq_cst);
    epoch.synchronize();
    current = std::move(next);
    unpublished = false;
    ++publications;
}

// Every wired input's upstream nodes, from the graph's own list: first its sources,
// then those that count skipped frames.
void AudioEngine::listUpstream(RenderGraph& graph) {
    struct Range {
        AudioNode::Input* input;
        size_t from, middle, to;
    };
    std::vector<Range> ranges;
    std::vector<uint64_t> seen(graph.inputs.size(), 0);
    uint64_t walk = 0;
    const auto collect = [&](AudioNode* top, bool sources) {
        ++walk;
        std::vector<AudioNode*> toVisit{top};
        while (!toVisit.empty()) {
            AudioNode* node = toVisit.back();
            toVisit.pop_back();
            if (seen[node->slot] == walk) continue;
            seen[node->slot] = walk;
            if (sources ? node->inputBusLimit() == 0 : node->countsSkippedFrames()) graph.upstream.push_back(node);
            for (const AudioNode::Input& wired : graph.inputs[node->slot])
                if (wired.source) toVisit.push_back(wired.source);
        }
    };
    for (auto& wiredList : graph.inputs)
        for (AudioNode::Input& wired : wiredList) {
            if (!wired.source) continue;
            Range range{&wired, graph.upstream.size(), 0, 0};
            collect(wired.source, true);
            range.middle = graph.upstream.size();
            collect(wired.source, false);
            range.to = graph.upstream.size();
            ranges.push_back(range);
        }
    // Only now: the list no longer moves.
    for (const Range& range : ranges) {
        range.input->upstreamSources = {graph.upstream.data() + range.from, range.middle - range.from};
        range.input->upstreamCounting = {graph.upstream.data() + range.middle, range.to - range.middle};
    }
}

// As the output's isIdle() would answer, without walking the graph.
bool AudioEngine::RenderGraph::idle() const noexcept {
    for (const AudioNode* source : sources)
        if (!source->isIdle()) return false;
    return true;
}

// ---- nodes ------------------------------------------------------------------------

void AudioEngine::attach(std::shared_ptr<AudioNode> node) {
    if (!node || node->owner) return;
    auto free = std::find(places.begin(), places.end(), nullptr);
    if (free == places.end()) free = places.insert(places.end(), nullptr);
    *free = node.get();
    node->slot = uint32_t(free - places.begin());
    node->owner = this;
    nodes.push_back(std::move(node));
}

// The node leaves the published wiring before anything of it changes, so the
// caller may destroy it as soon as this returns.
void AudioEngine::detach(AudioNode& node) {
    if (node.owner != this || &node == output.get()) return;
    unlinkOutput(node);
    for (uint32_t bus = 0; bus < node.inputs.size(); ++bus) unlinkInput(node, bus);
    publishNow(); // also inside a batch: the node must be out of every render's reach
    node.inputs.clear();
    node.owner = nullptr;
    places[node.slot] = nullptr;
    node.slot = 0;
    auto found = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.get() == &node; });
    if (found != nodes.end()) nodes.erase(found);
}

bool AudioEngine::isAttached(const AudioNode& node) const { return node.owner == this; }

AudioNode& AudioEngine::outputNode() { return *output; }

// Render resources change only while no render can reach the node: when the
// node is live, the wiring without its links goes out first.
void AudioEngine::allocate(AudioNode& node, const AudioFormat& format) {
    if (node.allocated && node.format == format) return;
    if (running.load() && isPublished(node)) publishNow();
    node.allocateRenderResources(format);
    // Its inputs' states were made for its old format.
    for (Connection& c : connections)
        if (c.to == &node) {
            c.state.reset();
            c.stateMade = false;
        }
}

bool AudioEngine::isPublished(const AudioNode& node) const {
    if (!current) return false;
    if (node.slot < current->inputs.size() && !current->inputs[node.slot].empty()) return true;
    for (const auto& wired : current->inputs)
        for (const AudioNode::Input& input : wired)
            if (input.source == &node) return true;
    return false;
}

void AudioEngine::makeMissingStates() {
    for (Connection& c : connections) {
        if (c.stateMade || !c.from->allocated || !c.to->allocated) continue;
        c.state = c.to->makeInputState(*c.from);
        c.stateMade = true;
    }
}

void AudioEngine::dropStates() {
    for (Connection& c : connections) {
        c.state.reset();
        c.stateMade = false;
    }
}

// ---- connections ------------------------------------------------------------------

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

    EditBatch batch(*this);
    unlinkOutput(from);
    unlinkInput(to, bus);
    // Making its resources (a stretcher, scratch memory) and the new input's
    // state (a converter) happens here, before the link exists for any render.
    if (running.load()) allocate(from, format.value_or(renderFormat));
    if (to.inputs.size() <= bus) to.inputs.resize(bus + 1, nullptr);
    to.inputs[bus] = &from;
    from.destination = &to;
    from.destinationBus = bus;
    connections.push_back({&from, &to, bus, format, ++nextGeneration, nullptr, false});
    makeMissingStates();
    computeLatencies();
    publish();
    return std::nullopt;
}

void AudioEngine::removeConnection(AudioNode* from, AudioNode* to, uint32_t bus) {
    std::erase_if(connections,
                  [&](const Connection& c) { return c.from == from && c.to == to && c.bus == bus; });
}

void AudioEngine::disconnectNodeOutput(AudioNode& node) {
    if (!node.destination) return;
    unlinkOutput(node);
    publish();
}

void AudioEngine::disconnectNodeInput(AudioNode& node, uint32_t bus) {
    if (bus >= node.inputs.size() || !node.inputs[bus]) return;
    unlinkInput(node, bus);
    publish();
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

const AudioEngine::Connection* AudioEngine::connectionFrom(const AudioNode& from) const {
    for (const auto& c : connections)
        if (c.from == &from) return &c;
    return nullptr;
}

std::optional<AudioFormat> AudioEngine::connectionFormat(const AudioNode& from) const {
    const Connection* c = connectionFrom(from);
    return c ? c->format : std::nullopt;
}

// ---- mode and running -------------------------------------------------------------

std::optional<std::string> AudioEngine::enableManualRenderingMode(const AudioFormat& format,
                                                                  uint32_t maximumFrameCount) {
    if (running.load()) return "de engine draait nog";
    if (!(format.sampleRate > 0) || format.channels != 2) return "ongeldig renderformaat";
    if (maximumFrameCount < 1 || maximumFrameCount > maximumRenderFrames)
        return "ongeldig maximum van " + std::to_string(maximumFrameCount) + " frames per render";
    if (manualMode && !(format == renderFormat)) {
        dropStates();
        publishNow();
        for (auto& node : nodes) node->deallocateRenderResources();
    }
    renderFormat = format;
    maximumFrames = maximumFrameCount;
    manualMode = true;
    sampleTime.store(0);
    return std::nullopt;
}

void AudioEngine::disableManualRenderingMode() {
    stop();
    manualMode = false;
    dropStates();
    publishNow();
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

// Before the engine runs: nothing renders, so every node may be (re)allocated.
void AudioEngine::allocateConnected() {
    for (auto& node : nodes) allocate(*node, formatFor(*node));
    makeMissingStates();
    computeLatencies();
    publishNow();
}

void AudioEngine::setOutputLatencyFrames(uint32_t frames) {
    output->after.store(frames, std::memory_order_relaxed);
    updateLatencies();
}

uint32_t AudioEngine::outputLatencyFrames() const { return output->after.load(std::memory_order_relaxed); }

void AudioEngine::updateLatencies() { computeLatencies(); }

void AudioEngine::computeLatencies() {
    for (auto& node : nodes) {
        double seconds = 0;
        for (const AudioNode* at = node.get(); at->destination; at = at->destination) {
            const AudioNode& next = *at->destination;
            const double ownRate = at->format.sampleRate > 0 ? at->format.sampleRate : renderFormat.sampleRate;
            const double nextRate = next.format.sampleRate > 0 ? next.format.sampleRate : renderFormat.sampleRate;
            const Connection* link = connectionFrom(*at);
            if (link && link->state) seconds += double(link->state->latencyFrames()) / ownRate;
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
    running.store(true, std::memory_order_seq_cst);
    return std::nullopt;
}

// Once this returns no render is inside the graph, so it may be changed freely.
void AudioEngine::stop() {
    running.store(false, std::memory_order_seq_cst);
    epoch.synchronize();
}

// ---- the render -------------------------------------------------------------------

RenderStatus AudioEngine::renderOffline(uint32_t frames, AudioBufferList& list) noexcept {
    const RenderEpoch::Reader reading(epoch);
    // Read after entering the epoch: a stop() that comes later waits for this render.
    if (!running.load(std::memory_order_seq_cst) || !manualMode) return RenderStatus::cannotDoInCurrentContext;
    if (frames > maximumFrames || list.count < 2) return RenderStatus::error;
    AudioTimeStamp time;
    time.sampleTime = double(sampleTime.load(std::memory_order_relaxed));
    time.flags = AudioTimeStamp::sampleTimeValid;
    if (frames == 0) return RenderStatus::success;
    rendering = published.load(std::memory_order_seq_cst);
    // A graph with nothing to hear or carry out is silence: its nodes only count the
    // frames, as a mixer does with an idle input, and nothing is rendered, measured or
    // given out.
    const bool fits = list.buffers[0].data && list.buffers[1].data &&
                      list.buffers[0].byteSize >= frames * sizeof(float) &&
                      list.buffers[1].byteSize >= frames * sizeof(float);
    const bool idle = fits && rendering->idle(); // a list that does not fit gets the pull's error
    if (idle) {
        zeroFrames(list, frames);
        for (AudioNode* node : rendering->countingSkips) node->skipped(frames); // as if each mixer left its inputs out
    }
    const RenderStatus status = idle ? RenderStatus::success : output->pull(time, frames, list);
    if (status == RenderStatus::success) {
        for (uint32_t c = 0; c < 2; ++c) list.buffers[c].byteSize = frames * uint32_t(sizeof(float));
        if (!idle) output->givenOut(int64_t(time.sampleTime) + frames);
        sampleTime.fetch_add(frames, std::memory_order_relaxed);
    }
    rendering = nullptr;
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
