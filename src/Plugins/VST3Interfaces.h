/*
 * Declares the contract through which host and plug-in call each other's objects across a
 * shared-library boundary. A factory creates objects by class id, and queryInterface leads from
 * one interface of an object to its others, each reference being counted. Streams carry state, the
 * processor receives one ProcessData per block, and the component handler, plug frame and run loop
 * lead back into the host. The order of virtual functions and of record fields is the binary
 * layout itself, so reordering them breaks plug-ins without any compile error.
 */
#pragma once

// The VST3 binary interface as far as this host uses it: the interface classes
// with their identifiers and virtual operations in slot order, and the records
// the host and a plug-in exchange. Written from the published interface
// definitions for Linux, where interfaces use the platform's own calling
// convention, records have natural alignment and an identifier's bytes are its
// four 32-bit words, most significant byte first.

#include <cstdint>
#include <cstring>

namespace vorn::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using TUID = char8[16];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using IoMode = int32_t;
using UnitID = int32_t;
using TSamples = int64_t;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using FileDescriptor = int;
using TimerInterval = uint64_t;
using AttrID = const char8*;

// Success is zero, so a result must be compared and never tested as a boolean. kResultOk and
// kResultTrue are the same value, and kResultFalse is positive, so a check for negative numbers
// would miss it.
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An interface or class identifier: 16 bytes compared as bytes.
struct Uid {
    char8 data[16];
    const char8* bytes() const { return data; }
    // Null matches nothing, so a caller may pass an id on without testing it first.
    bool matches(const void* other) const { return other && std::memcmp(data, other, 16) == 0; }
};

// Shifts of 24, 16, 8 and 0 place the highest byte first on any machine: the word 0x00000046
// becomes 00 00 00 46, whereas copying it from little-endian memory would give 46 00 00 00.
constexpr Uid makeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    Uid uid{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) uid.data[w * 4 + b] = char8((words[w] >> (24 - 8 * b)) & 0xFF);
    return uid;
}

// There is no virtual destructor on purpose of the layout: it would add slots and shift each
// function after it. An object is therefore ended by release and never deleted through an
// interface pointer.
class FUnknown {
public:
    static constexpr Uid iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // Success adds a reference that the caller has to release.
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

// ---- streams, host context, messages ---------------------------------------------

class IBStream : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum SeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    // The position reached is optional output; the effect passes null when it only rewinds.
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
};

// initialize comes before any other use, and terminate before the last release. An object whose
// initialize failed is released without terminate.
class IPluginBase : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

class IHostApplication : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult getName(String128 name) = 0;
    // Through this a plug-in asks the host for objects such as messages and attribute lists.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};

class IAttributeList : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
    virtual tresult setInt(AttrID id, int64_t value) = 0;
    virtual tresult getInt(AttrID id, int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size counts bytes, not characters: a String128 holds 128 characters but is 256 bytes.
    virtual tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;
};

class IMessage : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

// A link has two directions, so the host calls connect on both points, and disconnect on both
// before either object is terminated.
class IConnectionPoint : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
};

// ---- the factory -------------------------------------------------------------------

struct PFactoryInfo {
    // A text that fills its field has no terminating zero, so readers must limit the length to the
    // field size. The record is 452 bytes without padding.
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32_t flags;
};

// The fields take 16 + 4 + 32 + 64 = 116 bytes. The plug-in writes into the host's record, so one
// wrong size would shift all that follows.
struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char8 category[32];
    char8 name[64];
};

// Begins with the same fields as PClassInfo and continues from byte 116, for 440 bytes in all.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char8 category[32];
    char8 name[64];
    uint32_t classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Both ids are passed as character pointers but are 16 raw bytes. They may contain zeros and
    // have no terminator, so string functions must not be used on them.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

// Its one new function follows the inherited slots, so a pointer to this interface also works as
// an IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
public:
    static constexpr Uid iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

// The category of an audio effect's processor class, and of its edit controller.
inline constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char8* kVstComponentControllerClass = "Component Controller Class";

// The module's entry points on Linux.
using ModuleEntryFunction = bool (*)(void* sharedLibraryHandle);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = IPluginFactory* (*)();

// ---- the component and its processor ------------------------------------------------

enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum ProcessModes : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32_t { kSample32 = 0, kSample64 = 1 };
// An arrangement is a bit mask with one bit per speaker, so the number of set bits is the channel
// count: 3 is binary 11, two channels.
inline constexpr SpeakerArrangement kStereo = 3; // left and right

// The name is 256 bytes of UTF-16 in the middle of the record, which comes to 276 bytes in all.
struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

// Buses are arranged and switched on while the component is inactive; setActive(true) follows, and
// processing starts after that. Stopping goes the other way round.
class IComponent : public IPluginBase {
public:
    static constexpr Uid iid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
    // Fills in the class id for a separate edit controller, which the factory then creates.
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

struct ProcessSetup {
    // Three 32-bit fields take 12 bytes, and four of padding put the rate at offset 16.
    int32_t processMode;
    int32_t symbolicSampleSize;
    // An upper limit, not a fixed size: a block may be shorter but never longer.
    int32_t maxSamplesPerBlock;
    SampleRate sampleRate;
};

struct AudioBusBuffers {
    int32_t numChannels;
    // One bit per channel that is known to be silent; zero claims nothing and makes the plug-in
    // read the samples.
    uint64_t silenceFlags;
    // symbolicSampleSize in the block's ProcessData decides which member is valid. This host asks
    // for 32-bit samples, so it fills only the first.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

struct ProcessContext {
    // A field with a validity bit counts only when that bit is set, so the others may stay zero.
    // The effect sets playing, tempo and time signature: 2 + 1024 + 8192 = 9218.
    enum StatesAndFlags : uint32_t {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    uint32_t state;
    double sampleRate;
    // Counted in samples at the rate above; this position has no validity bit, so it has to be
    // right in each block.
    TSamples projectTimeSamples;
    int64_t systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};

// Holds the changes of one parameter within one block. Offsets count samples from the start of
// that block, and values are normalised to 0 through 1.
class IParamValueQueue : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
    virtual int32_t getParameterCount() = 0;
    // The queue belongs to the list and comes without a reference for the caller, so it must not
    // be released.
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

class IEventList; // never handed over: this host passes no events

// Five 32-bit fields and four bytes of padding put the first pointer at offset 24 on a 64-bit
// target, 80 bytes in all. A null pointer tells the plug-in that this host does not supply that
// part.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

class IAudioProcessor : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
    // A proposal the plug-in may refuse; the host then has to read the actual layouts with
    // getBusArrangement. The counts must match the number of buses.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                       int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    // Can change while loaded; the plug-in announces that through restartComponent with
    // kLatencyChanged.
    virtual uint32_t getLatencySamples() = 0;
    // Belongs to the inactive state, so a new rate or block size means deactivating first.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

// ---- the edit controller and its editor --------------------------------------------

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // Zero means a continuous parameter; otherwise the number of steps, so 1 is a switch with two
    // positions.
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

// The flags are combined in one number and must be tested bit by bit: 10 & 8 is not zero, although
// 10 is not equal to 8.
enum RestartFlags : int32_t { kLatencyChanged = 1 << 3 };

// Implemented by the host and called by the edit controller. A change made by hand comes as
// beginEdit, any number of performEdit calls, then endEdit.
class IComponentHandler : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
};

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    // Right and bottom lie just outside the area, so no one is added: left 10 and right 810 give a
    // width of 800.
    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};

// The parent handed to attached() on Linux: an X11 window id.
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Named ahead because the frame and the view refer to each other.
class IPlugView;

class IPlugFrame : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
    // The plug-in asks for a new size here; the host resizes its window and then confirms with
    // onSize on the view.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The platform type is checked before attached, and the frame is set before it too, so the view
// can reach the host while it opens. removed comes before the parent window goes away.
class IPlugView : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IEditController : public IPluginBase {
public:
    static constexpr Uid iid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
    // Takes the state of the component, so that the controller's values agree with it; setState
    // below takes the controller's own data, saved by its getState.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Converts between the normalised range and the unit shown to the user; what passes through
    // the handler and the parameter queues stays normalised.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    // Null takes the handler away again, which the effect does before it lets go of the
    // controller.
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The returned view carries a reference for the caller and may be null when there is no
    // editor.
    virtual IPlugView* createView(FIDString name) = 0;
};

// ---- the Linux run loop a plug-in's editor asks its frame for ------------------------

class IEventHandler : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
    // Called from the host's loop when the descriptor is ready, so the handler has to return
    // quickly or the whole interface stalls.
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
    virtual void onTimer() = 0;
};

// On Linux a plug-in has no event loop of its own to rely on, so its editor queries the frame for
// this and registers its descriptors and timers with the host.
class IRunLoop : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // Takes no descriptor: the handler object alone identifies what is removed.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

} // namespace vorn::vst3
