#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vorn {

class ChangeNotifier;

// A JACK client that owns physical playback ports. Its id is valid for this run
// only; its uid (the client name) is stable and is what routes store.
struct AudioOutputDevice {
    uint32_t id = 0;
    QString uid;
    QString name;
    int outputChannels = 0;
    bool operator==(const AudioOutputDevice&) const = default;
};

struct AudioInputDevice {
    uint32_t id = 0;
    QString uid;
    QString name;
    int inputChannels = 0;
    bool operator==(const AudioInputDevice&) const = default;
};

// Device lists and properties, read from the JACK server through a client of our
// own. Callable from any thread. What JACK has no word for: a device is never
// hidden; it is alive while it owns physical ports; its jack (plug) state is never
// known; its name is its client name; its rate is the server's. The system default
// output is the owner of the server's first physical playback port.
namespace AudioDeviceManager {

// Whether a JACK server takes our calls now (one that does not answer in time
// counts as none); every list below is empty when it does not.
bool serverAvailable();
// The rate every device runs at: the server's; none without a server that answers.
std::optional<double> serverSampleRate();

QList<AudioOutputDevice> outputDevices();
QList<AudioInputDevice> inputDevices();
std::optional<uint32_t> defaultOutputDeviceID();
std::optional<QString> deviceName(uint32_t id);
std::optional<QString> deviceUID(uint32_t id);
bool isAlive(uint32_t id);
std::optional<bool> jackConnected(uint32_t id);
bool isUsable(uint32_t id);
std::optional<double> nominalSampleRate(uint32_t id);
void ensureUsableDefaultOutput();

// The JACK port names of a device's playback or capture channels, in channel order.
QStringList playbackPorts(uint32_t id);
QStringList capturePorts(uint32_t id);

// Devices coming and going. Every list above reads the server afresh; these tell
// a watcher when to read again. The count rises with every port or client change
// on the server (also our own units' ports), and once a lost server is back with
// the units running on it again, once any device query has been made; the notifier
// signals the same moments from JACK's thread (queued to receivers on the main
// thread).
uint64_t changeCount();
ChangeNotifier& changes();

} // namespace AudioDeviceManager

} // namespace vorn
