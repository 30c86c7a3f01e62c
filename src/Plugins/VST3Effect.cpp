/*
 * Turns one class of a plug-in factory into a running effect and takes it apart again. Creation
 * links component, processor and controller; setup then fixes rate and block size, builds the bus
 * buffers and raises the processing flag last, which lets process call the plug-in. Controller
 * edits travel through ComponentHandler into the parameter ring and are drained before the next
 * rendered chunk. stop has to precede releaseAll, as in the destructor, and both do nothing
 * harmful when run twice.
 */
#include "Plugins/VST3Effect.h"

#include "Plugins/HostApplication.h"
#include "Plugins/MemoryStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorn {

using namespace vst3;

// The IComponentHandler given to the edit controller: edits go to the effect's
// parameter ring, a latency change is noted. The effect clears its back reference
// when it lets go of the plug-in, which may hold the handler longer.
class ComponentHandler final : public IComponentHandler {
public:
    // The count starts at one, and that first reference belongs to the effect until releaseAll
    // gives it up.
    explicit ComponentHandler(VST3Effect* owner) : effect(owner) {}

    // Calls that arrive after this read null, do nothing and still answer kResultOk.
    void detach() { effect.store(nullptr, std::memory_order_release); }

    // A successful query hands out a counted reference, so the caller owes one release. On an
    // unknown id the out pointer is cleared, never left stale.
    tresult queryInterface(const TUID interfaceID, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (FUnknown::iid.matches(interfaceID) || IComponentHandler::iid.matches(interfaceID)) {
            addRef();
            *obj = static_cast<IComponentHandler*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() override {
        // fetch_sub returns the count before the subtraction, hence the extra minus one: 1 before
        // means 0 left, and the object deletes itself.
        const uint32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
            return 0;
        }
        return left;
    }
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID id, ParamValue valueNormalized) override {
        // The pointer is loaded once into a local, so the test and the call use the same value
        // even if detach runs in between.
        if (VST3Effect* owner = effect.load(std::memory_order_acquire)) owner->editorChanged(id, valueNormalized);
        return kResultOk;
    }
    tresult endEdit(ParamID) override { return kResultOk; }
    // Answers kResultOk whatever the flags hold, including those the effect does not act on.
    tresult restartComponent(int32_t flags) override {
        if (VST3Effect* owner = effect.load(std::memory_order_acquire)) owner->restartRequested(flags);
        return kResultOk;
    }

private:
    // Private, so the object can only end through release and cannot be placed on the stack or
    // deleted by the effect.
    ~ComponentHandler() = default;
    std::atomic<VST3Effect*> effect;
    std::atomic<uint32_t> refCount{1};
};

namespace {

// A fixed-size text field of a plug-in's record, which need not end in a zero.
std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The result carries its own reference, which the caller must release. A null object and a refused
// interface both give null.
template <typename Interface>
Interface* query(FUnknown* object) {
    void* result = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes(), &result) != kResultOk) return nullptr;
    return static_cast<Interface*>(result);
}

// Clearing the pointer is what lets releaseAll run again without releasing an object twice.
template <typename Interface>
void releaseAndClear(Interface*& object) {
    if (object) object->release();
    object = nullptr;
}

// Minus one marks a character that is no digit; 'b' gives 98 - 97 + 10 = 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string uidToString(const char bytes[16]) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The cast to unsigned matters where char is signed: 0xC3 would be negative there and the
        // shift would index before the digit table. As 195 it gives 12 and 3, the text "C3".
        const auto byte = uint8_t(bytes[i]);
        text[size_t(i * 2)] = digits[byte >> 4];
        text[size_t(i * 2 + 1)] = digits[byte & 0xF];
    }
    return text;
}

bool uidFromString(std::string_view text, char bytes[16]) {
    char nibbles[32];
    int count = 0;
    for (const char c : text) {
        const int value = hexValue(c);
        if (value < 0) continue;
        // A 33rd digit fails at once, before it could be written past the array. The caller's
        // bytes are untouched on any failure.
        if (count == 32) return false;
        nibbles[count++] = char(value);
    }
    if (count != 32) return false;
    for (int i = 0; i < 16; ++i) bytes[i] = char((nibbles[i * 2] << 4) | nibbles[i * 2 + 1]);
    return true;
}

std::vector<VST3ClassInfo> listEffectClasses(IPluginFactory* factory) {
    std::vector<VST3ClassInfo> classes;
    if (!factory) return classes;
    PFactoryInfo factoryInfo{};
    const std::string defaultVendor =
        factory->getFactoryInfo(&factoryInfo) == kResultOk ? fieldText(factoryInfo.vendor, sizeof factoryInfo.vendor)
                                                           : std::string();
    // Null for a factory without the second interface. Subcategories then stay empty, so the
    // instrument test below finds nothing and the class is kept.
    IPluginFactory2* factory2 = query<IPluginFactory2>(factory);
    const int32_t count = factory->countClasses();
    for (int32_t index = 0; index < count; ++index) {
        PClassInfo info{};
        if (factory->getClassInfo(index, &info) != kResultOk) continue;
        // Compared with its terminating zero: a longer category is another category.
        if (std::memcmp(info.category, kVstAudioEffectClass, std::strlen(kVstAudioEffectClass) + 1) != 0) continue;
        VST3ClassInfo entry{uidToString(info.cid), fieldText(info.name, sizeof info.name), defaultVendor,
                            fieldText(info.category, sizeof info.category), {}};
        PClassInfo2 info2{};
        if (factory2 && factory2->getClassInfo2(index, &info2) == kResultOk) {
            entry.subCategories = fieldText(info2.subCategories, sizeof info2.subCategories);
            const std::string vendor = fieldText(info2.vendor, sizeof info2.vendor);
            // The factory's vendor is only the fallback; a class that names its own replaces it.
            if (!vendor.empty()) entry.vendor = vendor;
        }
        // A substring search, so both "Instrument|Synth" and "Fx|Instrument" are dropped.
        if (entry.subCategories.find("Instrument") != std::string::npos) continue;
        classes.push_back(std::move(entry));
    }
    releaseAndClear(factory2);
    return classes;
}

std::unique_ptr<VST3Effect> VST3Effect::create(IPluginFactory* factory, const std::string& classID,
                                               std::string& error) {
    if (!factory) {
        error = "geen plugin-factory";
        return nullptr;
    }
    const std::vector<VST3ClassInfo> listed = listEffectClasses(factory);
    std::string wanted = classID;
    if (wanted.empty()) {
        if (listed.empty()) {
            error = "geen audio-effect in deze plugin";
            return nullptr;
        }
        wanted = listed.front().classID;
    }
    char cid[16];
    if (!uidFromString(wanted, cid)) {
        error = "ongeldige class-ID";
        return nullptr;
    }
    std::unique_ptr<VST3Effect> effect(new VST3Effect);
    // Writing the id back from its bytes gives the same form the listing uses, so a lower-case or
    // dashed request still matches below.
    effect->effectClassID = uidToString(cid);
    // A valid id that is not listed is still tried; name and vendor then stay empty.
    for (const VST3ClassInfo& info : listed)
        if (info.classID == effect->effectClassID) {
            effect->effectName = info.name;
            effect->effectVendor = info.vendor;
            break;
        }

    void* made = nullptr;
    if (factory->createInstance(cid, IComponent::iid.bytes(), &made) != kResultOk || !made) {
        error = "plugin is niet aan te maken";
        return nullptr;
    }
    auto* component = static_cast<IComponent*>(made);
    // The component is not yet stored in the effect, so a failed start is released here and never
    // terminated.
    if (component->initialize(host()) != kResultOk) {
        component->release();
        error = "plugin start niet (initialize)";
        return nullptr;
    }
    // From here the effect owns the reference, and each later early return cleans up through the
    // destructor.
    effect->component = component;
    effect->processor = query<IAudioProcessor>(component);
    if (!effect->processor) {
        error = "geen audioverwerking in deze plugin";
        return nullptr; // the destructor terminates and releases the component
    }

    // Asking the component first covers plug-ins whose component and controller are one object.
    // Only when that fails is a second object made from the class id the component names.
    if (auto* own = query<IEditController>(component)) {
        effect->controller = own;
    } else {
        TUID controllerID{};
        void* madeController = nullptr;
        if (component->getControllerClassId(controllerID) == kResultOk &&
            factory->createInstance(controllerID, IEditController::iid.bytes(), &madeController) == kResultOk &&
            madeController) {
            auto* separate = static_cast<IEditController*>(madeController);
            if (separate->initialize(host()) == kResultOk) {
                effect->controller = separate;
                effect->ownController = true;
            } else {
                // A controller that does not start is dropped, and the effect goes on without one;
                // methods that need it test for null.
                separate->release();
            }
        }
    }

    if (effect->controller) {
        effect->handler = new ComponentHandler(effect.get());
        effect->controller->setComponentHandler(effect->handler);
        // A controller that is the component itself needs no link, so only a separate pair is
        // connected, once in each direction.
        if (effect->ownController) {
            IConnectionPoint* componentPoint = query<IConnectionPoint>(component);
            IConnectionPoint* controllerPoint = query<IConnectionPoint>(effect->controller);
            if (componentPoint && controllerPoint) {
                componentPoint->connect(controllerPoint);
                controllerPoint->connect(componentPoint);
                // Set only after both calls, and releaseAll disconnects only when it is set.
                effect->connected = true;
            }
            releaseAndClear(componentPoint);
            releaseAndClear(controllerPoint);
        }
        MemoryStream stream;
        if (component->getState(&stream) == kResultOk) {
            // getState leaves the position behind the last byte written, so without the rewind the
            // controller would read nothing.
            stream.seek(0, IBStream::kIBSeekSet, nullptr);
            effect->controller->setComponentState(&stream);
        }
    }
    // Made here because process dereferences it without a test and must not allocate.
    effect->paramChanges = std::make_unique<FixedParamChanges>();
    return effect;
}

VST3Effect::~VST3Effect() {
    stop();
    releaseAll();
}

bool VST3Effect::setup(double sampleRate, int32_t largestBlock) {
    if (!component || !processor) return false;
    // A running plug-in is taken down first, since rate and block size may only change while it is
    // inactive.
    if (processing.load(std::memory_order_acquire)) stop();
    rate = sampleRate;
    // At least 64 frames: a request for 16 gives 64, while 512 stays 512.
    blockFrames = std::max<int32_t>(64, largestBlock);
    if (processor->canProcessSampleSize(kSample32) != kResultTrue) return false;
    ProcessSetup processSetup{kRealtime, kSample32, blockFrames, rate};
    if (processor->setupProcessing(processSetup) != kResultOk) return false;

    const int32_t inputs = std::max<int32_t>(0, component->getBusCount(kAudio, kInput));
    const int32_t outputs = std::max<int32_t>(0, component->getBusCount(kAudio, kOutput));
    if (outputs == 0) return false;
    std::vector<SpeakerArrangement> ins(size_t(inputs), 0), outs(size_t(outputs), 0);
    auto readArrangements = [&] {
        for (int32_t i = 0; i < inputs; ++i) processor->getBusArrangement(kInput, i, ins[size_t(i)]);
        for (int32_t i = 0; i < outputs; ++i) processor->getBusArrangement(kOutput, i, outs[size_t(i)]);
    };
    readArrangements();
    // Only the first bus each way is asked to be stereo; the others are proposed as the plug-in
    // reported them.
    if (inputs > 0) ins[0] = kStereo;
    outs[0] = kStereo;
    // After a refusal the plug-in's own layout is read again, so the buffers follow what it really
    // uses, such as a mono main bus.
    if (processor->setBusArrangements(ins.data(), inputs, outs.data(), outputs) != kResultTrue) readArrangements();
    // Only the first bus is switched on. The others still get buffers, because process passes a
    // record for every bus.
    for (int32_t i = 0; i < inputs; ++i) component->activateBus(kAudio, kInput, i, i == 0);
    for (int32_t i = 0; i < outputs; ++i) component->activateBus(kAudio, kOutput, i, i == 0);

    buildBuffers(inputBuffers, inputBusBuffers, ins);
    buildBuffers(outputBuffers, outputBusBuffers, outs);

    context = ProcessContext{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = rate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    samplePosition = 0;

    if (component->setActive(true) != kResultOk) return false;
    processor->setProcessing(true);
    // Raised last, with release order, so a render call that sees it also sees the finished
    // buffers and context.
    processing.exchange(true, std::memory_order_acq_rel);
    return true;
}

void VST3Effect::buildBuffers(std::vector<BusBuffers>& buffers, std::vector<AudioBusBuffers>& records,
                              const std::vector<SpeakerArrangement>& arrangements) {
    buffers.assign(arrangements.size(), {});
    records.assign(arrangements.size(), AudioBusBuffers{});
    for (size_t bus = 0; bus < arrangements.size(); ++bus) {
        // Each set bit of an arrangement is one channel: 3 is binary 11 and gives two, and an
        // empty arrangement still gets one.
        const int channels = std::max(1, std::popcount(arrangements[bus]));
        BusBuffers& storage = buffers[bus];
        storage.channels.assign(size_t(channels), std::vector<float>(size_t(blockFrames), 0.0f));
        for (auto& channel : storage.channels) storage.pointers.push_back(channel.data());
        records[bus].numChannels = channels;
        records[bus].silenceFlags = 0;
        // The record points at the pointer array, not at the samples, so process can redirect a
        // channel by changing the array alone. Resizing that array afterwards would leave the
        // record dangling.
        records[bus].channelBuffers32 = storage.pointers.data();
    }
}

void VST3Effect::passThrough(float* const* inputs, float* const* outputs, int32_t offset, int32_t frames) noexcept {
    for (int c = 0; c < 2; ++c)
        if (inputs[c] + offset != outputs[c] + offset)
            std::memmove(outputs[c] + offset, inputs[c] + offset, size_t(frames) * sizeof(float));
}

void VST3Effect::process(float* const* inputs, float* const* outputs, int32_t frames) noexcept {
    if (frames <= 0) return;
    if (!processing.load(std::memory_order_acquire) || outputBuffers.empty()) {
        passThrough(inputs, outputs, 0, frames);
        return;
    }
    BusBuffers* monoIn = nullptr;
    BusBuffers& firstOut = outputBuffers.front();
    const bool monoOut = firstOut.pointers.size() < 2;
    if (!inputBuffers.empty() && inputBuffers.front().pointers.size() < 2) monoIn = &inputBuffers.front();

    for (int32_t p = 0; p < frames;) {
        // No chunk exceeds the size announced in setup: with 512 prepared, 1200 frames run as 512,
        // 512 and 176.
        const int32_t chunk = std::min(blockFrames, frames - p);
        if (!inputBuffers.empty()) {
            std::vector<float*>& in = inputBuffers.front().pointers;
            if (!monoIn) {
                // The plug-in reads the caller's samples directly; channels beyond the first two
                // keep their own buffers.
                in[0] = inputs[0] + p;
                in[1] = inputs[1] + p;
            } else {
                float* mono = monoIn->channels.front().data();
                // Averaging instead of adding keeps the level in range: 0.8 and 0.4 give 0.6.
                for (int32_t i = 0; i < chunk; ++i) mono[i] = (inputs[0][p + i] + inputs[1][p + i]) * 0.5f;
                in[0] = mono;
            }
        }
        if (!monoOut) {
            firstOut.pointers[0] = outputs[0] + p;
            firstOut.pointers[1] = outputs[1] + p;
        } else {
            firstOut.pointers[0] = firstOut.channels.front().data();
        }

        // The ring is drained for each chunk, so waiting edits reach the first one and later
        // chunks carry only what arrived since.
        paramChanges->clear();
        ParamID id = 0;
        double value = 0;
        while (params.pop(id, value)) paramChanges->add(id, value);
        context.projectTimeSamples = TSamples(samplePosition);

        ProcessData data{};
        // Members not set here stay null from the initialisation, so the plug-in gets no event
        // lists and no place for output parameter changes.
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = chunk;
        data.numInputs = int32_t(inputBusBuffers.size());
        data.inputs = inputBusBuffers.empty() ? nullptr : inputBusBuffers.data();
        data.numOutputs = int32_t(outputBusBuffers.size());
        data.outputs = outputBusBuffers.data();
        data.inputParameterChanges = paramChanges.get();
        data.processContext = &context;

        if (processor->process(data) != kResultOk) {
            // A failed chunk falls back to the input alone; chunks before and after it are
            // unaffected.
            passThrough(inputs, outputs, p, chunk);
        } else if (monoOut) {
            const float* mono = firstOut.channels.front().data();
            for (int c = 0; c < 2; ++c) std::memcpy(outputs[c] + p, mono, size_t(chunk) * sizeof(float));
        }
        // Time advances even when the chunk failed, so the plug-in's position keeps step with the
        // frames delivered.
        samplePosition += chunk;
        p += chunk;
    }
}

void VST3Effect::stop() {
    // The exchange lets just one caller past, so a second stop, or one before setup, touches
    // nothing. The calls below undo setup in reverse order.
    if (!processing.exchange(false, std::memory_order_acq_rel)) return;
    if (processor) processor->setProcessing(false);
    if (component) component->setActive(false);
}

void VST3Effect::releaseAll() {
    // Disconnecting comes first, while both objects are still alive and initialised.
    if (connected && component && controller) {
        IConnectionPoint* componentPoint = query<IConnectionPoint>(component);
        IConnectionPoint* controllerPoint = query<IConnectionPoint>(controller);
        if (componentPoint && controllerPoint) {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        releaseAndClear(componentPoint);
        releaseAndClear(controllerPoint);
    }
    connected = false;
    if (controller) {
        controller->setComponentHandler(nullptr);
        // Only a separate controller is terminated here; one that is the component itself is
        // terminated once, with the component below.
        if (ownController) controller->terminate();
        releaseAndClear(controller);
    }
    if (handler) {
        // The plug-in may keep its reference to the handler, so the link back to this effect is
        // cut before ours is released.
        handler->detach();
        handler->release();
        handler = nullptr;
    }
    // The processor reference goes before the component is terminated, so no interface pointer is
    // held past that point.
    releaseAndClear(processor);
    if (component) {
        component->terminate();
        releaseAndClear(component);
    }
}

uint32_t VST3Effect::latencySamples() const { return processor ? processor->getLatencySamples() : 0; }

void VST3Effect::editorChanged(ParamID id, double value) { params.push(id, value); }

void VST3Effect::restartRequested(int32_t flags) {
    // The flag stays up until takeLatencyChanged reads and lowers it, so several requests in
    // between count as one.
    if (flags & kLatencyChanged) latencyChanged.exchange(true, std::memory_order_acq_rel);
}

void VST3Effect::copyStream(const MemoryStream& stream, std::vector<uint8_t>& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
    bytes.assign(data, data + stream.size());
}

// On failure the caller's bytes stay as they were; on success they are replaced.
bool VST3Effect::getComponentState(std::vector<uint8_t>& bytes) {
    if (!component) return false;
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk) return false;
    copyStream(stream, bytes);
    return true;
}

bool VST3Effect::getControllerState(std::vector<uint8_t>& bytes) {
    if (!controller) return false;
    MemoryStream stream;
    if (controller->getState(&stream) != kResultOk) return false;
    copyStream(stream, bytes);
    return true;
}

void VST3Effect::setState(const std::vector<uint8_t>& componentBytes, const std::vector<uint8_t>& controllerBytes) {
    if (component && !componentBytes.empty()) {
        MemoryStream forComponent(componentBytes.data(), int64_t(componentBytes.size()));
        component->setState(&forComponent);
        // The controller must learn the component's new state too, or its editor would go on
        // showing old values. It reads from a stream of its own because the component has already
        // moved the first one's position.
        if (controller) {
            MemoryStream forController(componentBytes.data(), int64_t(componentBytes.size()));
            controller->setComponentState(&forController);
        }
    }
    // The controller's own state comes last, so the component state set above does not overwrite
    // it.
    if (controller && !controllerBytes.empty()) {
        MemoryStream stream(controllerBytes.data(), int64_t(controllerBytes.size()));
        controller->setState(&stream);
    }
}

IPlugView* VST3Effect::createEditorView() {
    if (!controller) return nullptr;
    IPlugView* view = controller->createView("editor");
    if (view && view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk) {
        // The reference from createView is ours, so a view that cannot live in an X11 window is
        // released here.
        view->release();
        return nullptr;
    }
    return view;
}

} // namespace vorn
