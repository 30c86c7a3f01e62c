#pragma once

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/AudioMessage.h"
#include "Audio/Buses/AudioTap.h"
#include "Audio/Devices/HardwareInputUnit.h"
#include "Audio/Programme/ProgramMeter.h"
#include "Audio/Buses/RealtimeRing.h"
#include "Audio/RepeatingTimer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class ProcessedOutput;

// The studio's programme, fed back from the mixing console into an audio
// interface: captured on a unit of its own and handed, block by block, to the
// stream encoder's and the logger's taps, to the processed output's ring and to
// the programme meter. One long-lived service; main thread, except the capture
// callback and meterFeed().
class ProgramInput : public QObject {
    Q_OBJECT
public:
    enum class MeterSource { input, output, stream };
    static QString toString(MeterSource source);
    static MeterSource meterSourceFromString(const QString& text); // anything unknown reads as input
    static const QList<MeterSource>& allMeterSources();
    static int code(MeterSource source);      // 0 input, 1 output, 2 stream
    static QString label(MeterSource source); // localised

    // What the input needs of the services above it, filled in at start-up.
    struct Hooks {
        std::function<bool()> streamMonitorEnabled;
        std::function<void()> restartStreamMonitor; // run on the main queue after a start
        std::function<void()> updateMonitorPump;    // the stream encoder re-evaluates its pump
        std::function<void(double)> setBusFall;     // every output bus's cached fall rate
    };
    struct Options {
        RepeatingTimer::Factory timer = RepeatingTimer::start; // the meter's 0.25 s numbers
        bool startNumberTimer = true;
    };

    static ProgramInput& shared();
    // Takes the output's ring as its processed ring and lets the output read the
    // input's state; the output must outlive the input.
    explicit ProgramInput(ProcessedOutput& output, Options options);
    explicit ProgramInput(ProcessedOutput& output) : ProgramInput(output, Options()) {}
    ~ProgramInput() override;
    ProgramInput(const ProgramInput&) = delete;
    ProgramInput& operator=(const ProgramInput&) = delete;

    void setHooks(Hooks hooks);

    // Published state.
    QString status() const { return statusText.shown(); }
    const AudioMessage& statusMessage() const { return statusText; }
    bool enabled() const { return isEnabled; }
    void setEnabled(bool on);
    const std::optional<QString>& deviceUID() const { return chosenUID; }
    void setDeviceUID(const std::optional<QString>& uid);
    int firstChannel() const { return channel; }
    void setFirstChannel(int first);
    MeterSource meterSource() const { return source; }
    int sourceCode() const { return sourceCodeNow.load(std::memory_order_relaxed); } // any thread
    void setMeterSource(MeterSource newSource);
    double fallRate() const;
    void setFallRate(double dBPerSecond);

    void restart(); // main thread

    // Whether the capture unit runs (also while its device is gone and it captures silence).
    bool hasUnit() const { return unit && unit->running(); }
    // Whether the input holds its capture unit and its server is there, readable from
    // any thread (the stream encoder's and the logger's queues ask it). A server that
    // goes away takes it down until the server is back with the unit on its ports.
    bool capturing() const { return holdsUnit.load(std::memory_order_acquire); }
    bool deviceLost() const { return lost.load(std::memory_order_relaxed); }
    double sampleRate() const { return rate.load(std::memory_order_relaxed); } // any thread
    std::optional<uint32_t> deviceID() const { return openedDevice; }
    QStringList unitPortNames() const { return unit ? unit->portNames() : QStringList(); }

    AudioTap& tap() { return streamTap; }
    AudioTap& loggerTap() { return logTap; }
    RealtimeRing& processedRing() { return ring; }

    // Any of the three feeding threads; never waits, never allocates.
    void meterFeed(MeterSource from, const float* left, const float* right, int count) noexcept;

    ProgramMeter& meter() { return programMeter; }
    ProgramDisplay& display() { return programMeter.display(); }
    void resetMeters() { programMeter.resetMeters(); }
    ProgramMeter::Bars bars(double now) { return programMeter.bars(now); }
    std::optional<double> levelNow(double now) const { return programMeter.levelNow(now); }
    double momentaryNow() const { return programMeter.momentaryNow(); }

signals:
    void statusChanged();
    void enabledChanged();
    void deviceUIDChanged();
    void firstChannelChanged();
    void meterSourceChanged();
    void changed(); // the fall rate changed

private:
    static void captured(void* self, const float* left, const float* right, uint32_t frames) noexcept;
    static void rateChanged(void* self, double newRate);
    void startUnit();
    void stopUnit();
    void checkDevice();
    void resumeAfterServer();
    void setStatus(const AudioMessage& message);

    AudioMessage statusText;
    bool isEnabled = false;
    std::optional<QString> chosenUID;
    int channel = 0;
    std::unique_ptr<HardwareInputUnit> unit;
    std::shared_ptr<void> rateNotice; // what the unit's rate-change handler reads; lives as long as the unit
    std::optional<uint32_t> openedDevice;
    QString openedName;
    std::atomic<double> rate{48000};
    std::atomic<bool> holdsUnit{false};
    AudioTap streamTap;
    AudioTap logTap;
    RealtimeRing& ring;
    ProcessedOutput& processed;
    ProgramMeter programMeter;
    MeterSource source = MeterSource::input;
    std::atomic<int> sourceCodeNow{0};
    std::atomic<double> altStamp{0};
    // The device went away under the running unit: the callback hands on silence
    // until the next restart, never what was last in the ports' buffers. After the
    // whole server went, the unit comes back with it and so does the signal.
    std::atomic<bool> lost{false};
    enum class Loss { none, device, server };
    Loss loss = Loss::none;
    AudioMessage runningStatus; // what the status says while the unit captures
    std::unique_ptr<float[]> silence; // maximumFrames zeros
    Hooks hooks;
    bool watchingDevices = false;
    uint64_t unitGeneration = 0; // tells a stale rate notice from a current one
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
