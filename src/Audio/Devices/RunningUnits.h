#pragma once

#include "Audio/Devices/HardwareUnit.h"
#include "Audio/Devices/JackConnection.h"

#include <jack/jack.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

// One hardware unit as the program's JACK client carries it: a pair of ports, the
// device ports they are connected to, and the function the process callback calls.
struct RunningUnit {
    HardwareUnit::Direction direction = HardwareUnit::Direction::output;
    HardwareUnit::ProcessFunction process = nullptr;
    void* context = nullptr;
    HardwareUnit::RateChangeFunction rateHandler = nullptr;
    void* rateContext = nullptr;
    QString name;         // what the ports are called after ("A" gives "A out_left")
    QString portNames[2]; // "out_left"/"out_right", "in_left"/"in_right"
    // Our port (0 left, 1 right) and the device port it is connected to, as made at
    // start: made again when the server comes back.
    std::vector<std::pair<int, QString>> links;

    // Written on the server-call thread while the process callback cannot see the unit.
    jack_port_t* ports[2] = {nullptr, nullptr};
    std::weak_ptr<JackConnection::Client> portsOn;
    QString registeredName; // the name its ports got, asked for again on the next client
    jack_nframes_t startRate = 0;

    std::atomic<bool> rendering{false}; // false: an output unit writes silence, an input unit nothing
    std::atomic<bool> onServer{false};  // its ports are on the client, which the process callback walks
    std::atomic<uint64_t> serverEpoch{0};
    std::atomic<bool> rateChanged{false};
    std::atomic<uint64_t> xruns{0};

    // The ports' full names ("Vorn Playout:A out_left", …) while it is on a client;
    // any thread.
    QStringList fullPortNames() const;
    void setFullPortNames(QStringList names);

private:
    mutable std::mutex namesLock;
    QStringList fullNames;
};

// The units whose ports are on the program's one JACK client, and that client's
// process callback: it walks the listed units, capture units first (so the programme
// input reaches the processed output in the same period), from a list published by
// pointer swap: no lock, no allocation and nothing freed on the real-time thread.
// The client carries them all; when its server goes, the units are taken off it and
// put on the next client again, ports and connections as they were.
namespace RunningUnits {

// Server-call thread. The unit's ports on `client`, named after the unit (a name in
// use gets "-2", "-3" …), its links made and the unit listed, still silent. Answers
// false when the server refused a port; `failedLink` gets the code of the first
// refused connection (ENODEV for a device port that was not there), 0 when none was.
// With `previous` (muted, of the same name and direction, its ports on `client`) the
// unit takes over its ports instead: listed in its place in one step, with the links
// of `previous` that the unit does not make undone, and every other connection of the
// ports kept. `previous` is left without ports; it is taken all the same.
bool put(const std::shared_ptr<RunningUnit>& unit, const std::shared_ptr<JackConnection::Client>& client,
         int& failedLink, const std::shared_ptr<RunningUnit>& previous = nullptr);
// Any thread but the real-time one: the unit's process and rate functions are never
// called once this returns; it stays listed, an output writing silence.
void mute(RunningUnit& unit);
// Any thread but the real-time one: unlisted, so its function is never called once
// this returns (an output unit first gets one period of silence out). On the
// server-call thread its ports are disconnected and kept as spares for the next unit
// (their names free again): a client's ports are never unregistered while it is open.
void take(const std::shared_ptr<RunningUnit>& unit);

// The server-call thread, while opening the program's client: before activation the
// callbacks (and nothing listed from an earlier client), after it every unit back.
void serve(JackConnection::Client& client);
void restore(const std::shared_ptr<JackConnection::Client>& client);
// The client's server went away: no unit runs until restore().
void serverLost();
void unlistAll();
bool running(const RunningUnit& unit);

// The server's rate and period as the client last heard them; 0 before.
jack_nframes_t serverRate();
jack_nframes_t serverPeriod();
// Rises once per process cycle: a server that stopped answering stops it.
uint64_t cycles();

} // namespace RunningUnits

} // namespace vorn
