#pragma once

#include "Audio/Buses/BusID.h"
#include "Audio/RepeatingTimer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class OutputBus;

// How hard the application works and whether audio drops out, for the
// performance display: processor load of the process, memory, lateness of the
// main thread, the render load of every output bus and a running count of
// dropouts. Samples every 0.25 s while at least one display watches; publishes
// once a second. Main thread only.
class PerfMonitor : public QObject {
    Q_OBJECT
public:
    struct BusLoad {
        BusID id;
        double load;    // largest render time ÷ buffer time over the last second
        QString device; // the bus's activeDeviceName
        bool operator==(const BusLoad&) const = default;
    };

    // A processor-overload listener on a device: dropping it removes it.
    using OverloadListener = std::shared_ptr<void>;

    // What the monitor reads of the layers above, filled in at start-up.
    struct Hooks {
        std::function<std::vector<OutputBus*>()> buses; // the station's buses
        // Installs a listener that calls `fired` on the main thread for every overload;
        // null when it could not be installed. The default listens to JACK's xruns.
        std::function<OverloadListener(uint32_t deviceID, std::function<void()> fired)>
            installOverloadListener;
        RepeatingTimer::Factory timer = RepeatingTimer::start;
    };

    static constexpr int sampleIntervalMS = 250;

    static PerfMonitor& shared();
    PerfMonitor();
    ~PerfMonitor() override;

    void setHooks(Hooks hooks);

    void start(); // a display starts watching
    void stop();  // a display stops watching

    double cpu() const { return cpuPercent; }
    double cpuOneCore() const { return cpuOneCorePercent; }
    double memoryMB() const { return memory; }
    double audioLoad() const { return maxAudioLoad; }
    const QList<BusLoad>& busLoads() const { return loads; }
    int dropouts() const { return dropoutCount; }
    const std::optional<QDateTime>& lastDropout() const { return lastDropoutDate; }
    double uiLagMS() const { return lagMS; }
    int cores() const { return coreCount; }
    // A user's reset of the dropout counter: 0 dropouts and no last one.
    void resetDropouts();

    int users() const { return userCount; }
    bool sampling() const { return timer != nullptr; }
    QList<uint32_t> listenedDevices() const; // devices with an overload listener

    // The default overload listener: the program's JACK client's xruns, posted as
    // `fired` to the main thread. One JACK server serves every device and reports
    // each xrun once to the client, so the monitor shares one listener among all
    // devices of the server.
    static OverloadListener jackOverloadListener(uint32_t deviceID, std::function<void()> fired);

signals:
    void cpuChanged();
    void cpuOneCoreChanged();
    void memoryMBChanged();
    void audioLoadChanged();
    void busLoadsChanged();
    void dropoutsChanged(); // also for lastDropout
    void uiLagMSChanged();

private:
    void sample();
    void publish();
    void countDropouts(int count);
    void updateOverloadListeners(const std::vector<OutputBus*>& buses);
    std::vector<OutputBus*> currentBuses() const;
    void readProcessor();

    double cpuPercent = 0;
    double cpuOneCorePercent = 0;
    double memory = 0;
    double maxAudioLoad = 0;
    QList<BusLoad> loads;
    int dropoutCount = 0;
    std::optional<QDateTime> lastDropoutDate;
    double lagMS = 0;

    int coreCount;
    int userCount = 0;
    RepeatingTimer::Handle timer;
    double lastTick = 0; // Clock::elapsed()
    int ticks = 0;
    double maxLag = 0;
    std::map<BusID, double> maxLoads;
    std::map<uint32_t, OverloadListener> overloadListeners;

    // Thread times at the previous processor reading, by thread id.
    std::map<long, double> threadSeconds;
    double threadReadingAt = 0;

    Hooks hooks;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // held weakly by listeners
};

} // namespace vorn
