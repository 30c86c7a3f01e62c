#pragma once

#include "Audio/AudioMessage.h"
#include "Audio/Buses/BusID.h"
#include "Audio/Buses/BusRoute.h"
#include "Audio/Buses/EffectChain.h"
#include "Audio/Engine/AudioEngine.h"
#include "Audio/Engine/EQNode.h"
#include "Audio/Engine/MixerNode.h"
#include "Audio/Buses/HALContext.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Audio/RepeatingTimer.h"

#include <QMetaObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

// One output of the studio: its own engine (decks connect into `mixer`), pulled
// by its own hardware output unit on a chosen device and channel pair, with the
// effect chain plug-in hosting hands it and a peak meter. Main thread only,
// except for what the render path shares through HALContext and the meter state.
class OutputBus {
public:
    struct MeterState {
        double envL = -90; // dBFS
        double envR = -90;
        double stamp = 0; // media time of the last measurement; 0 = never
    };
    struct Levels {
        double left;
        double right;
    };
    struct Performance {
        double load;
        int errors;
    };
    using EffectFailure = std::pair<std::shared_ptr<EffectUnit>, QString>;

    explicit OutputBus(BusID id);
    ~OutputBus();
    OutputBus(const OutputBus&) = delete;
    OutputBus& operator=(const OutputBus&) = delete;

    BusID id() const { return busID; }
    AudioEngine& engine() { return busEngine; }
    const std::shared_ptr<MixerNode>& mixer() const { return mixerNode; }
    const std::shared_ptr<EQNode>& meterNode() const { return meterTap; }

    std::function<void()> onEngineReset; // set by the owner; the bus never calls it

    // The current error or warning as its Dutch source text, and as the interface
    // shows it now (translated when it is asked for, so a language switch re-translates).
    std::optional<QString> lastError() const;
    std::optional<QString> lastErrorShown() const;
    // Shown to the user: " (vervanger)" in the language in force.
    QString activeDeviceName() const;
    std::optional<uint32_t> activeDeviceID() const { return deviceID; }
    bool fellBack() const { return replaced; }
    bool notifyInstalled() const { return notifyIsInstalled; }
    bool meterAfterChain() const { return meterFollowsChain.load(std::memory_order_relaxed); }
    double cachedFall() const { return fall.load(std::memory_order_relaxed); }
    void setCachedFall(double dBPerSecond) { fall.store(dBPerSecond, std::memory_order_relaxed); }
    HardwareOutputUnit* hal() const { return unit.get(); }
    const std::shared_ptr<HALContext>& halContext() const { return context; }
    double renderRate() const { return rate; }
    const std::vector<std::shared_ptr<EffectUnit>>& effects() const { return effectUnits; }
    double pluginLatency() const { return latency; }
    void setPluginLatency(double seconds) { latency = seconds; }
    const std::shared_ptr<EffectChain>& chain() const { return effectChain; }

    void apply(const BusRoute& route);
    // apply() without waiting for the hardware unit: it opens in the background (in
    // the order asked) and onUnitStarted is called once it runs or failed to start;
    // its error is in lastError() from then on. A deck may start meanwhile: it sounds
    // once the unit runs. Applying again, or the bus's end, waits for the opening.
    void applyWithoutWaiting(const BusRoute& route);
    bool unitStarting() const { return unit && unit->starting(); }
    std::function<void()> onUnitStarted; // set by the owner
    // The last apply found no JACK server that answered; applyAgain() repeats it.
    bool waitsForServer() const { return waitingForServer; }
    void applyAgain();
    bool ensureRunning();
    std::vector<EffectFailure> setEffects(std::vector<std::shared_ptr<EffectUnit>> units);
    static void allowLargeBuffers(const std::vector<AudioNode*>& nodes);
    static void allowLargeBuffers(const std::vector<EffectUnit*>& units);

    // Looks whether a source of the bus failed to render since the last look
    // (it was silent then), and logs the first look of each such episode. The bus
    // looks every second while its unit runs.
    void reportInputFailures();

    Levels meterLevels(double now) const; // `now` in media time (HostClock::mediaTime)
    MeterState meterState() const;        // a consistent reading of the envelopes
    std::optional<Performance> takePerformance();

private:
    friend int32_t busMeterNotify(void*, uint32_t, const AudioTimeStamp&, uint32_t,
                                  AudioBufferList*) noexcept;
    void measure(const AudioBufferList& list, uint32_t frames) noexcept;
    static void measureBus(void* bus, const AudioBufferList& list, uint32_t frames) noexcept;
    enum class UnitStart { waited, inBackground };
    void applyRoute(const BusRoute& route, UnitStart how);
    std::optional<AudioMessage> startHardwareUnit(uint32_t device, int channels, int firstChannel,
                                                  const AudioFormat& format, UnitStart how);
    void unitRuns();
    void unitStarted(std::optional<AudioMessage> failure);
    void logUnitFailure(const AudioMessage& message);
    void reapplyAfterRateChange(uint64_t generation, double newRate);
    void tearDownHardwareUnit();
    void installChain(std::shared_ptr<EffectChain> newChain);

    BusID busID;
    AudioEngine busEngine;
    std::shared_ptr<MixerNode> mixerNode;
    std::shared_ptr<EQNode> meterTap;
    std::optional<AudioMessage> error;
    QString deviceName = QStringLiteral("-");
    std::optional<uint32_t> deviceID;
    bool replaced = false;
    bool waitingForServer = false;
    // The meter state under a sequence lock: the render thread (its only writer)
    // never waits; a reader that met a write in progress reads again. The flag
    // keeps a second writer out (an old unit's callback overlapping a new one):
    // that block is simply not metered.
    std::atomic<uint64_t> meterSequence{0};
    std::atomic<double> meterEnvL{-90}, meterEnvR{-90}, meterStamp{0};
    std::atomic_flag meterWriting = ATOMIC_FLAG_INIT;
    bool notifyIsInstalled = false;
    std::atomic<bool> meterFollowsChain{false};
    std::atomic<double> fall{20};
    QMetaObject::Connection fallFollower; // keeps `fall` as stored: the meter path never reads the file
    std::unique_ptr<HardwareOutputUnit> unit;
    std::shared_ptr<HALContext> context;
    // The unit the next start uses: it holds the ports of the unit torn down last.
    std::unique_ptr<HardwareOutputUnit> nextUnit;
    double rate = 0;
    std::vector<std::shared_ptr<EffectUnit>> effectUnits;
    double latency = 0;
    std::shared_ptr<EffectChain> effectChain;
    // The last route applied, applied again when the server's rate changes under
    // the unit; the unit generation tells a stale notice from a current one.
    std::optional<BusRoute> appliedRoute;
    uint64_t unitGeneration = 0;
    RepeatingTimer::Handle failureWatch;
    uint64_t failuresSeen = 0;
    bool failing = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // main thread: whether a queued task may run
};

// The render notify on a bus's meter node; `bus` is the OutputBus. Real-time.
int32_t busMeterNotify(void* bus, uint32_t actionFlags, const AudioTimeStamp& time, uint32_t frames,
                       AudioBufferList* list) noexcept;

} // namespace vorn
