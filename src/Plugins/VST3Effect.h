#pragma once

#include "Plugins/VST3Interfaces.h"
#include "Plugins/VST3Parameters.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

namespace vst3 {
class MemoryStream;
}

// A class id's text form: 32 upper-case hexadecimal digits, bytes in stored order.
std::string uidToString(const char bytes[16]);
// Keeps the hexadecimal digits of the text (either case) and drops everything else;
// succeeds only when exactly 32 remain, so braces and dashes are fine.
bool uidFromString(std::string_view text, char bytes[16]);

// One audio-effect class a factory offers.
struct VST3ClassInfo {
    std::string classID;
    std::string name;
    std::string vendor;
    std::string category; // always "Audio Module Class"
    std::string subCategories;
};

// The factory's audio-effect classes in factory order; instruments are left out.
std::vector<VST3ClassInfo> listEffectClasses(vst3::IPluginFactory* factory);

class ComponentHandler;

// One live VST3 effect in our process: its component, audio processor and edit
// controller, readied for real-time 32-bit stereo. `process` runs on one render
// thread without locks or allocation; everything else is main-thread work done while
// no render call of this effect is in progress. Failures are Dutch texts returned to
// the caller; nothing here logs.
class VST3Effect {
public:
    // The effect of class `classID` (empty: the first effect class), or nothing with `error` set.
    static std::unique_ptr<VST3Effect> create(vst3::IPluginFactory* factory, const std::string& classID,
                                              std::string& error);
    ~VST3Effect();
    VST3Effect(const VST3Effect&) = delete;
    VST3Effect& operator=(const VST3Effect&) = delete;

    const std::string& name() const { return effectName; }
    const std::string& vendor() const { return effectVendor; }
    const std::string& classID() const { return effectClassID; }
    double sampleRate() const { return rate; }
    int32_t maxFrames() const { return blockFrames; }
    bool separateController() const { return ownController; }
    bool isProcessing() const { return processing.load(std::memory_order_acquire); }

    bool setup(double sampleRate, int32_t largestBlock);
    // Stereo in, stereo out, in chunks of at most maxFrames(); passes the input through
    // while not prepared.
    void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
    void stop();
    void releaseAll();

    uint32_t latencySamples() const;
    // What the handler given to the controller does.
    void editorChanged(vst3::ParamID id, double value);
    void restartRequested(int32_t flags);
    bool takeLatencyChanged() { return latencyChanged.exchange(false, std::memory_order_acq_rel); }

    bool getComponentState(std::vector<uint8_t>& bytes);
    bool getControllerState(std::vector<uint8_t>& bytes);
    void setState(const std::vector<uint8_t>& componentBytes, const std::vector<uint8_t>& controllerBytes);

    // The editor view for an X11 parent window, or null; the caller owns the reference.
    vst3::IPlugView* createEditorView();

    static void copyStream(const vst3::MemoryStream& stream, std::vector<uint8_t>& bytes);

    // The render thread's parameter ring (the handler pushes into it).
    ParamQueue& parameters() { return params; }

private:
    struct BusBuffers {
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
    };

    VST3Effect() = default;
    void buildBuffers(std::vector<BusBuffers>& buffers, std::vector<vst3::AudioBusBuffers>& records,
                      const std::vector<vst3::SpeakerArrangement>& arrangements);
    static void passThrough(float* const* inputs, float* const* outputs, int32_t offset, int32_t frames) noexcept;

    std::string effectName;
    std::string effectVendor;
    std::string effectClassID;
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    bool ownController = false; // the controller is an object of its own class
    bool connected = false;
    ComponentHandler* handler = nullptr;
    std::atomic<bool> processing{false};
    double rate = 48000;
    int32_t blockFrames = 4096;
    std::atomic<bool> latencyChanged{false};
    std::vector<BusBuffers> inputBuffers;
    std::vector<BusBuffers> outputBuffers;
    std::vector<vst3::AudioBusBuffers> inputBusBuffers;
    std::vector<vst3::AudioBusBuffers> outputBusBuffers;
    vst3::ProcessContext context{};
    std::unique_ptr<FixedParamChanges> paramChanges;
    ParamQueue params;
    double samplePosition = 0;
};

} // namespace vorn
