/*
 * Turns raw readings of the process into the figures a performance display shows. The first
 * start() call sets up a repeating timer whose ticks run sample(), which collects peaks and
 * dropouts. On every fourth tick sample() hands over to publish(), which reads processor time and
 * memory, stores the results and signals those that changed. Peaks gathered between two
 * publications live in maxLoads and maxLag and are cleared once published. Overload listeners
 * follow the devices in use and feed the same dropout counter as the buses' own errors.
 */
#include "Audio/Programme/PerfMonitor.h"

#include "Audio/Devices/JackConnection.h"
#include "Audio/Buses/OutputBus.h"
#include "Core/ChangeNotifier.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <set>
#include <unistd.h>

namespace vorn {

namespace {

// In seconds, because Clock::elapsed() is compared with it in sample().
constexpr double interval = PerfMonitor::sampleIntervalMS / 1000.0;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of one thread in seconds: the scheduler's nanosecond count from
// /proc/self/task/<tid>/schedstat where the kernel keeps it, else user plus system
// time in clock ticks from .../stat (10 ms steps).
std::optional<double> threadTime(const QString& tid) {
    const QString folder = QStringLiteral("/proc/self/task/") + tid;
    QFile schedstat(folder + QStringLiteral("/schedstat"));
    if (schedstat.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const double nanoseconds = schedstat.readLine().split(' ').value(0).toDouble(&ok);
        if (ok) return nanoseconds / 1e9;
    }
    QFile file(folder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = file.readAll();
    // The name in parentheses may hold blanks; the fields after it are plain.
    const qsizetype close = line.lastIndexOf(')');
    // Splitting starts two characters past the last parenthesis, so a thread name containing
    // blanks or parentheses cannot shift the fields. User time, field 14 of the line, is then
    // fields[11], and system time, field 15, is fields[12].
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13) return std::nullopt; // fields[0] is field 3 (state)
    bool okU = false, okS = false;
    const double user = fields[11].toDouble(&okU), system = fields[12].toDouble(&okS);
    if (!okU || !okS) return std::nullopt;
    // sysconf answers -1 on failure; the floor of 1 keeps the division valid.
    static const double ticksPerSecond = double(std::max(1L, sysconf(_SC_CLK_TCK)));
    return (user + system) / ticksPerSecond;
}

// The physical memory of the process that is its own (anonymous and shared
// memory pages), in bytes; none when /proc cannot be read.
std::optional<double> footprintBytes() {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    double kB = 0;
    bool found = false, rss = false;
    double rssKB = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Cuts the number out of a line such as "RssAnon:   51200 kB", giving 51200.
        auto value = [&] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble(); };
        if (line.startsWith("RssAnon:") || line.startsWith("RssShmem:")) {
            kB += value();
            found = true;
        } else if (line.startsWith("VmRSS:")) {
            rssKB = value();
            rss = true;
        }
    }
    if (found) return kB * 1024.0;
    // Used only when neither of the finer lines is present; the total resident size also includes
    // file-backed pages, so it reads higher.
    if (rss) return rssKB * 1024.0;
    return std::nullopt;
}

// Hears the overloads the server reports to the program's client, on the main thread.
class JackXrunListener {
public:
    // Asking for the shared client first opens it if needed. The queued connection runs `fired` in
    // the thread that created this object, whichever thread emits the signal.
    explicit JackXrunListener(std::function<void()> fired) : serverAnswered(JackConnection::shared() != nullptr) {
        if (serverAnswered)
            QObject::connect(&JackConnection::overloads(), &ChangeNotifier::changed, &receiver, std::move(fired),
                             Qt::QueuedConnection);
    }
    bool installed() const { return serverAnswered; }

private:
    bool serverAnswered;
    QObject receiver; // dropping the listener disconnects it
};

// Stores before reporting a change, so a slot run by the signal that follows already reads the new
// value.
template <typename T> bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

PerfMonitor& PerfMonitor::shared() {
    static PerfMonitor* monitor = new PerfMonitor; // lives for the whole run
    return *monitor;
}

// At least 1, since the total load is divided by it. Read once, so processors brought online later
// do not alter the scale.
PerfMonitor::PerfMonitor() : coreCount(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))) {
    hooks.installOverloadListener = jackOverloadListener;
}

PerfMonitor::~PerfMonitor() {
    timer.reset();
    overloadListeners.clear();
}

// Replaces the hooks as a whole: an empty timer gets the default back, but an empty
// installOverloadListener stays empty and then no listeners are installed.
void PerfMonitor::setHooks(Hooks newHooks) {
    hooks = std::move(newHooks);
    if (!hooks.timer) hooks.timer = RepeatingTimer::start;
}

PerfMonitor::OverloadListener PerfMonitor::jackOverloadListener(uint32_t, std::function<void()> fired) {
    auto listener = std::make_shared<JackXrunListener>(std::move(fired));
    if (!listener->installed()) return nullptr;
    // The void pointer still destroys the real listener type when the last copy goes, and that
    // disconnects it.
    return listener;
}

std::vector<OutputBus*> PerfMonitor::currentBuses() const {
    std::vector<OutputBus*> buses = hooks.buses ? hooks.buses() : std::vector<OutputBus*>{};
    // Nulls go first because the sort below reads the id of what it compares. A bus missing from
    // allBusIDs() has index -1 and sorts to the front.
    buses.erase(std::remove(buses.begin(), buses.end(), nullptr), buses.end());
    const QList<BusID>& order = allBusIDs();
    std::stable_sort(buses.begin(), buses.end(), [&](OutputBus* a, OutputBus* b) {
        return order.indexOf(a->id()) < order.indexOf(b->id());
    });
    return buses;
}

QList<uint32_t> PerfMonitor::listenedDevices() const {
    QList<uint32_t> devices;
    for (const auto& [device, listener] : overloadListeners) devices.append(device);
    return devices;
}

void PerfMonitor::start() {
    userCount += 1;
    if (timer) return;
    // Set before the first sample() below, which then sees a gap near zero and counts no lag.
    lastTick = Clock::elapsed();
    std::weak_ptr<bool> weak = alive;
    timer = hooks.timer(sampleIntervalMS, [this, weak] {
        if (weak.lock()) sample();
    });
    // The taken figures are discarded: errors and loads from before the display opened must not
    // count.
    for (OutputBus* bus : currentBuses()) bus->takePerformance(); // figures from now on
    // Start the processor reading here, so the first figures cover this second only.
    threadSeconds.clear();
    // Zero marks that no earlier reading exists, so the call below stores a baseline and yields 0
    // percent instead of the threads' lifetime totals.
    threadReadingAt = 0;
    readProcessor();
    sample();
}

void PerfMonitor::stop() {
    // Only the last watcher ends sampling. A surplus stop() leaves the count at 0 rather than
    // below it.
    if (userCount >= 2) {
        userCount -= 1;
        return;
    }
    userCount = 0;
    timer.reset();
    overloadListeners.clear();
}

void PerfMonitor::sample() {
    const double now = Clock::elapsed();
    // Lateness beyond the planned interval, in ms: ticks 0.31 s apart give 60, while an early tick
    // gives 0.
    const double lag = std::max(0.0, (now - lastTick - interval) * 1000.0);
    lastTick = now;
    maxLag = std::max(maxLag, lag);

    const std::vector<OutputBus*> buses = currentBuses();
    int errors = 0;
    for (OutputBus* bus : buses) {
        const auto taken = bus->takePerformance();
        if (!taken) continue;
        double& highest = maxLoads[bus->id()];
        highest = std::max(highest, taken->load);
        errors += taken->errors;
    }
    if (errors > 0) countDropouts(errors);
    updateOverloadListeners(buses);

    // Counting from 0, the calls see 0, 1, 2 and 3, and the fourth publishes. The increment
    // precedes publish() because that sets ticks back to 0.
    const bool due = ticks >= 3;
    ticks += 1;
    if (due) publish();
}

void PerfMonitor::readProcessor() {
    const QStringList tids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const double at = steadySeconds();
    if (tids.isEmpty()) {
        threadSeconds.clear();
        threadReadingAt = 0;
        if (assign(cpuOneCorePercent, 0.0)) emit cpuOneCoreChanged();
        if (assign(cpuPercent, 0.0)) emit cpuChanged();
        return;
    }
    // Per thread, the processor time since the previous reading; a thread that
    // started since then counts with all of its time, one that did nothing adds 0.
    std::map<long, double> seconds;
    double busy = 0;
    for (const QString& tid : tids) {
        const auto time = threadTime(tid);
        if (!time) continue;
        const long id = tid.toLong();
        seconds[id] = *time;
        const auto previous = threadSeconds.find(id);
        // Clamped at 0 in case a thread id was reused by a younger thread with less time on it.
        // Threads that ended since the previous reading no longer appear and add nothing.
        busy += std::max(0.0, *time - (previous != threadSeconds.end() ? previous->second : 0.0));
    }
    const double span = threadReadingAt > 0 ? at - threadReadingAt : 0;
    // Replacing the whole map also forgets ended threads.
    threadSeconds = std::move(seconds);
    threadReadingAt = at;
    const double sum = span > 0 ? busy / span * 100.0 : 0.0;
    if (assign(cpuOneCorePercent, sum)) emit cpuOneCoreChanged();
    // Two threads busy for 0.5 s and 0.25 s in one second make 75 percent of one core, and 18.75
    // percent of four.
    if (assign(cpuPercent, std::min(sum / double(coreCount), 100.0))) emit cpuChanged();
}

void PerfMonitor::publish() {
    ticks = 0;
    readProcessor();
    const auto bytes = footprintBytes();
    if (assign(memory, bytes ? *bytes / 1048576.0 : 0.0)) emit memoryMBChanged();
    if (assign(lagMS, maxLag)) emit uiLagMSChanged();
    maxLag = 0;

    QList<BusLoad> list;
    for (OutputBus* bus : currentBuses()) {
        // A bus without a device is left out of the list, and so out of the overall peak as well.
        if (!bus->activeDeviceID()) continue;
        const auto found = maxLoads.find(bus->id());
        list.append({bus->id(), found != maxLoads.end() ? found->second : 0.0, bus->activeDeviceName()});
    }
    double highest = 0;
    for (const BusLoad& entry : list) highest = std::max(highest, entry.load);
    if (assign(loads, list)) emit busLoadsChanged();
    if (assign(maxAudioLoad, highest)) emit audioLoadChanged();
    // Cleared after use, so a peak counts for one publication only.
    maxLoads.clear();
}

void PerfMonitor::resetDropouts() {
    // Nothing to reset means no signal.
    if (dropoutCount == 0 && !lastDropoutDate) return;
    dropoutCount = 0;
    lastDropoutDate.reset();
    emit dropoutsChanged();
}

void PerfMonitor::countDropouts(int count) {
    dropoutCount += count;
    lastDropoutDate = Clock::now();
    emit dropoutsChanged();
}

void PerfMonitor::updateOverloadListeners(const std::vector<OutputBus*>& buses) {
    std::set<uint32_t> wanted;
    for (OutputBus* bus : buses)
        if (const auto device = bus->activeDeviceID()) wanted.insert(*device);
    // Devices no longer in use go first, before sharing is considered. Entries may hold the same
    // listener, which disconnects only when the last of them is erased.
    for (auto it = overloadListeners.begin(); it != overloadListeners.end();)
        it = wanted.count(it->first) ? std::next(it) : overloadListeners.erase(it);
    for (uint32_t device : wanted) {
        if (overloadListeners.count(device) || !hooks.installOverloadListener) continue;
        // All devices are served by the one JACK server, which reports an xrun once
        // to each client: a listener that is already there hears this device too.
        OverloadListener listener = overloadListeners.empty() ? nullptr : overloadListeners.begin()->second;
        if (!listener) {
            // The weak token turns a notice that arrives after the monitor is gone into a no-op.
            std::weak_ptr<bool> weak = alive;
            listener = hooks.installOverloadListener(device, [this, weak] {
                if (weak.lock()) countDropouts(1);
            });
        }
        // A failed installation is not stored, so the next sample tries that device again.
        if (listener) overloadListeners[device] = std::move(listener);
    }
}

} // namespace vorn
