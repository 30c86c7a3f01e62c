#include "Audio/HardwareOutputUnit.h"

#include "Audio/AudioDeviceManager.h"
#include "Audio/JackConnection.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace vorn {

namespace {

struct UnitState {
    HardwareOutputUnit::RenderFunction render = nullptr;
    JackConnection::Opened opened;
    jack_client_t* jack = nullptr;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;
    void* context = nullptr;
    // stop() clears `rendering` and then waits until no callback is inside, so
    // the render function is never entered after stop() returned, whatever the
    // server does with the thread while it deactivates us.
    std::atomic<bool> rendering{false};
    std::atomic<int> inside{0};
    std::atomic<bool> serverGone{false};
    std::atomic<uint64_t> xruns{0};
    QString name; // main thread only
};

// The JACK process thread. Real-time: no allocation, no lock, no Qt.
int process(jack_nframes_t frames, void* arg) {
    auto* client = static_cast<UnitState*>(arg);
    auto* left = static_cast<float*>(jack_port_get_buffer(client->left, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(client->right, frames));
    client->inside.fetch_add(1);
    if (client->rendering.load()) {
        // The render side never sees more than maximumFrames at a time.
        for (jack_nframes_t done = 0; done < frames;) {
            const uint32_t slice = std::min<uint32_t>(frames - done, HardwareOutputUnit::maximumFrames);
            client->render(client->context, left + done, right + done, slice);
            done += slice;
        }
    } else {
        std::memset(left, 0, frames * sizeof(float));
        std::memset(right, 0, frames * sizeof(float));
    }
    client->inside.fetch_sub(1);
    return 0;
}

int xrun(void* arg) {
    static_cast<UnitState*>(arg)->xruns.fetch_add(1);
    return 0;
}

QString failed(const char* text, int code) {
    return QString::fromUtf8(text) + QStringLiteral(" (fout ") + QString::number(code) + QLatin1Char(')');
}

} // namespace

struct HardwareOutputUnit::Client : UnitState {};

HardwareOutputUnit::HardwareOutputUnit() = default;

HardwareOutputUnit::~HardwareOutputUnit() { stop(); }

std::optional<QString> HardwareOutputUnit::start(uint32_t deviceID, int outputChannels, int firstChannel,
                                                 RenderFunction render, void* context) {
    stop();
    channelMapFailure.reset();
    if (!JackConnection::shared()) return QStringLiteral("Geen audio-uitgang beschikbaar");
    const QStringList devicePorts = AudioDeviceManager::playbackPorts(deviceID);
    if (devicePorts.isEmpty()) return failed("Kan interface niet kiezen", ENODEV); // the device is gone
    if (!render) return QStringLiteral("Audio-uitgang niet aan te maken");

    auto unit = std::make_unique<Client>();
    unit->render = render;
    unit->context = context;
    jack_status_t status{};
    unit->opened = JackConnection::openClient(requestedName.toUtf8().constData(), JackNullOption, &status,
                                              &unit->serverGone);
    unit->jack = unit->opened.jack;
    if (!unit->jack)
        return (status & JackServerFailed) ? QStringLiteral("Geen audio-uitgang beschikbaar")
                                           : QStringLiteral("Audio-uitgang niet aan te maken");
    unit->name = QString::fromUtf8(jack_get_client_name(unit->jack));
    unit->left = jack_port_register(unit->jack, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    unit->right = jack_port_register(unit->jack, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!unit->left || !unit->right || jack_set_process_callback(unit->jack, process, unit.get()) != 0) {
        JackConnection::closeClient(unit->opened);
        return QStringLiteral("Audio-uitgang niet aan te maken");
    }
    jack_set_xrun_callback(unit->jack, xrun, unit.get());
    unit->rendering.store(true);
    if (const int code = jack_activate(unit->jack); code != 0) {
        JackConnection::closeClient(unit->opened);
        return failed("Audio-uitgang niet te starten", code);
    }
    client = std::move(unit);

    // Which device channels get our left and right: a one-channel device only our
    // left; otherwise the pair from the first channel, held inside the device.
    struct Link {
        jack_port_t* ours;
        int channel;
    };
    QList<Link> links;
    if (outputChannels == 1) {
        links = {{client->left, 0}};
    } else {
        const int first = outputChannels >= 2 ? std::clamp(firstChannel, 0, outputChannels - 2) : 0;
        links = {{client->left, first}, {client->right, first + 1}};
    }
    for (const Link& link : links) {
        int code = ENODEV; // the device has fewer ports than it was said to have
        if (link.channel < devicePorts.size())
            code = jack_connect(client->jack, jack_port_name(link.ours),
                                devicePorts[link.channel].toUtf8().constData());
        if (code != 0 && code != EEXIST && !channelMapFailure)
            channelMapFailure = failed("Kanaalroutering mislukt", code);
    }
    return std::nullopt;
}

void HardwareOutputUnit::stop() {
    if (!client) return;
    client->rendering.store(false);
    // A callback that is inside finishes within its period. The bound only matters
    // when libjack ended the thread in the middle of one after a server loss; then
    // closing is what stops it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (client->inside.load() != 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    // Closing deactivates first. A client that libjack already let go after a
    // server loss is not ours to close; its state stays allocated, as nothing
    // tells us libjack will never call back with it again.
    if (!JackConnection::closeClient(client->opened)) (void)client.release();
    client.reset();
}

bool HardwareOutputUnit::running() const { return client && !client->serverGone.load(); }

QString HardwareOutputUnit::clientName() const { return running() ? client->name : QString(); }

double HardwareOutputUnit::sampleRate() const {
    return running() ? double(jack_get_sample_rate(client->jack)) : 0.0;
}

uint32_t HardwareOutputUnit::bufferSize() const { return running() ? jack_get_buffer_size(client->jack) : 0; }

uint64_t HardwareOutputUnit::xrunCount() const { return client ? client->xruns.load() : 0; }

} // namespace vorn
