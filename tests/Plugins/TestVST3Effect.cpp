// A small VST3 effect for the tests, built as bundles: a gain whose state is its
// value, with a separate edit controller, a second class that also delays by 64
// samples and reports it, and an editor that records what the host does with it.
// Build switches make variants: VORN_TEST_REFUSE_32 (no 32-bit processing),
// VORN_TEST_FAIL_PROCESS (process fails), VORN_TEST_MONO (mono buses only),
// VORN_TEST_INSTRUMENT (its classes are instruments), VORN_TEST_ENTRY_FAILS
// (ModuleEntry answers false), VORN_TEST_ABORT_ON_LOAD (aborts while loading).
#include "Plugins/VST3Interfaces.h"
#include "TestVST3Probe.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

using namespace vorn::vst3;

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// These ids must keep the same digits as gainClassID and delayClassID in TestVST3.h, which tests
// use to pick a class.
constexpr Uid gainCID = makeUid(0x566F726E, 0x54657374, 0x4761696E, 0x00000001);
constexpr Uid delayCID = makeUid(0x566F726E, 0x54657374, 0x44656C61, 0x00000002);
constexpr Uid controllerCID = makeUid(0x566F726E, 0x54657374, 0x43747231, 0x00000003);
constexpr int32_t delayFrames = 64;
constexpr SpeakerArrangement kMono = SpeakerArrangement(1) << 19;

// Each bundle is a library of its own and so has its own record. It outlives the views,
// controllers and processors that write to it, so a test can still read it after they are gone.
VornTestVST3Record record{};

#if defined(VORN_TEST_MONO)
constexpr SpeakerArrangement busArrangement = kMono;
#else
constexpr SpeakerArrangement busArrangement = kStereo;
#endif

// An unset variable and an empty one look the same to callers. The value is read anew on each
// call, so a test can change it between two instances.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Reference counting shared by the view, the controller and the processor. The destructor is
// protected, so outside code can't delete an object and has to go through release.
template <typename Base>
class Object : public Base {
public:
    uint32_t addRef() override { return ++references; }
    uint32_t release() override {
        // The count is kept in a local because the object may be gone by the time it is returned.
        const uint32_t left = --references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Object() = default;

private:
    // Starts at 1: whoever creates the object owns that first reference and has to release it.
    std::atomic<uint32_t> references{1};
};

bool same(const TUID a, const Uid& b) { return b.matches(a); }

// ---- the editor ------------------------------------------------------------------

class TestView;
// The view that attached last, used by vornTestVST3RequestSize. It holds no reference, so both
// removed and the destructor clear it, or it would point to a deleted view.
TestView* openView = nullptr;

// The count comes from Object, while ITimerHandler lets the host's run loop call the view back.
// setFrame has to come before attached for the timer to start.
class TestView final : public Object<IPlugView>, public ITimerHandler {
public:
    // Takes the same way as an editor that wants a new size by itself: it only asks the frame. The
    // view's own size changes when the host answers with onSize.
    tresult requestSize(int32_t width, int32_t height) {
        if (!frame) return kNotInitialized;
        ViewRect wanted{0, 0, width, height};
        return frame->resizeView(this, &wanted);
    }

    TestView() {
        // The variable mixes a size with words. "300x200 resizable" gives 300 by 200 and a
        // resizable view, while "resizable" alone doesn't match the size pattern and keeps 420 by
        // 260.
        const std::string spec = environment("VORN_TEST_VST3_VIEW");
        int w = 420, h = 260;
        if (!spec.empty()) std::sscanf(spec.c_str(), "%dx%d", &w, &h);
        size = {0, 0, w, h};
        resizable = spec.find("resizable") != std::string::npos;
        loop = spec.find("loop") != std::string::npos;
        refuseAttach = spec.find("noattach") != std::string::npos;
    }

    tresult queryInterface(const TUID iid, void** obj) override {
        if (same(iid, FUnknown::iid) || same(iid, IPlugView::iid)) {
            addRef();
            *obj = static_cast<IPlugView*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Both base classes declare addRef and release, so these overrides send calls through either
    // one to the same count.
    uint32_t addRef() override { return Object<IPlugView>::addRef(); }
    uint32_t release() override { return Object<IPlugView>::release(); }
    tresult isPlatformTypeSupported(FIDString type) override {
        return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultOk : kResultFalse;
    }
    tresult attached(void* parent, FIDString type) override {
        // Noted before the refusal below, so a test also sees the attempts of a view made with
        // "noattach".
        ++record.attachCount;
        record.lastParent = uint64_t(reinterpret_cast<uintptr_t>(parent));
        std::snprintf(record.lastPlatformType, sizeof record.lastPlatformType, "%s", type ? type : "");
        // A refused view hasn't become openView and has neither window nor timer, so there is
        // nothing to undo.
        if (refuseAttach) return kResultFalse;
        openView = this;
        openWindow(uint32_t(record.lastParent));
        // The window's events come in on the view's own connection, which the host doesn't read.
        // The timer is what polls them, and without a frame that offers a run loop an expose isn't
        // answered.
        if (frame) {
            void* loopObject = nullptr;
            if (frame->queryInterface(IRunLoop::iid.bytes(), &loopObject) == kResultOk && loopObject) {
                runLoop = static_cast<IRunLoop*>(loopObject);
                runLoop->registerTimer(this, 20);
            }
        }
        return kResultOk;
    }
    tresult removed() override {
        ++record.removeCount;
        // Another view may have attached since, and that one has to stay reachable.
        if (openView == this) openView = nullptr;
        // The timer stops before the window closes, so no tick arrives for a view that has been
        // taken out.
        if (runLoop) runLoop->unregisterTimer(this);
        runLoop = nullptr;
        closeWindow();
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult onKeyUp(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult getSize(ViewRect* rect) override {
        *rect = size;
        return kResultOk;
    }
    tresult onSize(ViewRect* rect) override {
        ++record.onSizeCalls;
        record.lastWidth = rect->right - rect->left;
        record.lastHeight = rect->bottom - rect->top;
        size = *rect;
        // Without a display there is no window, but the size and the call have been recorded by
        // now, so tests of resizing also work offscreen.
        if (connection && window) {
            // X refuses a window of zero width or height, hence the minimum of 1. The values must
            // be in the order of the mask bits, width before height.
            const uint32_t values[] = {uint32_t(std::max(1, record.lastWidth)), uint32_t(std::max(1, record.lastHeight))};
            xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
            draw();
        }
        if (loop && frame) { // an editor that always wants a little more room
            // An onSize of 420 by 260 asks for 421 by 261. If the host answers each request with
            // another onSize, this goes on until the host stops it.
            ViewRect bigger{0, 0, rect->right + 1, rect->bottom + 1};
            frame->resizeView(this, &bigger);
        }
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* newFrame) override {
        frame = newFrame;
        return kResultOk;
    }
    tresult canResize() override { return resizable ? kResultTrue : kResultFalse; }
    // Raises the size to at least 100 by 80 and leaves the top left corner alone: 50 by 200
    // becomes 100 by 200. There is no upper limit.
    tresult checkSizeConstraint(ViewRect* rect) override {
        rect->right = std::max(rect->left + 100, rect->right);
        rect->bottom = std::max(rect->top + 80, rect->bottom);
        return kResultOk;
    }
    void onTimer() override {
        ++record.timerTicks;
        if (connection) {
            // Empties the queue on each tick, as several events can be waiting. Each event was
            // allocated by xcb and is freed here.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                // The top bit marks events sent by another client. Masking it off lets those count
                // as expose events too.
                if ((event->response_type & 0x7F) == XCB_EXPOSE) draw();
                std::free(event);
            }
        }
    }

    // Shared by all views, because a view has no link to its controller. setComponentState sets
    // it, and draw reads it the next time it paints.
    static double shownGain;

private:
    // Covers a host that lets go of the view without calling removed. After removed both steps
    // find nothing left to do.
    ~TestView() override {
        if (openView == this) openView = nullptr;
        closeWindow();
    }

    // A child window of the host's container, drawn with plain X requests.
    void openWindow(uint32_t parent) {
        // Leaving connection null is how the rest of the class knows there is no window. attached
        // still succeeds then.
        if (environment("DISPLAY").empty() || parent == 0) return;
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        // Asking for the parent's geometry waits for the server's answer, which shows whether the
        // id exists before a child is created in it.
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr);
        if (!geometry) { // not a window of this display (an offscreen host)
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        std::free(geometry);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        // The order follows the mask bits: the background pixel comes before the event mask.
        // Without the expose mask onTimer would never be told to redraw.
        const uint32_t values[] = {0x202830, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent, 0, 0,
                          uint16_t(std::max(1, size.right - size.left)), uint16_t(std::max(1, size.bottom - size.top)),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, window, 0, nullptr);
        xcb_map_window(connection, window);
        draw();
    }
    void draw() {
        if (!connection) return;
        // Worked out from the size on each call, so the face follows onSize. At 420 by 260 the
        // track is 380 wide and starts at y 120, and a gain of 0.5 fills 190 of it.
        const int w = size.right - size.left, h = size.bottom - size.top;
        auto fill = [&](uint32_t colour, int x, int y, int rw, int rh) {
            xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
            // Sizes are held at 1 or more, because a negative width would wrap to a huge one as
            // uint16_t. A gain of 0 thus still shows one pixel.
            const xcb_rectangle_t rect{int16_t(x), int16_t(y), uint16_t(std::max(1, rw)), uint16_t(std::max(1, rh))};
            xcb_poly_fill_rectangle(connection, window, gc, 1, &rect);
        };
        fill(0x202830, 0, 0, w, h);
        fill(0xE08A2C, 20, 20, w - 40, 24);                             // title bar of the face
        fill(0x3A4250, 20, h / 2 - 10, w - 40, 20);                     // the gain slider's track
        fill(0x5FD38A, 20, h / 2 - 10, int((w - 40) * shownGain), 20); // its value
        xcb_flush(connection);
    }
    void closeWindow() {
        // Makes a second call harmless, which matters because removed and the destructor both come
        // here.
        if (!connection) return;
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
        xcb_disconnect(connection);
        connection = nullptr;
    }

    ViewRect size{};
    bool resizable = false;
    bool loop = false;
    bool refuseAttach = false;
    IPlugFrame* frame = nullptr;
    IRunLoop* runLoop = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
};

double TestView::shownGain = 1.0;

// ---- the controller ------------------------------------------------------------------

IComponentHandler* currentHandler = nullptr;

// Keeps two values apart: `gain` mirrors the processor and comes in through setComponentState,
// while `display` belongs to the controller alone and is what its own state holds.
class Controller final : public Object<IEditController>, public IConnectionPoint {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        if (same(iid, FUnknown::iid) || same(iid, IPluginBase::iid) || same(iid, IEditController::iid)) {
            addRef();
            *obj = static_cast<IEditController*>(this);
            return kResultOk;
        }
        if (same(iid, IConnectionPoint::iid)) {
            addRef();
            *obj = static_cast<IConnectionPoint*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Either interface may be used to count, and both reach the one counter in Object.
    uint32_t addRef() override { return Object<IEditController>::addRef(); }
    uint32_t release() override { return Object<IEditController>::release(); }

    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    // Reads the same eight bytes that Processor::getState writes. A state that is too short leaves
    // the gain as it was, and the answer is still kResultOk.
    tresult setComponentState(IBStream* state) override {
        double value = 1;
        int32_t read = 0;
        if (state->read(&value, sizeof value, &read) == kResultOk && read == sizeof value) gain = value;
        TestView::shownGain = gain;
        return kResultOk;
    }
    tresult setState(IBStream* state) override {
        int32_t read = 0;
        double value = 0;
        if (state->read(&value, sizeof value, &read) == kResultOk && read == sizeof value) display = value;
        return kResultOk;
    }
    tresult getState(IBStream* state) override {
        // Lets a test play a controller that can't save its state, so that the host has to manage
        // with the processor's state alone.
        if (environment("VORN_TEST_VST3_NO_CONTROLLER_STATE") == "1") return kResultFalse;
        int32_t written = 0;
        return state->write(&display, sizeof display, &written);
    }
    int32_t getParameterCount() override { return 2; }
    tresult getParameterInfo(int32_t index, ParameterInfo& info) override {
        if (index < 0 || index > 1) return kInvalidArgument;
        // Cleared first because the title is copied without its ending zero: "Gain" is 4
        // characters, so 8 bytes, and the zero after them comes from here.
        info = ParameterInfo{};
        info.id = ParamID(index);
        const char16_t* title = index == 0 ? u"Gain" : u"Display";
        std::memcpy(info.title, title, std::char_traits<char16_t>::length(title) * 2);
        info.defaultNormalizedValue = index == 0 ? 1.0 : 0.0;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kResultFalse; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    // Id 0 is the gain and any other id reads as `display`. setParamNormalized below divides them
    // the same way.
    ParamValue getParamNormalized(ParamID id) override { return id == 0 ? gain : display; }
    tresult setParamNormalized(ParamID id, ParamValue value) override {
        (id == 0 ? gain : display) = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override {
        // One pointer for the whole module, so the last call wins. vornTestVST3Edit and
        // vornTestVST3Restart report through it and do nothing while it is null.
        currentHandler = handler;
        return kResultOk;
    }
    IPlugView* createView(FIDString name) override {
        if (!name || std::strcmp(name, "editor") != 0) return nullptr;
        // "none" makes an effect without an editor. It is looked up on each call, while the other
        // words are read by the view when it is created.
        if (environment("VORN_TEST_VST3_VIEW").find("none") != std::string::npos) return nullptr;
        // The new view starts with one reference, which passes to the caller.
        return new TestView;
    }

    tresult connect(IConnectionPoint* other) override {
        peer = other;
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override {
        peer = nullptr;
        return kResultOk;
    }
    tresult notify(IMessage* message) override {
        // Counts a message only if both its id and its number arrived intact, so the counter shows
        // that the host carried the attributes along and not merely that it called.
        if (message && message->getMessageID() && std::strcmp(message->getMessageID(), "hello") == 0) {
            int64_t value = 0;
            if (message->getAttributes() && message->getAttributes()->getInt("answer", value) == kResultOk &&
                value == 42)
                ++record.messagesToController;
        }
        return kResultOk;
    }

private:
    ~Controller() override {
        if (currentHandler) currentHandler = nullptr;
    }
    double gain = 1;
    double display = 0;
    IConnectionPoint* peer = nullptr;
};

// ---- the processor ---------------------------------------------------------------------

class Processor final : public Object<IComponent>, public IAudioProcessor, public IConnectionPoint {
public:
    // Gain and delay are one class. The flag decides whether samples pass through `history` and
    // which latency is reported.
    explicit Processor(bool delays) : delays(delays) {}

    tresult queryInterface(const TUID iid, void** obj) override {
        if (same(iid, FUnknown::iid) || same(iid, IPluginBase::iid) || same(iid, IComponent::iid)) {
            addRef();
            *obj = static_cast<IComponent*>(this);
            return kResultOk;
        }
        if (same(iid, IAudioProcessor::iid)) {
            addRef();
            *obj = static_cast<IAudioProcessor*>(this);
            return kResultOk;
        }
        if (same(iid, IConnectionPoint::iid)) {
            addRef();
            *obj = static_cast<IConnectionPoint*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return Object<IComponent>::addRef(); }
    uint32_t release() override { return Object<IComponent>::release(); }

    tresult initialize(FUnknown* context) override {
        // The host application is kept for connect, which needs it to create a message. A context
        // that doesn't offer the interface leaves it null, and initialize still succeeds.
        host = nullptr;
        void* found = nullptr;
        if (context && context->queryInterface(IHostApplication::iid.bytes(), &found) == kResultOk)
            host = static_cast<IHostApplication*>(found);
        return kResultOk;
    }
    tresult terminate() override {
        // Gives back the reference that queryInterface handed over in initialize.
        if (host) host->release();
        host = nullptr;
        return kResultOk;
    }
    tresult getControllerClassId(TUID classId) override {
        // Has to name the class the factory lists at index 2, since the host creates the
        // controller from this id.
        std::memcpy(classId, controllerCID.bytes(), 16);
        return kResultOk;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    // One audio bus in each direction and no event buses, for the instrument variant as well.
    int32_t getBusCount(MediaType type, BusDirection) override { return type == kAudio ? 1 : 0; }
    tresult getBusInfo(MediaType, BusDirection, int32_t, BusInfo&) override { return kResultFalse; }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kResultFalse; }
    tresult activateBus(MediaType, BusDirection, int32_t, TBool) override { return kResultOk; }
    tresult setActive(TBool state) override {
        // Only switching on clears the delay line, so each activation of the delay starts with 64
        // silent samples and nothing left over from before.
        if (state) {
            std::memset(history, 0, sizeof history);
            position = 0;
        }
        return kResultOk;
    }
    tresult setState(IBStream* state) override {
        double value = 0;
        int32_t read = 0;
        // Unlike the controller, the processor reports a state that is too short, and it keeps the
        // gain it had.
        if (state->read(&value, sizeof value, &read) != kResultOk || read != sizeof value) return kResultFalse;
        gain = value;
        return kResultOk;
    }
    tresult getState(IBStream* state) override {
        int32_t written = 0;
        return state->write(&gain, sizeof gain, &written);
    }

    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                               int32_t numOuts) override {
        // Takes exactly one bus each way in the arrangement this variant was built for. The mono
        // build therefore refuses stereo, and the host can find out what it does take from
        // getBusArrangement.
        if (numIns != 1 || numOuts != 1 || inputs[0] != busArrangement || outputs[0] != busArrangement)
            return kResultFalse;
        return kResultTrue;
    }
    tresult getBusArrangement(BusDirection, int32_t index, SpeakerArrangement& arrangement) override {
        if (index != 0) return kInvalidArgument;
        arrangement = busArrangement;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32_t size) override {
#if defined(VORN_TEST_REFUSE_32)
        (void)size;
        return kResultFalse;
#else
        // Only 32-bit samples are accepted, which is why process reads just the 32-bit buffers.
        return size == kSample32 ? kResultTrue : kResultFalse;
#endif
    }
    // Must equal the real delay of the line in process, as a host uses it to line up the sound.
    uint32_t getLatencySamples() override { return delays ? delayFrames : 0; }
    tresult setupProcessing(ProcessSetup& setup) override {
        record.setupBlock = setup.maxSamplesPerBlock;
        record.setupRate = setup.sampleRate;
        // Emptied first, so a missing file gives an empty text and not the one from an earlier
        // setup.
        record.watchedAtSetup[0] = 0;
        // Copies what the watched file holds at this very moment, which lets a test check what had
        // been written by the time the host set up the effect.
        if (const std::string watched = environment("VORN_TEST_VST3_WATCH_FILE"); !watched.empty())
            if (FILE* file = std::fopen(watched.c_str(), "rb")) {
                // Reads one byte less than the array holds, to leave room for the ending zero. A
                // longer file is cut off.
                const size_t read = std::fread(record.watchedAtSetup, 1, sizeof record.watchedAtSetup - 1, file);
                record.watchedAtSetup[read] = 0;
                std::fclose(file);
            }
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override {
        // Counted before anything can fail, so the variant whose process fails shows its calls
        // too.
        ++record.processCalls;
        record.largestBlock = std::max(record.largestBlock, data.numSamples);
        if (data.inputParameterChanges) {
            for (int32_t q = 0; q < data.inputParameterChanges->getParameterCount(); ++q) {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
                // Only the gain, parameter 0, is applied here. The check for an empty queue keeps
                // the index of the last point below from becoming -1.
                if (!queue || queue->getParameterId() != 0 || queue->getPointCount() == 0) continue;
                int32_t offset = 0;
                double value = 0;
                record.lastPointCount = queue->getPointCount();
                // Just the last point counts, and it holds for the whole block. With 0.2 at offset
                // 0 and 0.8 at offset 100, all samples get 0.8, and the record notes 2 points and
                // offset 100.
                queue->getPoint(queue->getPointCount() - 1, offset, value);
                record.lastPointValue = value;
                record.lastPointOffset = offset;
                gain = value;
            }
        }
#if defined(VORN_TEST_FAIL_PROCESS)
        if (data.numOutputs > 0) data.outputs[0].channelBuffers32[0][0] = 999; // half-written, then a failure
        return kResultFalse;
#else
        if (data.numInputs < 1 || data.numOutputs < 1) return kResultFalse;
        const AudioBusBuffers& in = data.inputs[0];
        const AudioBusBuffers& out = data.outputs[0];
        record.inputChannels = in.numChannels;
        for (int32_t c = 0; c < out.numChannels; ++c) {
            // If the output has more channels than the input, the last input channel is repeated:
            // with one in and two out, both outputs get channel 0.
            const float* from = in.channelBuffers32[std::min(c, in.numChannels - 1)];
            float* to = out.channelBuffers32[c];
            for (int32_t i = 0; i < data.numSamples; ++i) {
                // The sample is read before its output is written, so a host may pass the same
                // buffer as input and output.
                float sample = from[i] * float(gain);
                if (delays) {
                    float& slot = history[c & 1][(position + i) % delayFrames];
                    // Stores the new sample and takes out the one put there 64 samples ago. Sample
                    // 0 goes into slot 0 and comes back at sample 64. The gain is already in it,
                    // so a change of gain is heard 64 samples late.
                    std::swap(sample, slot);
                }
                to[i] = sample;
            }
        }
        // Moved on after all channels are done, so that each of them starts at the same slot.
        // After a block of 480 the position goes from 0 to 32, because 480 is 7 times 64 plus 32.
        position = (position + data.numSamples) % delayFrames;
        return kResultOk;
#endif
    }
    uint32_t getTailSamples() override { return 0; }

    tresult connect(IConnectionPoint* other) override {
        // Needs the host kept by initialize, so that call has to come first. Without it no message
        // is sent, but connecting still succeeds.
        if (!other || !host) return kResultOk;
        void* made = nullptr;
        TUID iid;
        // Copied into an array of its own because the same id is passed twice, as the class to
        // create and as the interface wanted.
        std::memcpy(iid, IMessage::iid.bytes(), 16);
        if (host->createInstance(iid, iid, &made) == kResultOk && made) {
            auto* message = static_cast<IMessage*>(made);
            message->setMessageID("hello");
            message->getAttributes()->setInt("answer", 42);
            other->notify(message);
            // createInstance gave this side a reference, which is let go once the other side has
            // been notified.
            message->release();
        }
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult notify(IMessage*) override { return kResultOk; }

private:
    bool delays;
    double gain = 1;
    float history[2][delayFrames] = {};
    int32_t position = 0;
    IHostApplication* host = nullptr;
};

// ---- the factory -------------------------------------------------------------------------

#if defined(VORN_TEST_INSTRUMENT)
constexpr const char* subCategories = "Instrument|Synth";
#else
constexpr const char* subCategories = "Fx|Dynamics";
#endif

// The classes have a fixed order: 0 is the gain, 1 the delay and 2 their shared controller.
// getClassInfo2 chooses each field by that index, so a new class needs a change in each of those
// choices and in countClasses.
class Factory final : public IPluginFactory2 {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        if (same(iid, FUnknown::iid) || same(iid, IPluginFactory::iid) || same(iid, IPluginFactory2::iid)) {
            *obj = static_cast<IPluginFactory2*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory is a static object that lives as long as the module, so it isn't counted and a
    // release can't delete it. That is also why queryInterface doesn't call addRef.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo{};
        std::snprintf(info->vendor, sizeof info->vendor, "Vorn Test Works");
        return kResultOk;
    }
    int32_t countClasses() override { return 3; }
    tresult getClassInfo(int32_t index, PClassInfo* info) override {
        // Filled from the longer record, so both calls describe a class alike and the range of the
        // index is checked in one place.
        PClassInfo2 full{};
        if (getClassInfo2(index, &full) != kResultOk) return kInvalidArgument;
        *info = PClassInfo{};
        std::memcpy(info->cid, full.cid, 16);
        info->cardinality = full.cardinality;
        std::memcpy(info->category, full.category, sizeof info->category);
        std::memcpy(info->name, full.name, sizeof info->name);
        return kResultOk;
    }
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override {
        if (index < 0 || index > 2) return kInvalidArgument;
        *info = PClassInfo2{};
        const Uid& cid = index == 0 ? gainCID : index == 1 ? delayCID : controllerCID;
        std::memcpy(info->cid, cid.bytes(), 16);
        info->cardinality = 0x7FFFFFFF;
        std::snprintf(info->category, sizeof info->category, "%s",
                      index == 2 ? kVstComponentControllerClass : kVstAudioEffectClass);
        std::snprintf(info->name, sizeof info->name, "%s",
                      index == 0 ? "Vorn Test Gain" : index == 1 ? "Vorn Test Delay" : "Vorn Test Controller");
        // The controller gets no subcategories. For the two effects they come from the build
        // switch, which is what turns them into instruments.
        std::snprintf(info->subCategories, sizeof info->subCategories, "%s", index == 2 ? "" : subCategories);
        // The delay names its own maker; the gain leaves it to the factory.
        std::snprintf(info->vendor, sizeof info->vendor, "%s", index == 1 ? "Vorn Delay Lab" : "");
        std::snprintf(info->version, sizeof info->version, "1.0.0");
        std::snprintf(info->sdkVersion, sizeof info->sdkVersion, "VST 3.7");
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override {
        *obj = nullptr;
        FUnknown* made = nullptr;
        // The cast picks one of several base classes that each lead to FUnknown, as a direct
        // conversion would be ambiguous.
        if (gainCID.matches(cid)) made = static_cast<IComponent*>(new Processor(false));
        else if (delayCID.matches(cid)) made = static_cast<IComponent*>(new Processor(true));
        else if (controllerCID.matches(cid)) made = static_cast<IEditController*>(new Controller);
        if (!made) return kResultFalse;
        // The new object has one reference and a successful query adds a second. The release below
        // drops the first, so the caller owns the only one left. If the interface is unknown, that
        // release deletes the object.
        const tresult result = made->queryInterface(iid, obj);
        made->release();
        return result;
    }
};

Factory factory;

#if defined(VORN_TEST_ABORT_ON_LOAD)
// A module whose code ends the process the moment it is loaded.
[[maybe_unused]] const int abortsNow = (std::abort(), 0);
#endif

} // namespace

// Returns the same static factory each time, without counting a reference.
EXPORT IPluginFactory* GetPluginFactory() { return &factory; }

EXPORT bool ModuleEntry(void*) {
#if defined(VORN_TEST_ENTRY_FAILS)
    return false;
#else
    return true;
#endif
}

EXPORT bool ModuleExit() { return true; }

// The record is reset in place, so a pointer from here stays good for as long as the module is
// loaded.
EXPORT VornTestVST3Record* vornTestVST3Record() { return &record; }

EXPORT void vornTestVST3Reset() {
    // The greeting is sent while the host connects the two halves, which can be before a test
    // resets the record. Its count is kept so that it isn't lost.
    const int messages = record.messagesToController;
    record = VornTestVST3Record{};
    record.messagesToController = messages;
}

// Acts as a user turning a knob in the editor: begin, perform and end in that order, so the host
// sees one complete gesture.
EXPORT void vornTestVST3Edit(uint32_t id, double value) {
    if (!currentHandler) return;
    currentHandler->beginEdit(id);
    currentHandler->performEdit(id, value);
    currentHandler->endEdit(id);
}

EXPORT void vornTestVST3Restart(int32_t flags) {
    if (currentHandler) currentHandler->restartComponent(flags);
}

EXPORT int32_t vornTestVST3RequestSize(int32_t width, int32_t height) {
    // Without an attached view this gives the same answer as a view that has no frame.
    return openView ? openView->requestSize(width, height) : kNotInitialized;
}
