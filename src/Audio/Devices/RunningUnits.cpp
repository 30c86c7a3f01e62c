#include "Audio/Devices/RunningUnits.h"

#include "Core/ChangeNotifier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vorn {

QStringList RunningUnit::fullPortNames() const {
    std::lock_guard lock(namesLock);
    return fullNames;
}

void RunningUnit::setFullPortNames(QStringList names) {
    std::lock_guard lock(namesLock);
    fullNames = std::move(names);
}

namespace RunningUnits {

namespace {

// What the process callback walks: built and freed off the real-time thread.
struct List {
    std::vector<RunningUnit*> units;
};

// A port of ours that no unit uses. libjack walks a client's port list on its
// notification thread, without a lock, whenever the server recomputes latencies (after
// any connection on it changes): a port unregistered from another thread can free the
// node under that walk. So a port, once registered, stays as long as its client: a unit
// that goes leaves its ports disconnected under spare names, and the next unit of that
// direction takes them under its own.
struct SparePort {
    HardwareUnit::Direction direction;
    jack_port_t* port;
    std::weak_ptr<JackConnection::Client> on;
};

// Never destroyed: the process callback may still run while the process ends.
struct State {
    std::mutex lock; // `units` and publishing; never taken by the process callback
    std::vector<std::shared_ptr<RunningUnit>> units; // put and not yet taken
    std::atomic<List*> listed{nullptr};
    // A callback counts itself in before it reads `listed` and out once it is done
    // with it: a list swapped out is no longer seen once `left` has reached what
    // `entered` was after the swap.
    std::atomic<uint64_t> entered{0};
    std::atomic<uint64_t> left{0};
    std::atomic<uint64_t> cycles{0};
    std::atomic<uint64_t> epoch{1}; // rises with every loss of the server
    std::atomic<jack_nframes_t> rate{0};
    std::atomic<jack_nframes_t> period{0};
    std::vector<SparePort> spares; // server-call thread only
    uint64_t sparesNamed = 0;
};

State& state() {
    static State* instance = new State;
    return *instance;
}

// A few periods of the server, however small its period: long enough for a callback
// under way to end, short enough for a server that no longer runs them.
std::chrono::milliseconds fewPeriods() {
    const State& s = state();
    const jack_nframes_t rate = std::max<jack_nframes_t>(s.rate.load(), 8000);
    return std::chrono::milliseconds(1000 * std::max<jack_nframes_t>(s.period.load(), 64) / rate) * 2 +
           std::chrono::milliseconds(20);
}

// Waits until no process callback can still be inside what it read before `target`.
// The bound only matters when libjack ended the process thread in the middle of a
// callback after a server loss.
void waitUntilLeft(uint64_t target, std::chrono::milliseconds bound) {
    State& s = state();
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (s.left.load() < target && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Under the lock: the listed units of `units`, capture first, swapped in.
void publish(State& s) {
    auto* list = new List;
    for (const auto direction : {HardwareUnit::Direction::input, HardwareUnit::Direction::output})
        for (const auto& unit : s.units)
            if (unit->direction == direction && unit->onServer.load()) list->units.push_back(unit.get());
    List* old = s.listed.exchange(list);
    waitUntilLeft(s.entered.load(), std::chrono::seconds(1));
    delete old;
}

// The process thread. Real-time: no allocation, no lock, no Qt.
void runUnit(RunningUnit& unit, jack_nframes_t frames) noexcept {
    auto* left = static_cast<float*>(jack_port_get_buffer(unit.ports[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(unit.ports[1], frames));
    if (unit.rendering.load()) {
        // The owner never sees more than maximumFrames at a time.
        for (jack_nframes_t done = 0; done < frames;) {
            const uint32_t slice = std::min<uint32_t>(frames - done, HardwareUnit::maximumFrames);
            unit.process(unit.context, left + done, right + done, slice);
            done += slice;
        }
    } else if (unit.direction == HardwareUnit::Direction::output) {
        // An output port keeps what was last written into it.
        std::memset(left, 0, frames * sizeof(float));
        std::memset(right, 0, frames * sizeof(float));
    }
}

int process(jack_nframes_t frames, void*) noexcept {
    State& s = state();
    s.cycles.fetch_add(1, std::memory_order_relaxed);
    s.entered.fetch_add(1);
    if (const List* list = s.listed.load())
        for (RunningUnit* unit : list->units) runUnit(*unit, frames);
    s.left.fetch_add(1);
    return 0;
}

// JACK's notification thread from here on (not real-time).
int xrun(void*) {
    State& s = state();
    {
        std::lock_guard lock(s.lock);
        for (const auto& unit : s.units)
            if (unit->onServer.load()) unit->xruns.fetch_add(1);
    }
    JackConnection::overloads().notify();
    return 0;
}

// Whatever a unit's owner rendered or expects at its start rate is wrong at another:
// the unit goes silent before the owner hears of it, once.
void noteRate(RunningUnit& unit, jack_nframes_t rate) {
    if (rate == unit.startRate || unit.rateChanged.exchange(true)) return;
    unit.rendering.store(false);
    if (unit.rateHandler) unit.rateHandler(unit.rateContext, double(rate));
}

// Called once when it is set (with the rate in force) and again whenever the
// server's rate changes.
int rateChanged(jack_nframes_t rate, void*) {
    State& s = state();
    s.rate.store(rate);
    std::lock_guard lock(s.lock);
    for (const auto& unit : s.units)
        if (unit->onServer.load()) noteRate(*unit, rate);
    return 0;
}

int periodChanged(jack_nframes_t frames, void*) {
    state().period.store(frames);
    return 0;
}

QString fullName(jack_client_t* jack, const QString& port) {
    return QString::fromUtf8(jack_get_client_name(jack)) + QLatin1Char(':') + port;
}

// Server-call thread: a spare port of `direction` on `client`, renamed to `name`; null
// when there is none. Spares of an earlier client went with it.
jack_port_t* takeSpare(HardwareUnit::Direction direction, JackConnection::Client& client, const QString& name) {
    auto& spares = state().spares;
    spares.erase(std::remove_if(spares.begin(), spares.end(),
                                [&](const SparePort& spare) { return spare.on.lock().get() != &client; }),
                 spares.end());
    const auto found = std::find_if(spares.begin(), spares.end(),
                                    [&](const SparePort& spare) { return spare.direction == direction; });
    if (found == spares.end()) return nullptr;
    jack_port_t* port = found->port;
    if (jack_port_rename(client.jack, port, name.toUtf8().constData()) != 0) return nullptr;
    spares.erase(found);
    return port;
}

// Server-call thread: `port` disconnected and kept as a spare, unless its client is
// closed or its server gone (libjack may have freed it then).
void giveBack(HardwareUnit::Direction direction, const std::shared_ptr<JackConnection::Client>& client,
              jack_port_t* port) {
    if (!port || !client || client->serverGone.load() || !JackConnection::usable(client->opened)) return;
    State& s = state();
    jack_port_disconnect(client->jack, port);
    const QString name = QStringLiteral("vrij-") + QString::number(++s.sparesNamed);
    jack_port_rename(client->jack, port, name.toUtf8().constData());
    s.spares.push_back({direction, port, client});
}

// The unit's two ports on `client`, under its name or, when a port of that name is
// there already, the first free "<name>-N".
bool registerPorts(RunningUnit& unit, const std::shared_ptr<JackConnection::Client>& client) {
    jack_client_t* jack = client->jack;
    const unsigned long flags =
        unit.direction == HardwareUnit::Direction::output ? JackPortIsOutput : JackPortIsInput;
    const QString wanted = unit.registeredName.isEmpty() ? unit.name : unit.registeredName;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString name = attempt == 1 ? wanted : unit.name + QLatin1Char('-') + QString::number(attempt);
        const QString shortNames[2] = {name + QLatin1Char(' ') + unit.portNames[0],
                                       name + QLatin1Char(' ') + unit.portNames[1]};
        if (jack_port_by_name(jack, fullName(jack, shortNames[0]).toUtf8().constData()) ||
            jack_port_by_name(jack, fullName(jack, shortNames[1]).toUtf8().constData()))
            continue;
        for (int p = 0; p < 2; ++p) {
            unit.ports[p] = takeSpare(unit.direction, *client, shortNames[p]);
            if (!unit.ports[p])
                unit.ports[p] =
                    jack_port_register(jack, shortNames[p].toUtf8().constData(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        }
        if (!unit.ports[0] || !unit.ports[1]) {
            for (jack_port_t*& port : unit.ports) giveBack(unit.direction, client, std::exchange(port, nullptr));
            return false;
        }
        unit.portsOn = client;
        unit.registeredName = name;
        unit.setFullPortNames(
            {QString::fromUtf8(jack_port_name(unit.ports[0])), QString::fromUtf8(jack_port_name(unit.ports[1]))});
        return true;
    }
    return false;
}

// Server-call thread: the unit's ports off it, kept as spares on their client.
void releasePorts(RunningUnit& unit) {
    const auto client = unit.portsOn.lock();
    for (jack_port_t*& port : unit.ports) giveBack(unit.direction, client, std::exchange(port, nullptr));
    unit.portsOn.reset();
    unit.setFullPortNames({});
}

// A link of the unit made (connect) or undone; answers JACK's code. A device port that
// is not there answers ENODEV.
int setLink(const RunningUnit& unit, const std::pair<int, QString>& link, jack_client_t* jack, bool connect) {
    const auto& [ours, theirs] = link;
    if (theirs.isEmpty()) return ENODEV; // the device has fewer ports than it was said to have
    const QByteArray port = jack_port_name(unit.ports[ours]);
    const QByteArray device = theirs.toUtf8();
    const bool output = unit.direction == HardwareUnit::Direction::output;
    const char* source = output ? port.constData() : device.constData();
    const char* destination = output ? device.constData() : port.constData();
    return connect ? jack_connect(jack, source, destination) : jack_disconnect(jack, source, destination);
}

// Answers the code of the first refused connection, 0 when all were made.
int connectLinks(const RunningUnit& unit, jack_client_t* jack) {
    int failed = 0;
    for (const auto& link : unit.links) {
        const int code = setLink(unit, link, jack, true);
        if (code != 0 && code != EEXIST && failed == 0) failed = code;
    }
    return failed;
}

// Server-call thread: the ports of `previous`, muted, of the unit's name and direction
// and on `client`, become the unit's too (until put() lists the unit in its place).
bool takeOverPorts(RunningUnit& unit, const RunningUnit& previous,
                   const std::shared_ptr<JackConnection::Client>& client) {
    if (previous.direction != unit.direction || previous.name != unit.name) return false;
    if (previous.portsOn.lock() != client || !previous.ports[0] || !previous.ports[1]) return false;
    unit.ports[0] = previous.ports[0];
    unit.ports[1] = previous.ports[1];
    unit.portsOn = client;
    unit.registeredName = previous.registeredName;
    unit.setFullPortNames(previous.fullPortNames());
    return true;
}

// Server-call thread, once no callback sees `previous` any more: its links that the
// unit does not have are undone, and the ports are the unit's alone.
void leavePorts(RunningUnit& previous, const RunningUnit& unit, jack_client_t* jack) {
    for (const auto& link : previous.links)
        if (std::find(unit.links.begin(), unit.links.end(), link) == unit.links.end())
            setLink(previous, link, jack, false); // a device that went took its connections along
    previous.ports[0] = previous.ports[1] = nullptr;
    previous.portsOn.reset();
    previous.setFullPortNames({});
}

// Under the lock.
bool isPut(const State& s, const RunningUnit& unit) {
    return std::any_of(s.units.begin(), s.units.end(), [&](const auto& u) { return u.get() == &unit; });
}

} // namespace

bool put(const std::shared_ptr<RunningUnit>& unit, const std::shared_ptr<JackConnection::Client>& client,
         int& failedLink, const std::shared_ptr<RunningUnit>& previous) {
    failedLink = 0;
    const bool takesOver = previous && takeOverPorts(*unit, *previous, client);
    if (!takesOver && !registerPorts(*unit, client)) return false;
    unit->startRate = jack_get_sample_rate(client->jack);
    failedLink = connectLinks(*unit, client->jack);
    State& s = state();
    {
        std::lock_guard lock(s.lock);
        if (takesOver) {
            // In one swap, so that the ports are never left unwritten for a period.
            const auto found = std::find(s.units.begin(), s.units.end(), previous);
            if (found != s.units.end()) s.units.erase(found);
            previous->onServer.store(false);
        }
        s.units.push_back(unit);
        unit->serverEpoch.store(s.epoch.load());
        unit->onServer.store(!client->serverGone.load());
        publish(s);
    }
    if (takesOver) leavePorts(*previous, *unit, client->jack);
    return true;
}

void mute(RunningUnit& unit) {
    State& s = state();
    {
        std::lock_guard lock(s.lock); // the rate callback reads the handler under it
        unit.rateHandler = nullptr;
    }
    unit.rendering.store(false);
    waitUntilLeft(s.entered.load(), fewPeriods());
}

void take(const std::shared_ptr<RunningUnit>& unit) {
    State& s = state();
    if (unit->direction == HardwareUnit::Direction::output && running(*unit) && unit->rendering.exchange(false)) {
        // One whole period of silence goes out before the ports do; a server that does
        // not run its periods any more is not waited for longer than a few of them.
        waitUntilLeft(s.entered.load() + 1, fewPeriods());
    }
    {
        std::lock_guard lock(s.lock);
        const auto found = std::find(s.units.begin(), s.units.end(), unit);
        if (found != s.units.end()) s.units.erase(found);
        unit->onServer.store(false);
        publish(s);
    }
    unit->rendering.store(false);
    JackConnection::queue([unit] { releasePorts(*unit); });
}

void serve(JackConnection::Client& client) {
    unlistAll(); // what is listed has its ports on an earlier client
    State& s = state();
    s.period.store(jack_get_buffer_size(client.jack));
    jack_set_process_callback(client.jack, process, nullptr);
    jack_set_xrun_callback(client.jack, xrun, nullptr);
    jack_set_buffer_size_callback(client.jack, periodChanged, nullptr);
    jack_set_sample_rate_callback(client.jack, rateChanged, nullptr);
    s.rate.store(jack_get_sample_rate(client.jack));
}

void restore(const std::shared_ptr<JackConnection::Client>& client) {
    State& s = state();
    std::vector<std::shared_ptr<RunningUnit>> units;
    {
        std::lock_guard lock(s.lock);
        units = s.units;
    }
    const jack_nframes_t rate = jack_get_sample_rate(client->jack);
    for (const auto& unit : units) {
        releasePorts(*unit); // what the lost server had is gone with it
        if (!registerPorts(*unit, client)) continue;
        connectLinks(*unit, client->jack);
        bool stillPut = false;
        {
            std::lock_guard lock(s.lock);
            stillPut = isPut(s, *unit);
            if (stillPut) {
                unit->serverEpoch.store(s.epoch.load());
                unit->onServer.store(true);
                noteRate(*unit, rate); // a server back at another rate
            }
        }
        // Taken meanwhile: its own release may have run before these ports came.
        if (!stillPut) releasePorts(*unit);
    }
    std::lock_guard lock(s.lock);
    publish(s);
}

void serverLost() { state().epoch.fetch_add(1); }

void unlistAll() {
    State& s = state();
    std::lock_guard lock(s.lock);
    for (const auto& unit : s.units) unit->onServer.store(false);
    publish(s);
}

bool running(const RunningUnit& unit) {
    return unit.onServer.load() && unit.serverEpoch.load() == state().epoch.load();
}

jack_nframes_t serverRate() { return state().rate.load(); }

jack_nframes_t serverPeriod() { return state().period.load(); }

uint64_t cycles() { return state().cycles.load(std::memory_order_relaxed); }

} // namespace RunningUnits

} // namespace vorn
