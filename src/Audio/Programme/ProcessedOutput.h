#pragma once

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/AudioMessage.h"
#include "Audio/Buses/AudioTap.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Audio/Buses/RealtimeRing.h"
#include "Audio/RepeatingTimer.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/SerialQueue.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace vorn {

class ProgramInput;

// The processed transmission signal: the programme input, run through the Stereo
// Tool output chain, played on a device and channel pair of its own by an output
// unit of its own. The input's callback writes into `ring`; this unit's render
// callback reads it at its own device's pace, holding about two callbacks plus
// 10 ms in the ring so that two clocks can drift. Main thread, except the render
// callback.
class ProcessedOutput : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t ringCapacity = 96000; // 2 s at 48 kHz

    // What one start hands its render callback; it outlives the unit.
    struct Context {
        RealtimeRing* ring = nullptr;
        StereoTool::Instance* instance = nullptr;
        AudioTap* streamTap = nullptr;
        ProgramInput* input = nullptr; // the meter feed; may be null
        double sampleRate = 48000;
        std::atomic<bool> enabled{true};
        std::atomic<int> underruns{0};
        bool refilling = true; // render thread only
        // For the notice that the server's rate changed (JACK's thread).
        ProcessedOutput* owner = nullptr;
        std::weak_ptr<bool> token;
        uint64_t generation = 0;
    };

    struct Options {
        RepeatingTimer::Factory timer = RepeatingTimer::start; // the 1 s statistics
        QString unitName = QStringLiteral("bewerkt"); // its ports: "bewerkt out_left", …
    };

    static ProcessedOutput& shared();
    explicit ProcessedOutput(StereoTool& tool, Options options);
    explicit ProcessedOutput(StereoTool& tool) : ProcessedOutput(tool, Options()) {}
    ~ProcessedOutput() override;
    ProcessedOutput(const ProcessedOutput&) = delete;
    ProcessedOutput& operator=(const ProcessedOutput&) = delete;

    QString status() const { return statusText.shown(); }
    const AudioMessage& statusMessage() const { return statusText; }
    bool running() const { return isRunning.load(std::memory_order_acquire); } // any thread
    double bufferMS() const { return bufferMilliseconds; }
    int underruns() const { return publishedUnderruns; }
    double sampleRate() const { return rate.load(std::memory_order_relaxed); } // any thread
    RealtimeRing& ring() { return programmeRing; }
    AudioTap& streamTap() { return processedTap; }
    QStringList unitPortNames() const { return unit ? unit->portNames() : QStringList(); }

    void restart(); // main thread
    void stop();    // main thread

    // Frames the ring must hold before a callback of n frames plays: two callbacks plus 10 ms.
    static int64_t fillTarget(uint32_t frames, double sampleRate);
    // One callback's work on the context; the unit's render function calls it. Real-time.
    static void render(Context& context, float* left, float* right, uint32_t frames) noexcept;

signals:
    void statusChanged();
    void runningChanged();
    void bufferMSChanged();
    void underrunsChanged();

private:
    friend class ProgramInput;
    static ProcessedOutput& instance(); // the shared one, before the input is attached
    void attach(ProgramInput* input);   // the programme input, at its creation
    void detach(ProgramInput* leaving); // and at its end
    std::optional<AudioMessage> start(const AudioOutputDevice& device);
    void tick();
    void setStatus(const AudioMessage& message);
    void setRunning(bool on);
    static void renderUnit(void* context, float* left, float* right, uint32_t frames) noexcept;
    static void rateChanged(void* self, double newRate);

    AudioMessage statusText;
    std::atomic<bool> isRunning{false};
    double bufferMilliseconds = 0;
    int publishedUnderruns = 0;
    std::atomic<double> rate{48000};
    RealtimeRing programmeRing{ringCapacity};
    AudioTap processedTap;
    std::unique_ptr<HardwareOutputUnit> unit;
    std::shared_ptr<Context> context;
    RepeatingTimer::Handle statsTimer;
    StereoTool& tool;
    Options options;
    ProgramInput* input = nullptr;
    uint64_t unitGeneration = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Stopping a JACK client can take a moment, so units are stopped here, off the
    // main thread. Last, so that it finishes its stops before the ring and tap go.
    SerialQueue disposal{QStringLiteral("vorn.audio.processed-disposal")};
};

} // namespace vorn
