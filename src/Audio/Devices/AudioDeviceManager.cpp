#include "Audio/Devices/AudioDeviceManager.h"

#include "Audio/Devices/DeviceProbe.h"
#include "Audio/Devices/JackConnection.h"
#include "Core/AppLog.h"

#include <QHash>
#include <algorithm>
#include <mutex>

namespace vorn::AudioDeviceManager {

namespace {

// One device as the server shows it now: the client that owns physical audio
// ports, with its ports in the order the server lists them (the channel order).
struct Device {
    uint32_t id = 0;
    QString uid;
    QStringList playback; // ports we write into: the device's outputs
    QStringList capture;  // ports we read from: the device's inputs
};

// Ids are handed out on first sight and kept for the whole run, so a device
// that goes away and comes back under the same client name has the same id.
class IdTable {
public:
    uint32_t idFor(const QString& uid) {
        std::lock_guard lock(mutex);
        auto found = ids.constFind(uid);
        if (found != ids.constEnd()) return *found;
        const uint32_t id = uint32_t(ids.size()) + 1; // 0 never names a device
        ids.insert(uid, id);
        return id;
    }

private:
    std::mutex mutex;
    QHash<QString, uint32_t> ids;
};

IdTable& idTable() {
    static IdTable* table = new IdTable; // probe threads may read it while the process ends
    return *table;
}

// A port name is "client:port"; the client is everything before the first colon.
QString owningClient(const char* portName) {
    const QString name = QString::fromUtf8(portName);
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.left(colon);
}

// The server lists ports in registration order, which changes once ports were freed
// and registered again; the number at the end of a port name is its channel.
bool inChannelOrder(const QString& a, const QString& b) {
    auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit()) --digits;
        return std::pair{name.left(digits), name.mid(digits).toLongLong()};
    };
    return split(a) < split(b);
}

// Names without a channel number (PipeWire's "playback_FL", "playback_FR",
// "playback_FC", …) are registered in the card's channel order: they keep it.
void putInChannelOrder(QStringList& ports) {
    const bool numbered = std::all_of(ports.begin(), ports.end(), [](const QString& name) {
        return !name.isEmpty() && name.back().isDigit();
    });
    if (numbered) std::sort(ports.begin(), ports.end(), inChannelOrder);
}

QList<Device> readDevices() {
    const auto client = JackConnection::shared();
    if (!client) return {};
    const char** ports = jack_get_ports(client->jack, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical);
    if (!ports) return {};
    QList<Device> devices;
    for (const char** port = ports; *port; ++port) {
        jack_port_t* handle = jack_port_by_name(client->jack, *port);
        if (!handle) continue; // went away while we were reading
        const QString uid = owningClient(*port);
        auto device =
            std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.uid == uid; });
        if (device == devices.end()) {
            devices.append(Device{idTable().idFor(uid), uid, {}, {}});
            device = devices.end() - 1;
        }
        const int flags = jack_port_flags(handle);
        if (flags & JackPortIsInput) device->playback.append(QString::fromUtf8(*port));
        if (flags & JackPortIsOutput) device->capture.append(QString::fromUtf8(*port));
    }
    jack_free(ports);
    for (Device& device : devices) {
        putInChannelOrder(device.playback);
        putInChannelOrder(device.capture);
    }
    return devices;
}

std::optional<Device> readDevice(uint32_t id) {
    for (const Device& device : readDevices())
        if (device.id == id) return device;
    return std::nullopt;
}

} // namespace

bool serverAvailable() { return JackConnection::shared() != nullptr; }

QList<AudioOutputDevice> outputDevices() {
    // JACK has no hidden devices: every client with physical playback ports is listed.
    QList<AudioOutputDevice> list;
    for (const Device& device : readDevices())
        if (!device.playback.isEmpty())
            list.append({device.id, device.uid, device.uid, int(device.playback.size())});
    return list;
}

QList<AudioInputDevice> inputDevices() {
    QList<AudioInputDevice> list;
    for (const Device& device : readDevices())
        if (!device.capture.isEmpty())
            list.append({device.id, device.uid, device.uid, int(device.capture.size())});
    return list;
}

std::optional<uint32_t> defaultOutputDeviceID() {
    // The server's first physical playback port is where an unrouted client would
    // be connected by convention ("system:playback_1" with jackd). Its owner need
    // not be the first card listed: that one may have shown a capture port first.
    const auto client = JackConnection::shared();
    if (!client) return std::nullopt;
    const char** ports =
        jack_get_ports(client->jack, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (!ports) return std::nullopt;
    std::optional<QString> owner;
    for (const char** port = ports; *port && !owner; ++port)
        if (jack_port_by_name(client->jack, *port)) owner = owningClient(*port); // skip one that just went
    jack_free(ports);
    if (!owner) return std::nullopt;
    for (const Device& device : readDevices())
        if (device.uid == *owner && !device.playback.isEmpty()) return device.id;
    return std::nullopt;
}

// The client name is the only name JACK offers for a device without its metadata
// store; PipeWire already names its clients after the card.
std::optional<QString> deviceName(uint32_t id) { return deviceUID(id); }

std::optional<QString> deviceUID(uint32_t id) {
    const auto device = readDevice(id);
    if (!device) return std::nullopt;
    return device->uid;
}

bool isAlive(uint32_t id) { return readDevice(id).has_value(); }

// JACK reports nothing about plugs or headphone jacks.
std::optional<bool> jackConnected(uint32_t) { return std::nullopt; }

bool isUsable(uint32_t id) {
    return isAlive(id) && jackConnected(id) != std::optional<bool>(false) && DeviceProbe::responds(id);
}

std::optional<double> serverSampleRate() {
    const auto client = JackConnection::shared();
    if (!client) return std::nullopt;
    const jack_nframes_t rate = jack_get_sample_rate(client->jack);
    if (rate == 0) return std::nullopt;
    return double(rate);
}

std::optional<double> nominalSampleRate(uint32_t id) {
    if (!isAlive(id)) return std::nullopt;
    return serverSampleRate();
}

void ensureUsableDefaultOutput() {
    const auto id = defaultOutputDeviceID();
    if (!id) {
        AppLog::shared().log(AppLog::Kind::warning, QStringLiteral("Systeem heeft geen standaarduitgang"));
        return;
    }
    const QString name = deviceName(*id).value_or(QStringLiteral("standaarduitgang"));
    const bool alive = isAlive(*id);
    const std::optional<bool> jack = jackConnected(*id);
    const QString plugged = !jack   ? QStringLiteral("geen detectie")
                            : *jack ? QStringLiteral("ja")
                                    : QStringLiteral("nee");
    const bool fine = alive && jack != std::optional<bool>(false);
    AppLog::shared().log(fine ? AppLog::Kind::info : AppLog::Kind::warning,
                         QStringLiteral("Standaarduitgang systeem: ") + name + QStringLiteral(" · actief ") +
                             (alive ? QStringLiteral("ja") : QStringLiteral("nee")) +
                             QStringLiteral(" · aansluiting ") + plugged +
                             QStringLiteral(" (Vorn gebruikt hem niet zelf)"));
}

QStringList playbackPorts(uint32_t id) {
    const auto device = readDevice(id);
    return device ? device->playback : QStringList();
}

QStringList capturePorts(uint32_t id) {
    const auto device = readDevice(id);
    return device ? device->capture : QStringList();
}

uint64_t changeCount() {
    JackConnection::shared(); // the count only runs while our client is open
    return JackConnection::changeCount();
}

ChangeNotifier& changes() {
    JackConnection::shared();
    return JackConnection::changes();
}

} // namespace vorn::AudioDeviceManager
