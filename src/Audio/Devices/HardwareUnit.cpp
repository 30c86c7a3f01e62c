#include "Audio/Devices/HardwareUnit.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/JackConnection.h"
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace vorn {

namespace {

struct UnitState {
    HardwareUnit::Direction direction = HardwareUnit::Direction::output;
    HardwareUnit::ProcessFunction process = nullptr;
    void* context = nullptr;
    HardwareUnit::RateChangeFunction rateHandler = nullptr;
    void* rateContext = nullptr;
    JackConnection::Opened opened;
    jack_client_t* jack = nullptr;
    jack_port_t* ports[2] = {nullptr, nullptr};
    jack_nframes_t startRate = 0;
    // stop() clears `rendering` and then waits until no callback is inside, so
    // the process function is never entered after stop() returned, whatever the
    // server does with the thread while it deactivates us.
    std::atomic<bool> rendering{false};
    std::atomic<int> inside{0};
    std::atomic<bool> serverGone{false};
    std::atomic<bool> rateChanged{false};
    std::atomic<uint64_t> xruns{0};
    QString name; // main thread only
};

using Client = UnitState;

// The JACK process thread. Real-time: no allocation, no lock, no Qt.
int process(jack_nframes_t frames, void* arg) {
    auto* client = static_cast<Client*>(arg);
    auto* left = static_cast<float*>(jack_port_get_buffer(client->ports[0], frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(client->ports[1], frames));
    client->inside.fetch_add(1);
    if (client->rendering.load()) {
        // The other side never sees more than maximumFrames at a time.
        for (jack_nframes_t done = 0; done < frames;) {
            const uint32_t slice = std::min<uint32_t>(frames - done, HardwareUnit::maximumFrames);
            client->process(client->context, left + done, right + done, slice);
            done += slice;
        }
    } else if (client->direction == HardwareUnit::Direction::output) {
        std::memset(left, 0, frames * sizeof(float));
        std::memset(right, 0, frames * sizeof(float));
    }
    client->inside.fetch_sub(1);
    return 0;
}

int xrun(void* arg) {
    static_cast<Client*>(arg)->xruns.fetch_add(1);
    return 0;
}

// JACK calls this once when it is set (with the rate in force) and again whenever
// the server's rate changes: then whatever the owner rendered or expects at the old
// rate is wrong, so the unit goes silent before the owner hears of it.
int serverRateChanged(jack_nframes_t rate, void* arg) {
    auto* client = static_cast<Client*>(arg);
    if (rate == client->startRate || client->rateChanged.exchange(true)) return 0;
    client->rendering.store(false);
    if (client->rateHandler) client->rateHandler(client->rateContext, double(rate));
    return 0;
}

// On the server-call thread: the client, its ports and callbacks, activation and the
// links. Answers the failure; a refused link only fills `channelMap`.
std::optional<AudioMessage> connectUnit(UnitState& unit, const HardwareUnit::Texts& texts,
                                        const std::array<QString, 2>& portNames, const QString& name,
                                        const QList<HardwareUnit::Link>& links, const QStringList& devicePorts,
                                        const QString& deviceName, std::optional<AudioMessage>& channelMap) {
    jack_status_t status{};
    unit.opened = JackConnection::openClient(name.toUtf8().constData(), JackNullOption, &status, &unit.serverGone);
    unit.jack = unit.opened.jack;
    if (!unit.jack) return AudioMessage((status & JackServerFailed) ? texts.noServer : texts.notCreated);
    unit.name = QString::fromUtf8(jack_get_client_name(unit.jack));
    unit.startRate = jack_get_sample_rate(unit.jack);
    const bool output = unit.direction == HardwareUnit::Direction::output;
    const unsigned long flags = output ? JackPortIsOutput : JackPortIsInput;
    for (int p = 0; p < 2; ++p)
        unit.ports[p] =
            jack_port_register(unit.jack, portNames[p].toUtf8().constData(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
    const auto fail = [&unit](AudioMessage message) {
        JackConnection::closeClient(unit.opened);
        unit.opened = {};
        unit.jack = nullptr;
        return message;
    };
    if (!unit.ports[0] || !unit.ports[1]) return fail(AudioMessage(texts.notCreated));
    if (const int code = jack_set_process_callback(unit.jack, process, &unit); code != 0)
        return fail(AudioMessage(texts.noCallback).arg(code));
    jack_set_xrun_callback(unit.jack, xrun, &unit);
    jack_set_sample_rate_callback(unit.jack, serverRateChanged, &unit);
    if (const int code = jack_activate(unit.jack); code != 0)
        return fail(AudioMessage(texts.notStarted).arg(code).arg(deviceName));

    for (const HardwareUnit::Link& link : links) {
        int code = ENODEV; // the device has fewer ports than it was said to have
        if (link.deviceChannel >= 0 && link.deviceChannel < devicePorts.size()) {
            const QByteArray ours = jack_port_name(unit.ports[link.ourPort]);
            const QByteArray theirs = devicePorts[link.deviceChannel].toUtf8();
            code = output ? jack_connect(unit.jack, ours.constData(), theirs.constData())
                          : jack_connect(unit.jack, theirs.constData(), ours.constData());
        }
        if (code != 0 && code != EEXIST && !channelMap) channelMap = AudioMessage(texts.channelFailed).arg(code);
    }
    return std::nullopt;
}

struct Outcome {
    std::optional<AudioMessage> failure;
    std::optional<AudioMessage> channelMap;
};

// Everything a start waits for: the device's ports, then the client on the
// server-call thread. Work that comes back after the caller gave up closes its
// client again; until the caller takes the unit it never renders.
Outcome connectWaiting(const std::shared_ptr<UnitState>& unit, const HardwareUnit::Texts& texts,
                       const std::array<QString, 2>& portNames, const QString& name, uint32_t deviceID,
                       const QList<HardwareUnit::Link>& links) {
    if (!JackConnection::shared()) return {AudioMessage(texts.noServer), {}};
    const QString deviceName = AudioDeviceManager::deviceName(deviceID).value_or(QString::number(deviceID));
    const QStringList devicePorts = unit->direction == HardwareUnit::Direction::output
                                        ? AudioDeviceManager::playbackPorts(deviceID)
                                        : AudioDeviceManager::capturePorts(deviceID);
    if (devicePorts.isEmpty()) return {AudioMessage(texts.noDevice).arg(ENODEV).arg(deviceName), {}}; // gone
    if (!unit->process) return {AudioMessage(texts.notCreated), {}};
    auto outcome = std::make_shared<Outcome>();
    const bool answered = JackConnection::call(
        [unit, outcome, texts, portNames, name, links, devicePorts, deviceName] {
            outcome->failure = connectUnit(*unit, texts, portNames, name, links, devicePorts, deviceName,
                                           outcome->channelMap);
        },
        [unit, outcome] {
            if (!outcome->failure) JackConnection::close(unit->opened, unit);
        });
    if (!answered) return {AudioMessage(texts.noServer), {}};
    return *outcome;
}

// The starts that do not wait, one after another in the order asked, so that the
// clients come up in that order.
SerialQueue& startQueue() {
    static SerialQueue* queue = new SerialQueue(QStringLiteral("vorn.audio.unit-starts")); // a start may outlive main()
    return *queue;
}

} // namespace

struct HardwareUnit::Client : UnitState {};

HardwareUnit::HardwareUnit(Direction direction, Texts texts, QString portLeft, QString portRight)
    : direction(direction), texts(texts), portNames{std::move(portLeft), std::move(portRight)} {}

HardwareUnit::~HardwareUnit() { stop(); }

void HardwareUnit::setRateChangeHandler(RateChangeFunction handler, void* context) {
    rateHandler = handler;
    rateContext = context;
}

std::shared_ptr<HardwareUnit::Client> HardwareUnit::newClient(ProcessFunction function, void* context) const {
    auto unit = std::make_shared<Client>();
    unit->direction = direction;
    unit->process = function;
    unit->context = context;
    unit->rateHandler = rateHandler;
    unit->rateContext = rateContext;
    return unit;
}

std::optional<AudioMessage> HardwareUnit::start(const QString& name, uint32_t deviceID,
                                                const QList<Link>& links, ProcessFunction function,
                                                void* context) {
    stop();
    channelMapFailure.reset();
    auto unit = newClient(function, context);
    Outcome outcome = connectWaiting(unit, texts, {portNames[0], portNames[1]}, name, deviceID, links);
    return take(std::move(unit), std::move(outcome.failure), std::move(outcome.channelMap));
}

struct HardwareUnit::Background {
    std::shared_ptr<Client> unit;
    Started started;
    HardwareUnit* owner = nullptr; // main thread only; cleared once the answer was taken
    std::mutex lock;
    std::condition_variable cameBack;
    bool done = false;
    Outcome outcome;
};

void HardwareUnit::startInBackground(const QString& name, uint32_t deviceID, const QList<Link>& links,
                                     ProcessFunction function, void* context, Started started) {
    stop();
    channelMapFailure.reset();
    auto job = std::make_shared<Background>();
    job->unit = newClient(function, context);
    job->started = std::move(started);
    job->owner = this;
    background = job;
    startQueue().async([job, texts = texts, ports = std::array{portNames[0], portNames[1]}, name, deviceID, links] {
        Outcome outcome = connectWaiting(job->unit, texts, ports, name, deviceID, links);
        {
            std::lock_guard lock(job->lock);
            job->outcome = std::move(outcome);
            job->done = true;
        }
        job->cameBack.notify_all();
        MainThread::post([job] {
            if (!job->owner) return; // taken by stop() meanwhile
            const auto failure = job->owner->settleBackground();
            if (job->started) job->started(failure);
        });
    });
}

void HardwareUnit::waitForStart() {
    if (background) settleBackground();
}

std::optional<AudioMessage> HardwareUnit::settleBackground() {
    const std::shared_ptr<Background> job = std::move(background);
    job->owner = nullptr;
    Outcome outcome;
    {
        std::unique_lock lock(job->lock);
        job->cameBack.wait(lock, [&] { return job->done; });
        outcome = std::move(job->outcome);
    }
    return take(std::move(job->unit), std::move(outcome.failure), std::move(outcome.channelMap));
}

std::optional<AudioMessage> HardwareUnit::take(std::shared_ptr<Client> unit, std::optional<AudioMessage> failure,
                                               std::optional<AudioMessage> channelMap) {
    if (failure) return failure;
    channelMapFailure = std::move(channelMap);
    unit->rendering.store(true);
    client = std::move(unit);
    return std::nullopt;
}

void HardwareUnit::stop() {
    if (background) settleBackground();
    if (!client) return;
    client->rendering.store(false);
    // A callback that is inside finishes within its period. The bound only matters
    // when libjack ended the thread in the middle of one after a server loss; then
    // closing is what stops it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (client->inside.load() != 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    // Closing deactivates first; the state goes with the close, which may come later
    // than this when the server does not answer.
    std::shared_ptr<Client> closing = std::move(client);
    const JackConnection::Opened opened = closing->opened;
    JackConnection::close(opened, std::move(closing));
}

bool HardwareUnit::running() const { return client && !client->serverGone.load(); }

QString HardwareUnit::clientName() const { return running() ? client->name : QString(); }

double HardwareUnit::sampleRate() const {
    return running() ? double(jack_get_sample_rate(client->jack)) : 0.0;
}

uint32_t HardwareUnit::bufferSize() const { return running() ? jack_get_buffer_size(client->jack) : 0; }

uint64_t HardwareUnit::xrunCount() const { return client ? client->xruns.load() : 0; }

bool HardwareUnit::rateChanged() const { return client && client->rateChanged.load(); }

} // namespace vorn
