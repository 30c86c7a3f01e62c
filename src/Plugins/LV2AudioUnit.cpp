/*
 * Hosts one LV2 plug-in through lilv as an effect with a stereo path around it. create() checks
 * the ports, opens the library, makes the instance and restores its state; allocate() activates
 * and primes it, and render() then feeds it block by block. Buffers and values are kept per port
 * under the port's index, which equals its place in `portList`. Control values travel from
 * writeControl() through a ring into `controls`, which the plug-in reads while it runs, and from
 * there into `mirrors`, which controlValue() and state() read. The `running` flag decides whether
 * render() runs the plug-in or copies its input through.
 */
#include "Plugins/LV2AudioUnit.h"

#include "Audio/Engine/AudioTypes.h"
#include "Core/AppLanguage.h"
#include "Plugins/LV2Library.h"
#include "Plugins/LV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// Room for the events of one block on an atom port (an editor's messages, a plug-in's replies).
constexpr size_t atomCapacity = 64 * 1024;
// Frames run once after activation, so a plug-in reports its latency before audio arrives.
constexpr uint32_t primingFrames = 64;

// Needed because lilv reports a range value the plug-in does not declare as NaN.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

// Every check on the plug-in's description comes before its library is opened, so a plug-in
// refused for its ports never gets to run code. Each refusal sets `error` and returns null. The
// unit comes back not yet running; allocate() activates it.
std::shared_ptr<LV2AudioUnit> LV2AudioUnit::create(const QString& uri, double sampleRate,
                                                   const std::optional<QByteArray>& state, QString& error) {
    LV2World& world = LV2World::main();
    const LilvPlugin* plugin = world.plugin(uri);
    if (!plugin) {
        error = L("LV2-plugin niet gevonden (verwijderd?)");
        return nullptr;
    }
    if (const QString missing = world.missingRequirement(plugin); !missing.isEmpty()) {
        error = L("LV2-plugin vraagt iets wat Vorn niet biedt: %1").arg(missing);
        return nullptr;
    }
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimums(count), maximums(count), defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, minimums.data(), maximums.data(), defaults.data());
    std::vector<Port> ports(count);
    int inputs = 0, outputs = 0;
    for (uint32_t index = 0; index < count; ++index) {
        const LilvPort* lilvPort = lilv_plugin_get_port_by_index(plugin, index);
        auto is = [&](const char* uri) { return lilv_port_is_a(plugin, lilvPort, world.node(uri)); };
        Port& port = ports[index];
        port.index = index;
        port.symbol = QString::fromUtf8(lilv_node_as_string(lilv_port_get_symbol(plugin, lilvPort)));
        const bool input = is(LV2_CORE__InputPort);
        const bool output = is(LV2_CORE__OutputPort);
        // A port with no direction falls into the output kind for the moment and is refused just
        // below. A port of an unknown type passes only when its connection is optional; it keeps
        // the kind `unused` and is later connected to null.
        if (is(LV2_CORE__AudioPort)) port.kind = input ? Port::Kind::audioIn : Port::Kind::audioOut;
        else if (is(LV2_CORE__ControlPort)) port.kind = input ? Port::Kind::controlIn : Port::Kind::controlOut;
        else if (is(LV2_ATOM__AtomPort)) port.kind = input ? Port::Kind::atomIn : Port::Kind::atomOut;
        else if (is(LV2_CORE__CVPort)) port.kind = input ? Port::Kind::cvIn : Port::Kind::cvOut;
        else if (!lilv_port_has_property(plugin, lilvPort, world.node(LV2_CORE__connectionOptional))) {
            error = L("LV2-plugin heeft een poort die Vorn niet kent: %1").arg(port.symbol);
            return nullptr;
        }
        if (!input && !output && port.kind != Port::Kind::unused) {
            error = L("LV2-plugin heeft een poort die Vorn niet kent: %1").arg(port.symbol);
            return nullptr;
        }
        // Undeclared values fall back in this order: minimum 0, maximum 1, default equal to the
        // minimum. A port that declares only a maximum of 10 thus gets the range 0 to 10 and
        // starts at 0.
        port.minimum = finiteOr(minimums[index], 0);
        port.maximum = finiteOr(maximums[index], 1);
        port.defaultValue = finiteOr(defaults[index], port.minimum);
        port.reportsLatency = port.kind == Port::Kind::controlOut &&
                              lilv_port_has_property(plugin, lilvPort, world.node(LV2_CORE__reportsLatency));
        // Latency can be marked in two ways, by a port property or by a designation, and either is
        // enough. The node returned here belongs to the caller and has to be freed.
        if (LilvNode* designation = lilv_port_get(plugin, lilvPort, world.node(LV2_CORE__designation))) {
            if (port.kind == Port::Kind::controlOut && lilv_node_equals(designation, world.node(LV2_CORE__latency)))
                port.reportsLatency = true;
            lilv_node_free(designation);
        }
        if (port.kind == Port::Kind::audioIn) ++inputs;
        if (port.kind == Port::Kind::audioOut) ++outputs;
    }
    // render() has a left and a right channel to offer and no more, so a plug-in without audio
    // input, or with three outputs, is refused.
    if (inputs < 1 || inputs > 2 || outputs < 1 || outputs > 2) {
        error = L("LV2-plugin heeft geen één of twee audio-in- en uitgangen");
        return nullptr;
    }
    // The plug-in's code runs from here on, and only from a library nobody else can have changed.
    std::shared_ptr<LV2Library> library = LV2Library::open(plugin, error);
    if (!library) return nullptr;
    // Constructor and instantiation are separate steps so that a failure can be reported. A unit
    // dropped after a failed start has no instance, and the destructor then returns at once.
    std::shared_ptr<LV2AudioUnit> unit(new LV2AudioUnit(plugin, std::move(library), std::move(ports), inputs, outputs));
    if (!unit->instantiate(sampleRate)) {
        error = L("LV2-plugin start niet (instantiate)");
        return nullptr;
    }
    // Done before activation. restore() reports nothing back, so unreadable state still yields a
    // working unit with its defaults.
    if (state) unit->restore(*state);
    return unit;
}

// Sizes the buffers once, for the largest block, so that render() has nothing to allocate. The
// plug-in holds raw pointers into `controls`, `atomBuffers` and `cvBuffers`, so these vectors must
// not be resized while an instance exists.
LV2AudioUnit::LV2AudioUnit(const LilvPlugin* lilvPlugin, std::shared_ptr<LV2Library> code, std::vector<Port> ports,
                           int inputs, int outputs)
    : plugin(lilvPlugin), library(std::move(code)), portList(std::move(ports)), audioInputs(inputs), audioOutputs(outputs),
      controls(portList.size(), 0.0f), mirrors(std::make_unique<std::atomic<float>[]>(portList.size())),
      atomBuffers(portList.size()), cvBuffers(portList.size()), inL(maximumRenderFrames), inR(maximumRenderFrames),
      outL(maximumRenderFrames), outR(maximumRenderFrames), monoIn(maximumRenderFrames),
      monoOut(maximumRenderFrames) {
    setMaximumFramesToRender(maximumRenderFrames);
    for (const Port& port : portList) {
        controls[port.index] = port.defaultValue;
        mirrors[port.index].store(port.defaultValue, std::memory_order_relaxed);
        if (port.kind == Port::Kind::atomIn || port.kind == Port::Kind::atomOut)
            atomBuffers[port.index].assign(atomCapacity, 0);
        if (port.kind == Port::Kind::cvIn || port.kind == Port::Kind::cvOut)
            cvBuffers[port.index].assign(maximumRenderFrames, 0.0f);
    }
    pullList.count = 2;

    LV2URIDs& urids = LV2URIDs::shared();
    sequenceType = urids.map(LV2_ATOM__Sequence);
    chunkType = urids.map(LV2_ATOM__Chunk);
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    // The entries point at members, not at copies: the values instantiate() writes later are the
    // ones the plug-in reads. The zeroed entry ends the list.
    options = {
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &optionMaxBlock},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &optionMinBlock},
        {LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float), urids.map(LV2_ATOM__Float),
         &optionSampleRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Stores the address of the options array, so `options` has to be filled before this and left
    // alone afterwards.
    featureStorage = {
        {LV2_URID__map, urids.mapFeature()},
        {LV2_URID__unmap, urids.unmapFeature()},
        {LV2_OPTIONS__options, options.data()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
    };
    // LV2 expects a null-terminated array of pointers. They point into `featureStorage`, which
    // must therefore be complete before its addresses are taken.
    for (const LV2_Feature& feature : featureStorage) features.push_back(&feature);
    features.push_back(nullptr);
}

// An active instance is deactivated before it is freed, as LV2 requires. The library is a member
// and goes only after this body has finished, so the plug-in's code is still loaded for both
// calls.
LV2AudioUnit::~LV2AudioUnit() {
    if (!instance) return;
    if (active) lilv_instance_deactivate(instance);
    LV2Library::free(instance);
}

std::string LV2AudioUnit::name() const {
    // This node belongs to the caller, so its text is copied before it is freed. The URI node
    // below belongs to the plug-in and is not freed.
    LilvNode* label = lilv_plugin_get_name(plugin);
    std::string text = label ? lilv_node_as_string(label) : "LV2";
    lilv_node_free(label);
    return text;
}

QString LV2AudioUnit::uri() const { return QString::fromUtf8(lilv_node_as_uri(lilv_plugin_get_uri(plugin))); }

// The option values are set first because the plug-in may read them while it is being made. Each
// new instance starts with no connections, so the fixed ports are connected here every time.
bool LV2AudioUnit::instantiate(double sampleRate) {
    optionSampleRate = float(sampleRate);
    optionMaxBlock = int32_t(maximumRenderFrames);
    instance = library->instantiate(sampleRate, features.data());
    if (!instance) return false;
    rate = sampleRate;
    connectFixedPorts();
    return true;
}

// Connects the buffers whose address stays the same for the life of the instance. Audio ports are
// left out because render() may get different memory with each block.
void LV2AudioUnit::connectFixedPorts() {
    for (const Port& port : portList) {
        void* buffer = nullptr;
        switch (port.kind) {
        case Port::Kind::controlIn:
        case Port::Kind::controlOut: buffer = &controls[port.index]; break;
        case Port::Kind::atomIn:
        case Port::Kind::atomOut: buffer = atomBuffers[port.index].data(); break;
        case Port::Kind::cvIn:
        case Port::Kind::cvOut: buffer = cvBuffers[port.index].data(); break;
        case Port::Kind::unused: break; // an optional port of a kind we do not serve
        default: continue;              // audio is connected for every block
        }
        lilv_instance_connect_port(instance, port.index, buffer);
    }
}

// Gives back both the control values, through the callback, and whatever the plug-in stores for
// itself, through lilv. Both callers use it on an instance that is not yet active.
void LV2AudioUnit::restore(const QByteArray& text) {
    LV2URIDs& urids = LV2URIDs::shared();
    LilvState* state = lilv_state_new_from_string(LV2World::main().world(), urids.mapFeature(), text.constData());
    if (!state) return; // bytes that do not read: the plug-in keeps its defaults
    struct Context {
        LV2AudioUnit* unit;
        LV2_URID floatType, doubleType, intType;
    } context{this, urids.map(LV2_ATOM__Float), urids.map(LV2_ATOM__Double), urids.map(LV2_ATOM__Int)};
    lilv_state_restore(
        state, instance,
        [](const char* symbol, void* data, const void* value, uint32_t size, uint32_t type) {
            auto* to = static_cast<Context*>(data);
            float number = 0;
            // Saved numbers may be float, double or 32-bit integer and all become float: an
            // integer 3 is set as 3.0. A value of another type or an unexpected size is skipped.
            if (type == to->floatType && size == sizeof(float)) std::memcpy(&number, value, sizeof number);
            else if (type == to->doubleType && size == sizeof(double)) number = float(*static_cast<const double*>(value));
            else if (type == to->intType && size == sizeof(int32_t)) number = float(*static_cast<const int32_t*>(value));
            else return;
            // Values are matched by symbol, not by index, so a saved value still finds its port if
            // the order of the ports changes. A symbol that no control input has is ignored.
            for (const Port& port : to->unit->portList)
                if (port.kind == Port::Kind::controlIn && port.symbol == QLatin1String(symbol)) {
                    // Both copies are set: `controls` for the next run, and the mirror so that
                    // controlValue() and state() give the restored value before anything has
                    // rendered.
                    to->unit->controls[port.index] = number;
                    to->unit->mirrors[port.index].store(number, std::memory_order_relaxed);
                }
        },
        &context, 0, features.data());
    lilv_state_free(state);
}

// Lilv asks for each port value through the callback and collects the plug-in's own state from the
// instance, so without an instance there is nothing to take.
std::optional<QByteArray> LV2AudioUnit::state() const {
    if (!instance) return std::nullopt;
    LV2URIDs& urids = LV2URIDs::shared();
    struct Context {
        const LV2AudioUnit* unit;
        LV2_URID floatType;
        float value;
    } context{this, urids.map(LV2_ATOM__Float), 0};
    LilvState* state = lilv_state_new_from_instance(
        plugin, instance, urids.mapFeature(), nullptr, nullptr, nullptr, nullptr,
        [](const char* symbol, void* data, uint32_t* size, uint32_t* type) -> const void* {
            auto* from = static_cast<Context*>(data);
            for (const Port& port : from->unit->portList)
                if (port.kind == Port::Kind::controlIn && port.symbol == QLatin1String(symbol)) {
                    // Read from the mirror because `controls` belongs to the render thread. A
                    // write still waiting in the ring is therefore not part of the state until a
                    // render has used it.
                    from->value = from->unit->mirrors[port.index].load(std::memory_order_relaxed);
                    *size = sizeof(float);
                    *type = from->floatType;
                    // The pointer leads into `context`, which outlives the lilv call. The ports
                    // share this one slot, so each answer overwrites the previous one.
                    return &from->value;
                }
            *size = 0;
            *type = 0;
            return nullptr;
        },
        &context, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (!state) return std::nullopt;
    char* text = lilv_state_to_string(LV2World::main().world(), urids.mapFeature(), urids.unmapFeature(), state,
                                      "urn:vorn:state", nullptr);
    lilv_state_free(state);
    if (!text) return std::nullopt;
    // Copies the text, because lilv allocated it and it has to go back through lilv_free().
    QByteArray bytes(text);
    lilv_free(text);
    return bytes;
}

// Refuses an index out of range and a port that is not a control input. While the unit runs, the
// value waits in the ring, and the mirror shows it only after the next render.
bool LV2AudioUnit::writeControl(uint32_t portIndex, float value) {
    if (portIndex >= portList.size() || portList[portIndex].kind != Port::Kind::controlIn) return false;
    if (!running.load(std::memory_order_acquire)) {
        // Nothing renders it (readied nowhere, or bypassed): the value is taken at once.
        controls[portIndex] = value;
        // No render will refresh the mirror in this state, so it is updated here to keep
        // controlValue() and state() current.
        mirrors[portIndex].store(value, std::memory_order_relaxed);
        return true;
    }
    return controlWrites.push(portIndex, value);
}

// An unknown index reads as 0. A port that is not a control keeps showing its default, since run()
// refreshes control ports only.
float LV2AudioUnit::controlValue(uint32_t portIndex) const {
    return portIndex < portList.size() ? mirrors[portIndex].load(std::memory_order_relaxed) : 0.0f;
}

// Returns an error text, or nothing on success. The order is fixed: an instance at the right rate,
// then activation, then the silent run, and `running` last.
std::optional<std::string> LV2AudioUnit::allocate(const AudioFormat& format, uint32_t maximumFrames) {
    if (maximumFrames > maximumRenderFrames)
        return "te veel frames per keer (" + std::to_string(renderStatusTooManyFrames) + ")";
    if (format.sampleRate != rate) {
        // The state has to be taken while the old instance still exists. A unit made at 48000 Hz
        // and readied at 44100 Hz is captured, freed, made again at 44100 Hz and then given its
        // state back.
        const std::optional<QByteArray> carried = state();
        LV2Library::free(instance);
        instance = nullptr;
        if (!instantiate(format.sampleRate))
            return L("LV2-plugin start niet op %1 Hz").arg(qint64(std::llround(format.sampleRate))).toStdString();
        if (carried) restore(*carried);
    }
    lilv_instance_activate(instance);
    active = true;
    // Besides the latency, this run fills the mirrors of the output controls. The length keeps to
    // the agreed maximum: a limit of 32 frames gives a run of 32, not 64.
    runSilence(std::min(primingFrames, maximumFrames));
    // The release store pairs with the acquire load in render(): a render that sees true also sees
    // the activated instance and what the silent run left behind.
    running.store(true, std::memory_order_release);
    return std::nullopt;
}

// The flag drops before the instance is deactivated, so a render that starts afterwards copies its
// input through. The instance itself is kept, so its state can still be taken and it can be
// activated again at the same rate.
void LV2AudioUnit::deallocate() {
    running.store(false, std::memory_order_release);
    if (instance && active) lilv_instance_deactivate(instance);
    active = false;
}

// Uses the unit's own buffers and drops the output. The ports stay connected to them only until
// render() connects its own. `frames` must fit those buffers, which allocate() has checked.
void LV2AudioUnit::runSilence(uint32_t frames) {
    std::fill_n(inL.begin(), frames, 0.0f);
    std::fill_n(inR.begin(), frames, 0.0f);
    int in = 0, out = 0;
    for (const Port& port : portList) {
        if (port.kind == Port::Kind::audioIn) lilv_instance_connect_port(instance, port.index, in++ ? inR.data() : inL.data());
        if (port.kind == Port::Kind::audioOut) lilv_instance_connect_port(instance, port.index, out++ ? outR.data() : outL.data());
    }
    run(frames);
}

// The part shared by the silent run and render(). The audio ports must be connected beforehand;
// the atom ports are prepared here before every run, because the last one may have changed their
// headers.
void LV2AudioUnit::run(uint32_t frames) noexcept {
    for (const Port& port : portList) {
        if (port.kind == Port::Kind::atomIn) { // an empty sequence
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers[port.index].data());
            // The size covers the sequence's own header and no events, so the plug-in finds
            // nothing to read.
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = sequenceType;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        } else if (port.kind == Port::Kind::atomOut) { // room for the plug-in to write into
            auto* atom = reinterpret_cast<LV2_Atom*>(atomBuffers[port.index].data());
            // Before the run this field tells the plug-in how much room it has, 65536 - 8 = 65528
            // bytes; the plug-in replaces it with what it wrote, so it has to be set again for
            // each block.
            atom->size = uint32_t(atomCapacity - sizeof(LV2_Atom));
            atom->type = chunkType;
        }
    }
    lilv_instance_run(instance, frames);
    // Inputs are mirrored as well as outputs, so the editor sees the values this block was made
    // with.
    for (const Port& port : portList) {
        if (port.kind != Port::Kind::controlIn && port.kind != Port::Kind::controlOut) continue;
        const float value = controls[port.index];
        mirrors[port.index].store(value, std::memory_order_relaxed);
        // The port's float becomes whole frames: 128.4 is stored as 128, while a negative or
        // non-finite value counts as no latency.
        if (port.reportsLatency)
            latency.store(std::isfinite(value) && value > 0 ? uint32_t(std::lround(value)) : 0, std::memory_order_relaxed);
    }
}

// Pulls the input, settles the output buffers, then either copies through or drains the ring,
// connects the audio ports and runs. Returns 0 on success, otherwise the status that stopped it; a
// failed pull ends the block before the plug-in runs.
int32_t LV2AudioUnit::render(uint32_t*, const AudioTimeStamp& time, uint32_t frames, int32_t,
                             AudioBufferList& output, const PullInput& pullInput) noexcept {
    if (frames > maximumRenderFrames) return renderStatusTooManyFrames;
    if (!pullInput.function) return renderStatusNoConnection;
    const uint32_t bytes = frames * uint32_t(sizeof(float));
    // Set up afresh for each block, because the pull may change the count or put other pointers in
    // the list; that is why the pointers are read back from it afterwards.
    pullList.count = 2;
    pullList.buffers[0] = {inL.data(), bytes};
    pullList.buffers[1] = {inR.data(), bytes};
    uint32_t pullFlags = 0;
    if (const int32_t status = pullInput(&pullFlags, time, frames, 0, pullList); status != 0) return status;
    float* inLeft = pullList.buffers[0].data;
    if (!inLeft) return renderStatusNoConnection;
    // A source with one channel serves both sides, and a mono plug-in then gets (L + L) / 2, which
    // is L unchanged.
    float* inRight = pullList.count >= 2 && pullList.buffers[1].data ? pullList.buffers[1].data : inLeft;

    if (output.count < 1) return 0;
    const uint32_t outputs = std::min(output.count, AudioBufferList::capacity);
    for (uint32_t b = 0; b < outputs; ++b) {
        // A caller that brings no memory gets the unit's own buffers to read the result from.
        if (!output.buffers[b].data) output.buffers[b].data = b == 0 ? outL.data() : outR.data();
        output.buffers[b].byteSize = bytes;
    }
    float* outLeft = output.buffers[0].data;
    // With a single output buffer the right channel still needs somewhere to go; it lands in
    // `outR` and is not passed on.
    float* outRight = outputs >= 2 ? output.buffers[1].data : outR.data();
    if (!running.load(std::memory_order_acquire)) {
        if (outLeft != inLeft) std::memcpy(outLeft, inLeft, bytes);
        if (outRight != inRight) std::memcpy(outRight, inRight, bytes);
        return 0;
    }
    // Plug-ins may not work in place: inputs and outputs never share memory here.
    const bool shared = outLeft == inLeft || outLeft == inRight || outRight == inLeft || outRight == inRight;
    float* toLeft = shared ? outL.data() : outLeft;
    float* toRight = shared ? outR.data() : outRight;

    vst3::ParamID index = 0;
    double value = 0;
    // Empties the ring before the run, so the writes apply from the start of this block. If a port
    // was written several times, the last value wins.
    while (controlWrites.pop(index, value))
        if (index < controls.size()) controls[index] = float(value);

    int in = 0, out = 0;
    // Mixed into a separate buffer, so the pulled input stays as it was. Left 1.0 and right 0.0
    // give 0.5.
    if (audioInputs == 1)
        for (uint32_t i = 0; i < frames; ++i) monoIn[i] = (inLeft[i] + inRight[i]) * 0.5f;
    for (const Port& port : portList) {
        if (port.kind == Port::Kind::audioIn) {
            // The counter hands out channels in port order: the first audio input gets left, the
            // second right. The outputs below follow the same rule.
            float* buffer = audioInputs == 1 ? monoIn.data() : in++ == 0 ? inLeft : inRight;
            lilv_instance_connect_port(instance, port.index, buffer);
        } else if (port.kind == Port::Kind::audioOut) {
            float* buffer = audioOutputs == 1 ? monoOut.data() : out++ == 0 ? toLeft : toRight;
            lilv_instance_connect_port(instance, port.index, buffer);
        }
    }
    run(frames);
    // A mono plug-in writes to `monoOut`, apart from the input and output memory, so this case
    // needs no check for sharing; both channels get the same samples.
    if (audioOutputs == 1) {
        std::memcpy(outLeft, monoOut.data(), bytes);
        std::memcpy(outRight, monoOut.data(), bytes);
    } else if (shared) {
        std::memcpy(outLeft, toLeft, bytes);
        std::memcpy(outRight, toRight, bytes);
    }
    return 0;
}

} // namespace vorn
