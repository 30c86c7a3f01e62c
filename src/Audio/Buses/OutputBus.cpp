#include "Audio/Buses/OutputBus.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/DeviceProbe.h"
#include "Audio/Engine/HostClock.h"
#include "Audio/Engine/MeterActivity.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"
#include "Core/Settings.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vorn {

namespace {

const QString fallKey = QStringLiteral("pgm.fall");
constexpr double defaultFall = 20;

// Giving a unit's ports back waits for the server; it is done off the main thread.
// Drained at the end of the process, each stop waiting for the server no longer than
// the server-call limit.
SerialQueue& disposalQueue() {
    static SerialQueue queue(QStringLiteral("vorn.audio.unit-disposal"));
    return queue;
}

void logLine(AppLog::Kind kind, const QString& text) { AppLog::shared().log(kind, text); }

} // namespace

OutputBus::OutputBus(BusID id)
    : busID(id), mixerNode(std::make_shared<MixerNode>()), meterTap(std::make_shared<EQNode>(1)) {
    meterTap->setBypass(false);
    meterTap->setGlobalGain(0);
    allowLargeBuffers({mixerNode.get(), meterTap.get()});
    busEngine.attach(mixerNode);
    busEngine.attach(meterTap);
    notifyIsInstalled = meterTap->setRenderNotify(&busMeterNotify, this);
    fall.store(Settings::number(fallKey, defaultFall));
    fallFollower = QObject::connect(&Settings::changes(), &SettingsChanges::changed, [this](const QString& key) {
        if (key == fallKey) fall.store(Settings::number(fallKey, defaultFall), std::memory_order_relaxed);
    });
}

OutputBus::~OutputBus() {
    QObject::disconnect(fallFollower);
    alive.reset(); // a rate notice still queued for this bus finds it gone
    tearDownHardwareUnit();
    if (nextUnit)
        disposalQueue().async(
            [held = std::shared_ptr<HardwareOutputUnit>(nextUnit.release())] { held->stop(); });
    if (notifyIsInstalled) meterTap->removeRenderNotify();
    busEngine.stop();
}

void OutputBus::allowLargeBuffers(const std::vector<AudioNode*>& nodes) {
    for (AudioNode* node : nodes)
        if (node && !node->renderResourcesAllocated()) node->setMaximumFramesToRender(maximumRenderFrames);
}

void OutputBus::allowLargeBuffers(const std::vector<EffectUnit*>& units) {
    for (EffectUnit* unit : units)
        if (unit && !unit->renderResourcesAllocated()) unit->setMaximumFramesToRender(maximumRenderFrames);
}

std::optional<QString> OutputBus::lastError() const {
    if (!error) return std::nullopt;
    return error->dutch();
}

std::optional<QString> OutputBus::lastErrorShown() const {
    if (!error) return std::nullopt;
    return error->shown();
}

QString OutputBus::activeDeviceName() const {
    if (!deviceID) return QStringLiteral("-");
    return replaced ? L("%1 (vervanger)").arg(deviceName) : deviceName;
}

void OutputBus::reapplyAfterRateChange(uint64_t generation, double newRate) {
    // A unit that was replaced meanwhile was not the one that heard of the change.
    if (generation != unitGeneration || !unit || !appliedRoute) return;
    logLine(AppLog::Kind::info, displayName(busID) + QStringLiteral(": samplerate gewijzigd naar ") +
                                    QString::number(qint64(newRate)) +
                                    QStringLiteral(" Hz, uitgang opnieuw ingesteld"));
    const BusRoute route = *appliedRoute;
    apply(route);
}

void OutputBus::apply(const BusRoute& route) { applyRoute(route, UnitStart::waited); }

void OutputBus::applyWithoutWaiting(const BusRoute& route) { applyRoute(route, UnitStart::inBackground); }

void OutputBus::applyRoute(const BusRoute& route, UnitStart how) {
    appliedRoute = route;
    tearDownHardwareUnit();
    busEngine.stop();
    error.reset();
    replaced = false;
    // No server, or one that does not answer: the owner applies the route again once
    // one does (waitsForServer).
    const bool waitedBefore = std::exchange(waitingForServer, !AudioDeviceManager::serverAvailable());
    if (waitingForServer) {
        error = AudioMessage("JACK niet beschikbaar");
        deviceID.reset();
        deviceName = QStringLiteral("-");
        if (!waitedBefore) logLine(AppLog::Kind::error, displayName(busID) + QStringLiteral(": JACK niet beschikbaar"));
        return;
    }
    // Once per run, at the first bus that plays on a device: a bus its owner renders
    // offline never opens the audio system.
    static std::once_flag reported;
    std::call_once(reported, [] { AudioDeviceManager::ensureUsableDefaultOutput(); });
    const QList<AudioOutputDevice> devices = AudioDeviceManager::outputDevices();

    std::optional<AudioOutputDevice> chosen;
    if (route.deviceUID) {
        const auto found = std::find_if(devices.begin(), devices.end(), [&](const AudioOutputDevice& d) {
            return d.uid == *route.deviceUID;
        });
        if (found == devices.end()) {
            error = AudioMessage("Gekozen interface is er niet – andere uitgang gebruikt");
            replaced = true;
        } else if (AudioDeviceManager::isUsable(found->id)) {
            chosen = *found;
        } else {
            const bool unplugged = AudioDeviceManager::jackConnected(found->id) == false;
            const QString reason =
                unplugged ? QStringLiteral("niets aangesloten") : QStringLiteral("reageert niet");
            error = AudioMessage(unplugged ? "%1: niets aangesloten – andere uitgang gebruikt"
                                           : "%1: reageert niet – andere uitgang gebruikt")
                        .arg(found->name);
            logLine(AppLog::Kind::warning,
                    found->name + QStringLiteral(": ") + reason +
                        QStringLiteral("; andere uitgang gebruikt tot hij er weer is"));
            replaced = true;
        }
    }
    if (!chosen) {
        // The system default first, then every device in the server's order.
        std::vector<AudioOutputDevice> candidates;
        if (const auto fallbackID = AudioDeviceManager::defaultOutputDeviceID())
            for (const auto& d : devices)
                if (d.id == *fallbackID) candidates.push_back(d);
        candidates.insert(candidates.end(), devices.begin(), devices.end());
        for (const auto& candidate : candidates)
            if (AudioDeviceManager::isUsable(candidate.id)) {
                chosen = candidate;
                break;
            }
        if (!chosen) {
            error = AudioMessage("Geen werkende audio-uitgang gevonden");
            deviceID.reset();
            deviceName = QStringLiteral("-");
            logLine(AppLog::Kind::error, QStringLiteral("Geen werkende audio-uitgang gevonden"));
            return;
        }
    }

    deviceID = chosen->id;
    deviceName = chosen->name;
    const double r = AudioDeviceManager::nominalSampleRate(chosen->id).value_or(48000.0);
    const AudioFormat format{r, 2};

    if (!busEngine.isInManualRenderingMode() || rate != r) {
        if (busEngine.isInManualRenderingMode()) busEngine.disableManualRenderingMode();
        if (const auto failure = busEngine.enableManualRenderingMode(format, maximumRenderFrames)) {
            error = AudioMessage("Audio-engine niet in te stellen: %1").argText(*failure);
            return;
        }
        rate = r;
    }

    busEngine.disconnectNodeOutput(*mixerNode);
    busEngine.disconnectNodeOutput(*meterTap);
    busEngine.connect(*mixerNode, *meterTap, 0, format);
    busEngine.connect(*meterTap, busEngine.outputNode(), 0, format);
    busEngine.prepare();
    if (const auto failure = busEngine.start()) {
        error = AudioMessage("Audio starten mislukt: %1").argText(*failure);
        return;
    }

    // A chain readied at another rate must not render a single period of the new
    // unit: it is detached here and readied again below (setEffects).
    if (effectChain) {
        const auto& running = effectChain->units();
        if (std::any_of(running.begin(), running.end(), [r](const std::shared_ptr<EffectUnit>& u) {
                return u->outputFormat() && u->outputFormat()->sampleRate != r;
            }))
            installChain(nullptr);
    }

    if (const auto message =
            startHardwareUnit(chosen->id, chosen->outputChannels, route.firstChannel, format, how))
        logUnitFailure(*message);

    if (!effectUnits.empty())
        for (const auto& [failedUnit, message] : setEffects(effectUnits))
            logLine(AppLog::Kind::warning, displayName(busID) + QStringLiteral(": plugin ") +
                                               QString::fromStdString(failedUnit->name()) +
                                               QStringLiteral(": ") + message);
}

void OutputBus::logUnitFailure(const AudioMessage& message) {
    error = message;
    logLine(AppLog::Kind::error, displayName(busID) + QStringLiteral(": ") + message.dutch());
}

std::optional<AudioMessage> OutputBus::startHardwareUnit(uint32_t device, int channels, int firstChannel,
                                                         const AudioFormat& format, UnitStart how) {
    auto newUnit = nextUnit ? std::move(nextUnit) : std::make_unique<HardwareOutputUnit>();
    newUnit->setName(toString(busID));
    // The context gets the chain and the meter before the unit may call it.
    auto newContext = std::make_shared<HALContext>(busEngine.manualRenderingBlock(), format.sampleRate);
    newContext->setChain(effectChain);
    newContext->meter = &OutputBus::measureBus;
    newContext->meterContext = this;
    // The server's rate changed under the unit: silent at once (the unit stops
    // calling us and the flag is cleared), and the route is applied again on the
    // main thread at the new rate.
    const uint64_t generation = ++unitGeneration;
    newContext->onRateChange = [this, generation, token = std::weak_ptr<bool>(alive)](double newRate) {
        MainThread::post([this, generation, token, newRate] {
            if (token.lock()) reapplyAfterRateChange(generation, newRate);
        });
    };
    newUnit->setRateChangeHandler(&HALContext::rateChanged, newContext.get());
    if (how == UnitStart::inBackground) {
        // Taken now, so that the chain, a deck's start and a teardown find them; a
        // start that is still out when the unit goes is waited for there, and then
        // this is never called.
        HardwareOutputUnit& starting = *newUnit;
        unit = std::move(newUnit);
        context = std::move(newContext);
        starting.startInBackground(device, channels, firstChannel, &halRenderCallback, context.get(),
                                   [this](std::optional<AudioMessage> failure) { unitStarted(std::move(failure)); });
        return std::nullopt;
    }
    if (auto message = newUnit->start(device, channels, firstChannel, &halRenderCallback, newContext.get()))
        return message;
    unit = std::move(newUnit);
    context = std::move(newContext);
    unitRuns();
    return std::nullopt;
}

void OutputBus::unitRuns() {
    if (const auto mapFailure = unit->channelMapError()) error = *mapFailure;
    failureWatch = RepeatingTimer::start(1000, [this] { reportInputFailures(); });
}

void OutputBus::unitStarted(std::optional<AudioMessage> failure) {
    if (failure) {
        unit.reset(); // it never ran
        context.reset();
        logUnitFailure(*failure);
    } else {
        unitRuns();
    }
    if (onUnitStarted) onUnitStarted();
}

void OutputBus::reportInputFailures() {
    const uint64_t now = busEngine.failedInputRenders();
    const bool failedSince = now != failuresSeen;
    failuresSeen = now;
    if (failedSince && !failing)
        logLine(AppLog::Kind::error, displayName(busID) + QStringLiteral(": een bron gaf geen audio en bleef stil"));
    failing = failedSince;
}

void OutputBus::tearDownHardwareUnit() {
    if (!unit || !context) return;
    // What a start still under way opens is taken here, to go with the rest.
    unit->waitForStart();
    failureWatch.reset();
    context->flag.store(false, std::memory_order_seq_cst);
    // A callback that read the flag just before may still be inside the engine;
    // once it has ended none is when the engine is changed next.
    context->waitForCallback();
    // The bus's next unit connects these ports to its device: they keep their names,
    // and what other programs connected to them, also through a fallback. The old
    // unit calls nothing from here on, so its context may go with it.
    if (!nextUnit) nextUnit = std::make_unique<HardwareOutputUnit>();
    unit->handOverTo(*nextUnit);
    unit.reset();
    context.reset();
}

void OutputBus::applyAgain() {
    if (appliedRoute) apply(BusRoute(*appliedRoute));
}

bool OutputBus::ensureRunning() {
    if (!unit) return false;
    if (busEngine.isRunning()) return true;
    if (const auto failure = busEngine.start()) {
        error = AudioMessage("Audio starten mislukt: %1").argText(*failure);
        return false;
    }
    return true;
}

// The running unit gets the new chain by one pointer swap: no period goes out
// silent or unprocessed for it, and the old chain is released once no callback
// can still be running it.
void OutputBus::installChain(std::shared_ptr<EffectChain> newChain) {
    std::shared_ptr<EffectChain> old = std::exchange(effectChain, newChain);
    if (context) context->setChain(newChain);
    meterFollowsChain.store(bool(newChain), std::memory_order_relaxed);
    // The chain follows the engine's output: what the decks hear is later by its latency.
    busEngine.setOutputLatencyFrames(newChain ? newChain->latencyFrames() : 0);
}

std::vector<OutputBus::EffectFailure> OutputBus::setEffects(std::vector<std::shared_ptr<EffectUnit>> units) {
    const double r = rate > 0 ? rate : 48000.0;
    if (effectChain) {
        const auto& running = effectChain->units();
        const bool mustDetach = std::any_of(units.begin(), units.end(), [&](const auto& u) {
            return std::find(running.begin(), running.end(), u) != running.end() &&
                   u->renderResourcesAllocated() && u->outputFormat() && u->outputFormat()->sampleRate != r;
        });
        if (mustDetach) installChain(nullptr);
    }
    std::vector<EffectFailure> failures;
    std::vector<std::shared_ptr<EffectUnit>> ready;
    for (const auto& u : units) {
        if (auto message = EffectChain::prepare(*u, r)) failures.emplace_back(u, *message);
        else ready.push_back(u);
    }
    installChain(ready.empty() ? nullptr : std::make_shared<EffectChain>(std::move(ready)));
    for (const auto& old : effectUnits)
        if (std::find(units.begin(), units.end(), old) == units.end() && old->renderResourcesAllocated())
            old->deallocateRenderResources();
    effectUnits = std::move(units);
    return failures;
}

void OutputBus::measureBus(void* bus, const AudioBufferList& list, uint32_t frames) noexcept {
    static_cast<OutputBus*>(bus)->measure(list, frames);
}

void OutputBus::measure(const AudioBufferList& list, uint32_t frames) noexcept {
    if (frames == 0 || list.count == 0 || !list.buffers[0].data) return;
    auto peakOf = [frames](const float* data) {
        float peak = 0;
        for (uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(data[i]));
        return peak;
    };
    const float peakL = peakOf(list.buffers[0].data);
    const float peakR = list.count > 1 && list.buffers[1].data ? peakOf(list.buffers[1].data) : peakL;
    const double dbL = 20 * std::log10(std::max(double(peakL), 0.00001));
    const double dbR = 20 * std::log10(std::max(double(peakR), 0.00001));
    const double now = HostClock::mediaTime();
    const double rateOfFall = fall.load(std::memory_order_relaxed);
    if (meterWriting.test_and_set(std::memory_order_acquire)) return;
    const double stamp = meterStamp.load(std::memory_order_relaxed);
    // An unmeasured meter lets any level through (90 dB of decay).
    const double decay = stamp > 0 ? rateOfFall * std::max(0.0, now - stamp) : 90;
    const double envL = std::max(dbL, meterEnvL.load(std::memory_order_relaxed) - decay);
    const double envR = std::max(dbR, meterEnvR.load(std::memory_order_relaxed) - decay);
    const uint64_t sequence = meterSequence.load(std::memory_order_relaxed);
    meterSequence.store(sequence + 1, std::memory_order_relaxed); // odd: a write is under way
    std::atomic_thread_fence(std::memory_order_release);
    meterEnvL.store(envL, std::memory_order_relaxed);
    meterEnvR.store(envR, std::memory_order_relaxed);
    meterStamp.store(now, std::memory_order_relaxed);
    meterSequence.store(sequence + 2, std::memory_order_release);
    meterWriting.clear(std::memory_order_release);
    MeterActivity::levelPublished(std::max(peakL, peakR));
}

OutputBus::MeterState OutputBus::meterState() const {
    for (;;) {
        const uint64_t before = meterSequence.load(std::memory_order_acquire);
        MeterState state{meterEnvL.load(std::memory_order_relaxed), meterEnvR.load(std::memory_order_relaxed),
                         meterStamp.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!(before & 1) && meterSequence.load(std::memory_order_relaxed) == before) return state;
    }
}

OutputBus::Levels OutputBus::meterLevels(double now) const {
    const MeterState state = meterState();
    if (!(state.stamp > 0)) return {-90, -90};
    const double d = std::max(0.0, now - state.stamp) * fall.load(std::memory_order_relaxed);
    return {std::max(state.envL - d, -90.0), std::max(state.envR - d, -90.0)};
}

std::optional<OutputBus::Performance> OutputBus::takePerformance() {
    if (!context) return std::nullopt;
    const HALContext::Stats stats = context->takeStats();
    return Performance{stats.maxLoad, stats.errors};
}

int32_t busMeterNotify(void* opaque, uint32_t actionFlags, const AudioTimeStamp&, uint32_t frames,
                       AudioBufferList* list) noexcept {
    // After a render only, and not after a failed one: its buffers hold nothing to show.
    if (!(actionFlags & renderActionPostRender) || (actionFlags & renderActionPostRenderError) || !list)
        return 0;
    // A render that loaded the notify just as the bus removed it can come with the
    // context already cleared: nothing to meter then.
    auto* bus = static_cast<OutputBus*>(opaque);
    if (!bus) return 0;
    if (!bus->meterAfterChain()) bus->measure(*list, frames);
    return 0;
}

} // namespace vorn
