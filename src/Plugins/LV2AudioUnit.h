#pragma once

#include "Audio/Buses/EffectUnit.h"
#include "Plugins/VST3Parameters.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class LV2Library;

// An LV2 plug-in as an effect unit of a chain. It takes one or two audio inputs and
// outputs: a mono input gets (L+R)/2, a mono output feeds both channels. Its controls
// start at their defaults; writes from its editor reach it through a ring drained at
// the start of every render; what it last rendered with is mirrored for the editor
// and the state capture. An instance is made for one rate: readied at another, it is
// made again at that rate with its state carried over.
class LV2AudioUnit : public EffectUnit {
public:
    struct Port {
        enum class Kind { audioIn, audioOut, controlIn, controlOut, atomIn, atomOut, cvIn, cvOut, unused };
        uint32_t index = 0;
        Kind kind = Kind::unused;
        QString symbol;
        float defaultValue = 0;
        float minimum = 0;
        float maximum = 1;
        bool reportsLatency = false;
    };

    // The plug-in with this URI made at `sampleRate` and given `state` (the text of
    // `state()`), or nothing with `error` set.
    static std::shared_ptr<LV2AudioUnit> create(const QString& uri, double sampleRate,
                                                const std::optional<QByteArray>& state, QString& error);
    ~LV2AudioUnit() override;

    std::string name() const override;
    QString uri() const;
    const LilvPlugin* lilvPlugin() const { return plugin; }
    double instanceRate() const { return rate; }
    const std::vector<Port>& ports() const { return portList; }

    uint32_t latencyFrames() const override { return latency.load(std::memory_order_relaxed); }
    // The whole state, control values included, as lilv's text; nothing when it cannot be taken.
    std::optional<QByteArray> state() const;

    // Editor side (main thread): a control input set to `value` from the next render on;
    // false when the ring is full. A port's value as the last render used or produced it.
    bool writeControl(uint32_t portIndex, float value);
    float controlValue(uint32_t portIndex) const;

    int32_t render(uint32_t* actionFlags, const AudioTimeStamp& time, uint32_t frames, int32_t outputBus,
                   AudioBufferList& output, const PullInput& pullInput) noexcept override;

protected:
    std::optional<std::string> allocate(const AudioFormat& format, uint32_t maximumFrames) override;
    void deallocate() override;

private:
    LV2AudioUnit(const LilvPlugin* plugin, std::shared_ptr<LV2Library> library, std::vector<Port> ports, int inputs,
                 int outputs);
    bool instantiate(double sampleRate);
    void restore(const QByteArray& text);
    void connectFixedPorts();
    void runSilence(uint32_t frames);
    void run(uint32_t frames) noexcept;

    const LilvPlugin* plugin;
    std::shared_ptr<LV2Library> library; // outlives `instance`
    std::vector<Port> portList;
    int audioInputs;
    int audioOutputs;
    double rate = 0;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::atomic<bool> running{false}; // read by the render: the instance is active and may run

    std::vector<float> controls;                      // the control ports' buffers, render thread
    std::unique_ptr<std::atomic<float>[]> mirrors;    // what the last render used or produced
    std::vector<std::vector<uint8_t>> atomBuffers;    // by port index; empty for other ports
    std::vector<std::vector<float>> cvBuffers;        // by port index; empty for other ports
    std::vector<float> inL, inR, outL, outR, monoIn, monoOut;
    AudioBufferList pullList;
    ParamQueue controlWrites; // port index and value, from the editor
    std::atomic<uint32_t> latency{0};
    uint32_t sequenceType = 0;
    uint32_t chunkType = 0;

    float optionSampleRate = 0;
    int32_t optionMaxBlock = 0;
    int32_t optionMinBlock = 1;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> features;
};

} // namespace vorn
