#include "Audio/Devices/DeviceProbe.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/JackConnection.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"

#include <QHash>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn::DeviceProbe {

namespace {

constexpr auto answerLimit = std::chrono::milliseconds(1500);
constexpr double badHold = 30.0; // seconds a failed device is not probed again

// The memory. Never destroyed: a probe still running when the process ends does
// its bookkeeping here.
struct Memory {
    std::mutex lock;
    QSet<uint32_t> good;
    QHash<uint32_t, double> bad; // Clock::elapsed() of the last failure
    QSet<uint32_t> pending;
    std::function<bool(uint32_t)> testProbe;
};

Memory& memory() {
    static Memory* instance = new Memory;
    return *instance;
}

// The answer handed from the probe's thread to the caller waiting for it.
struct ProbeResult {
    std::mutex lock;
    std::condition_variable signal;
    bool done = false;
    bool ok = false;
};

// The device answers when it still owns its playback ports, the server knows its
// client when asked (a round trip through the server, not just its shared
// memory) and runs at a rate above 0.
bool probeServer(uint32_t id) {
    const auto uid = AudioDeviceManager::deviceUID(id);
    if (!uid || AudioDeviceManager::playbackPorts(id).isEmpty()) return false;
    const auto client = JackConnection::shared();
    if (!client) return false;
    // libjack sends a client's requests over one socket without a lock: every request
    // on the program's client goes from the server-call thread.
    auto known = std::make_shared<bool>(false);
    const bool answered = JackConnection::call([client, known, name = uid->toUtf8()] {
        char* uuid = jack_get_uuid_for_client_name(client->jack, name.constData());
        *known = uuid != nullptr;
        if (uuid) jack_free(uuid);
    });
    return answered && *known && jack_get_sample_rate(client->jack) > 0;
}

// Under the lock: the remembered answer, or none after marking the device pending.
std::optional<bool> remembered(Memory& m, uint32_t id) {
    if (m.good.contains(id)) return true;
    if (m.pending.contains(id)) return false;
    const auto failed = m.bad.constFind(id);
    if (failed != m.bad.constEnd() && Clock::elapsed() - *failed < badHold) return false;
    m.pending.insert(id);
    return std::nullopt;
}

void startProbe(uint32_t id, std::shared_ptr<ProbeResult> result) {
    std::function<bool(uint32_t)> probe;
    {
        std::lock_guard lock(memory().lock);
        probe = memory().testProbe ? memory().testProbe : probeServer;
    }
    // A thread of its own: a hanging device holds only its own probe, never a
    // thread that another device's probe would need.
    std::thread([id, result = std::move(result), probe = std::move(probe)] {
        const bool ok = probe(id);
        {
            Memory& m = memory();
            std::lock_guard lock(m.lock);
            m.pending.remove(id);
            if (ok) {
                m.good.insert(id);
                m.bad.remove(id);
            } else {
                m.bad.insert(id, Clock::elapsed());
            }
        }
        std::lock_guard lock(result->lock);
        result->done = true;
        result->ok = ok;
        result->signal.notify_all();
    }).detach();
}

} // namespace

bool responds(uint32_t id) {
    Memory& m = memory();
    {
        std::lock_guard lock(m.lock);
        if (const auto answer = remembered(m, id)) return *answer;
    }
    auto result = std::make_shared<ProbeResult>();
    startProbe(id, result);
    {
        std::unique_lock lock(result->lock);
        if (result->signal.wait_for(lock, answerLimit, [&] { return result->done; })) return result->ok;
    }
    {
        std::lock_guard lock(m.lock);
        m.bad.insert(id, Clock::elapsed());
    }
    AppLog::shared().log(AppLog::Kind::warning,
                         QStringLiteral("Audio-uitgang ") + QString::number(id) +
                             QStringLiteral(" antwoordt niet (na 1,5 s) en wordt overgeslagen"));
    return false;
}

bool knownGood(uint32_t id) {
    Memory& m = memory();
    {
        std::lock_guard lock(m.lock);
        if (const auto answer = remembered(m, id)) return *answer;
    }
    startProbe(id, std::make_shared<ProbeResult>());
    return false;
}

void forget(const QSet<uint32_t>& except) {
    Memory& m = memory();
    std::lock_guard lock(m.lock);
    m.good.intersect(except);
    for (auto entry = m.bad.begin(); entry != m.bad.end();)
        entry = except.contains(entry.key()) ? std::next(entry) : m.bad.erase(entry);
}

void setProbeForTesting(std::function<bool(uint32_t)> probe) {
    Memory& m = memory();
    std::lock_guard lock(m.lock);
    m.testProbe = std::move(probe);
    m.good.clear();
    m.bad.clear();
    m.pending.clear();
}

} // namespace vorn::DeviceProbe
