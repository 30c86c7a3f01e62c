#pragma once

#include "Audio/AudioMessage.h"
#include "Audio/Buses/RealtimeRing.h"
#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Core/SerialQueue.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class ProgramInput;

// Lets the studio hear exactly what goes to the streaming server: the programme
// after Stereo Tool and the stream plug-ins, also while nothing is sent. The stream
// encoder's pump writes every block of the stream path into `ring`; an output unit of
// the monitor's own plays it on a chosen device and channel pair, about two callbacks
// plus 100 ms behind. Main thread, except the render callback.
class StreamMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t ringCapacity = 96000; // 2 s at 48 kHz

    // What one start hands its render callback; it outlives the unit.
    struct Context {
        RealtimeRing* ring = nullptr;
        double sampleRate = 48000;
        std::atomic<bool> enabled{true}; // cleared by stop: a callback in flight plays silence
        bool refilling = true;           // render thread only
    };

    // What the monitor needs of the services beside it.
    struct Links {
        ProgramInput* input = nullptr;           // its rate, and whether it captures
        std::function<void()> updateMonitorPump; // the stream encoder re-evaluates its pump
        QString unitName = QStringLiteral("stream-monitor"); // its ports: "stream-monitor out_left", …
    };

    static StreamMonitor& shared();
    explicit StreamMonitor(Links links);
    ~StreamMonitor() override;
    StreamMonitor(const StreamMonitor&) = delete;
    StreamMonitor& operator=(const StreamMonitor&) = delete;

    // Published state; each setter stores its key and restarts the monitor.
    bool enabled() const { return isEnabled; }
    void setEnabled(bool on);
    const std::optional<QString>& deviceUID() const { return chosenUID; } // none: the default output
    void setDeviceUID(const std::optional<QString>& uid);
    int firstChannel() const { return channel; }
    void setFirstChannel(int first);
    QString status() const { return statusText.shown(); }
    const AudioMessage& statusMessage() const { return statusText; }
    bool running() const { return isRunning.load(std::memory_order_acquire); } // any thread

    RealtimeRing& ring() { return monitorRing; }
    QStringList unitPortNames() const { return unit ? unit->portNames() : QStringList(); }

    void restart();

    // Frames the ring must hold before a silent callback of `frames` plays again:
    // two callbacks plus 100 ms.
    static int64_t fillTarget(uint32_t frames, double sampleRate);
    // One callback's work on the context. Real-time.
    static void render(Context& context, float* left, float* right, uint32_t frames) noexcept;

signals:
    void enabledChanged();
    void deviceUIDChanged();
    void firstChannelChanged();
    void statusChanged();
    void runningChanged();

private:
    void stop();
    std::optional<AudioMessage> start(const AudioOutputDevice& device, double sampleRate);
    void setStatus(const AudioMessage& message);
    void setRunning(bool on);
    static void renderUnit(void* context, float* left, float* right, uint32_t frames) noexcept;

    bool isEnabled = false;
    std::optional<QString> chosenUID;
    int channel = 0;
    AudioMessage statusText{"Uit"};
    std::atomic<bool> isRunning{false};
    RealtimeRing monitorRing{ringCapacity};
    std::unique_ptr<HardwareOutputUnit> unit;
    std::shared_ptr<Context> context;
    Links links;
    // Stopping a JACK client can take a moment: old units stop here, off the main
    // thread. Last, so that it finishes its stops before the ring goes.
    SerialQueue disposal{QStringLiteral("vorn.broadcast.monitor-disposal")};
};

} // namespace vorn
