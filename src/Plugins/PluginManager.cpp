/*
 * Turns the stored chains into running effects: start() reads them and marks the slots that must
 * stay out, rebuild() loads what is lacking, and connect() hands the finished units to a bus or
 * the stream. Editing follows the same path: change the chain, emit changed(), save, then rebuild,
 * or just connect for a bypass. Loads and the scan report back later on the main thread, so their
 * callbacks carry a weak token of alive and leave the manager alone once it is gone. An entry in
 * slotErrors is more than a message: it keeps rebuild() from loading that slot until retry()
 * clears it.
 */
#include "Plugins/PluginManager.h"

#include "Audio/Buses/EffectChain.h"
#include "Audio/Buses/OutputBus.h"
#include "Audio/Programme/ProgramInput.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/FreedMemory.h"
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/PluginEditorWindow.h"
#include "Plugins/PluginLoadingMarker.h"
#include "Plugins/PluginScanner.h"
#include "Plugins/StreamEffects.h"
#include "Plugins/VtVST3Plugin.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

bool modulesLoaded = false; // main thread; code once loaded stays for the run

QString safeStartText() { return L("Veilige start: plugin niet geladen. Klik op Opnieuw proberen."); }
QString switchedOffText() {
    return L("Uitgezet omdat Vorn eerder stopte bij het laden van deze plugin. Klik op Opnieuw proberen om hem weer "
             "aan te zetten.");
}

} // namespace

// One rebuild's loads: connects once every load it started has reported.
struct PluginManager::Group {
    // Loads started and not yet reported. It is raised before each instantiate(), because a load
    // can report before that call returns.
    int pending = 0;
    // Without this flag a first slot that fails on the spot would take pending from 1 to 0 and
    // connect while the later slots had not been started.
    bool armed = false; // every load of the rebuild has been started
    std::function<void()> notify;
    // Called once for each load, whether it succeeded or not. If the last load reports before
    // armed is set, nothing is posted here and rebuild() posts notify itself, so one rebuild gives
    // one notify.
    void leave() {
        --pending;
        if (armed && pending == 0) MainThread::post(notify);
    }
};

PluginManager& PluginManager::shared() {
    static PluginManager* const manager = new PluginManager; // kept for the whole run
    return *manager;
}

// Takes a function instead of a station, so the station is looked up when a hook is called and not
// when the hooks are made.
PluginManager::Hooks PluginManager::hooksFor(std::function<Station&()> station) {
    Hooks defaults;
    defaults.bus = [station](BusID id) { return &station().bus(id); };
    defaults.safeStart = [station] { return station().safeStart(); };
    defaults.altHeld = [] { return bool(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier); };
    defaults.programmeRate = [] { return ProgramInput::shared().sampleRate(); };
    defaults.rebuildStream = [](std::vector<std::shared_ptr<EffectUnit>> units, double rate) {
        return StreamEffects::shared().rebuild(std::move(units), rate);
    };
    defaults.streamRate = [] { return StreamEffects::shared().rate(); };
    defaults.onStreamRebuildFailures = [](std::function<void(const Failures&)> handler) {
        StreamEffects::shared().setRebuildFailureHandler(std::move(handler));
    };
    return defaults;
}

PluginManager::Hooks PluginManager::defaultHooks() { return hooksFor(&Station::shared); }

PluginManager::PluginManager(Hooks managerHooks) : hooks(std::move(managerHooks)) {}

// start() registers the stream's failure handler and does the first rebuilds through the hooks, so
// they have to be set before it.
void PluginManager::setHooks(Hooks managerHooks) { hooks = std::move(managerHooks); }

PluginManager::~PluginManager() {
    // Expires every token first, so a load, scan or failure report that arrives later finds the
    // manager gone and does not touch it.
    alive.reset();
    closeAllEditors();
}

bool PluginManager::hasPlugins() const {
    // A target whose last slot was removed keeps an empty chain in the map, so the chains are
    // looked at and not the size of the map.
    return std::any_of(targetChains.begin(), targetChains.end(), [](const auto& entry) { return !entry.second.empty(); });
}

bool PluginManager::vst3ModulesLoaded() { return modulesLoaded; }

void PluginManager::noteModulesLoaded() { modulesLoaded = true; }

std::shared_ptr<EffectUnit> PluginManager::unit(const QUuid& slot) const {
    const auto found = units.find(slot);
    return found == units.end() ? nullptr : found->second;
}

std::shared_ptr<VtVST3Plugin> PluginManager::vst3Plugin(const QUuid& slot) const {
    const auto found = vst.find(slot);
    return found == vst.end() ? nullptr : found->second;
}

// For example, 480 frames at 48000 Hz give 0.01 seconds. A unit without an output format, or with
// a rate of 0 or less, counts as no delay.
double PluginManager::latencySeconds(const EffectUnit& unit) {
    const auto format = unit.outputFormat();
    if (!format || format->sampleRate <= 0) return 0;
    return double(unit.latencyFrames()) / format->sampleRate;
}

// ---- start and end ----------------------------------------------------------------

PluginChains PluginManager::loadChains() {
    return keptChains.read(&PluginChainStore::fromDocument).value_or(PluginChains());
}

// The order matters: the chains are read and the slot errors set before the first rebuild, since
// rebuild() goes by those errors to decide what to load. A second call does nothing until
// shutdown() has run.
void PluginManager::start() {
    if (started) return;
    started = true;
    targetChains = loadChains();
    if (const auto cache = Settings::text(Keys::scanCache))
        if (auto list = PluginInfo::decodeList(cache->toUtf8())) availablePlugins = std::move(*list);

    // Read and cleared before any load, because each load writes and removes this same file.
    const std::optional<QString> marker = PluginLoadingMarker::read();
    PluginLoadingMarker::remove();
    // Either one is enough; the Alt key is only asked for when the station does not already call
    // for a safe start.
    const bool safe = (hooks.safeStart && hooks.safeStart()) || (hooks.altHeld && hooks.altHeld());
    std::set<QUuid> crashedAtLoad;
    for (const auto& [target, chain] : targetChains)
        for (const PluginSlot& slot : chain) {
            if (safe) {
                // A safe start comes before the other cases, so it only sets an error: no slot is
                // switched off, and the stored chains stay as they were.
                slotErrors[slot.id] = safeStartText();
            } else if (marker && *marker == PluginSlot::idText(slot.id)) {
                slotErrors[slot.id] = L("Vorn stopte bij het laden van deze plugin en heeft hem overgeslagen. Klik "
                                        "op Opnieuw proberen om het nog eens te proberen.");
                AppLog::shared().log(AppLog::Kind::error,
                                     L("Plugin %1 overgeslagen: Vorn stopte de vorige keer bij het laden ervan")
                                         .arg(slot.info.name));
                AppLog::shared().log(AppLog::Kind::warning,
                                     L("Plugin %1 blijft uit tot je hem weer aanzet in de plugin-instellingen")
                                         .arg(slot.info.name));
                // Only noted here, because this loop walks the chains as const; the loop below
                // switches the slot off.
                crashedAtLoad.insert(slot.id);
            } else if (!slot.enabled) {
                slotErrors[slot.id] = switchedOffText();
            }
        }
    // Skipping only the next start would bring the program down again on the one
    // after: the slot stays off, stored so, until the user switches it on.
    if (!crashedAtLoad.empty()) {
        for (auto& [target, chain] : targetChains)
            for (PluginSlot& slot : chain)
                if (crashedAtLoad.count(slot.id)) slot.enabled = false;
        save();
    }
    if (safe && hasPlugins()) AppLog::shared().log(AppLog::Kind::warning, L("Veilige start: plugins niet geladen"));
    emit changed();

    if (hooks.onStreamRebuildFailures) {
        // The handler may outlive the manager, so it holds a weak token and not a share in alive,
        // which would keep the token from expiring.
        std::weak_ptr<bool> token = alive;
        hooks.onStreamRebuildFailures([this, token](const Failures& failures) {
            if (!token.expired()) streamRebuildFailed(failures);
        });
    }
    // Targets without slots are passed over, as there is nothing to load or hand over. In a safe
    // start the others are still rebuilt, but each slot has an error, so no plug-in code is loaded
    // for them.
    for (const PluginTarget& target : PluginTarget::all())
        if (const auto found = targetChains.find(target); found != targetChains.end() && !found->second.empty())
            rebuild(target);

    timer = new QTimer(this);
    timer->setInterval(latencyPollMilliseconds);
    QObject::connect(timer, &QTimer::timeout, this, &PluginManager::pollLatency);
    timer->start();
    // Until this scan reports, the list decoded from the cache is what available() gives.
    scan();
}

// Takes the chains out of the buses and the stream before any unit is torn down, so no audio path
// is still handed a unit whose render resources are gone. The units map keeps its own share of
// each unit, so they outlive the hand-over.
void PluginManager::shutdown() {
    if (!started) return;
    started = false;
    if (timer) timer->stop();
    closeAllEditors();
    for (const BusID id : allBusIDs())
        if (OutputBus* bus = hooks.bus ? hooks.bus(id) : nullptr) bus->setEffects({});
    if (hooks.rebuildStream) hooks.rebuildStream({}, streamRate());
    for (const auto& [id, unit] : units)
        if (unit->renderResourcesAllocated()) unit->deallocateRenderResources();
    for (const auto& [id, plugin] : vst) plugin->stopProcessing();
}

void PluginManager::saveStates() {
    for (const auto& [target, chain] : targetChains) {
        // captureState() emits changed() for each unit, so the ids are copied first and the
        // chain's vector is not being walked while listeners run.
        std::vector<QUuid> ids;
        for (const PluginSlot& slot : chain) ids.push_back(slot.id);
        for (const QUuid& id : ids) captureState(id, target);
    }
    save();
}

// ---- editing the chains -------------------------------------------------------------

void PluginManager::add(const PluginInfo& info, const PluginTarget& target) {
    // A full chain ignores the request without an error or a log line.
    if (const auto found = targetChains.find(target);
        found != targetChains.end() && found->second.size() >= PluginChainStore::maximumSlots)
        return;
    // Each slot gets an id of its own, so the same plug-in can stand twice in a chain with
    // separate units, errors and states.
    targetChains[target].push_back({QUuid::createUuid(), info, false, std::nullopt, std::nullopt});
    emit changed();
    save();
    rebuild(target);
    AppLog::shared().log(AppLog::Kind::info, L("Plugin %1 toegevoegd aan %2").arg(info.name, target.displayName()));
}

// Only the slot goes here. Its unit stays in units until connect() has handed over the shorter
// chain; dropRemovedSlots() then releases it.
void PluginManager::remove(const QUuid& slot, const PluginTarget& target) {
    closeEditor(slot);
    if (const auto found = targetChains.find(target); found != targetChains.end())
        std::erase_if(found->second, [&](const PluginSlot& s) { return s.id == slot; });
    slotErrors.erase(slot);
    emit changed();
    save();
    rebuild(target);
}

// Swaps two slots and does not shift those between them. In a chain of three, index 2 with offset
// 1 gives 3, which is out of range, so nothing changes. Loaded units are kept: the rebuild only
// hands them over in the new order.
void PluginManager::move(const QUuid& slot, const PluginTarget& target, int offset) {
    const auto found = targetChains.find(target);
    if (found == targetChains.end()) return;
    std::vector<PluginSlot>& chain = found->second;
    const auto at = std::find_if(chain.begin(), chain.end(), [&](const PluginSlot& s) { return s.id == slot; });
    if (at == chain.end()) return;
    const auto index = std::distance(chain.begin(), at);
    const auto other = index + offset;
    if (other < 0 || other >= std::ssize(chain)) return;
    std::swap(chain[size_t(index)], chain[size_t(other)]);
    emit changed();
    save();
    rebuild(target);
}

void PluginManager::setBypass(bool on, const QUuid& slot, const PluginTarget& target) {
    PluginSlot* found = findSlot(slot, target);
    if (!found) return;
    found->bypass = on;
    emit changed();
    save();
    // No rebuild is needed, because rebuild() loads bypassed slots too; connect() alone leaves the
    // unit out or puts it back in.
    connect(target);
}

void PluginManager::retry(const QUuid& slot, const PluginTarget& target) {
    PluginSlot* found = findSlot(slot, target);
    if (!found) return;
    // Must go before the rebuild, which passes over a slot with an error. If the unit had loaded
    // but could not be readied, nothing is loaded again and the rebuild just offers it to the
    // chain once more.
    slotErrors.erase(slot);
    if (!found->enabled) {
        found->enabled = true;
        save();
    }
    emit changed();
    rebuild(target);
}

// ---- loading ---------------------------------------------------------------------------

void PluginManager::rebuild(const PluginTarget& target) {
    // Numbers the rebuilds of this target, so a group that finishes late can tell whether a newer
    // one has been started.
    const int g = ++generation[target];
    // A copy, because a load that fails at once emits changed() inside the loop below, and a
    // listener could then alter the chain.
    std::vector<PluginSlot> chain;
    if (const auto found = targetChains.find(target); found != targetChains.end()) chain = found->second;
    auto group = std::make_shared<Group>();
    std::weak_ptr<bool> token = alive;
    group->notify = [this, token, target, g] {
        if (token.expired()) return;
        // Only the newest rebuild of a target connects; a load of an older one that
        // reports after the newest has connected joins the chain by connecting again.
        if (generation[target] == g) {
            // Say rebuild 1 is loading a slot when rebuild 2 starts. Rebuild 2 skips that slot as
            // already loading and may connect without it. When 1 then reports, the connected
            // number equals the newest, 2, so it connects again and the slot joins. Had 2 not
            // connected yet, 1 would do nothing, as 2 picks the unit up itself.
            connectedGeneration[target] = g;
            connect(target);
        } else if (connectedGeneration[target] == generation[target]) {
            connect(target);
        }
    };
    for (const PluginSlot& slot : chain) {
        // Leaves out slots that are switched off, loaded, still loading or in error. The check on
        // loading keeps two quick rebuilds from making two units for one slot.
        if (!slot.enabled || units.count(slot.id) || loading.count(slot.id) || slotErrors.count(slot.id)) continue;
        loading.insert(slot.id);
        ++group->pending;
        const double startedAt = Clock::elapsed();
        instantiate(slot, [this, token, group, slot, target, startedAt](std::shared_ptr<EffectUnit> unit,
                                                                         std::shared_ptr<VtVST3Plugin> plugin,
                                                                         std::optional<QString> error) {
            if (!token.expired()) loaded(slot, target, startedAt, std::move(unit), std::move(plugin), std::move(error));
            // Runs even when the manager is gone: the group is kept alive by this callback, and
            // notify checks the token for itself.
            group->leave();
        });
    }
    group->armed = true;
    // Covers a rebuild with nothing to load, or whose loads have all failed already; it still has
    // to connect, for instance after a move or a removal.
    if (group->pending == 0) MainThread::post(group->notify);
}

// Stores the outcome of one load but connects nothing; the group does that once all its loads are
// in. Having a unit is what counts as success. A slot removed during its load still gets its unit
// stored here, and the next connect drops it.
void PluginManager::loaded(const PluginSlot& slot, const PluginTarget& target, double startedAt,
                           std::shared_ptr<EffectUnit> unit, std::shared_ptr<VtVST3Plugin> plugin,
                           std::optional<QString> error) {
    loading.erase(slot.id);
    if (unit) {
        units[slot.id] = std::move(unit);
        unprepared.insert(slot.id);
        if (plugin) vst[slot.id] = std::move(plugin);
        const auto ms = qint64(std::trunc((Clock::elapsed() - startedAt) * 1000));
        AppLog::shared().log(AppLog::Kind::info,
                             L("Plugin %1 (%2) geladen in %3 ms").arg(slot.info.name, target.displayName()).arg(ms));
    } else {
        slotErrors[slot.id] = error ? *error : L("Plugin niet te laden");
        AppLog::shared().log(AppLog::Kind::error, L("Plugin %1 (%2): %3")
                                                      .arg(slot.info.name, target.displayName(),
                                                           error.value_or(QString())));
    }
    emit changed();
}

// Posts the load to the main thread instead of running it in the caller. The completion is called
// even when the manager has gone by then, with no unit and no error, so the group's count still
// runs down.
void PluginManager::instantiate(const PluginSlot& slot, Completion completion) {
    std::weak_ptr<bool> token = alive;
    auto later = [this, token, slot, completion](auto load) {
        MainThread::post([this, token, slot, completion, load] {
            if (token.expired()) completion(nullptr, nullptr, std::nullopt);
            else (this->*load)(slot, completion);
        });
    };
    if (slot.info.kind == PluginKind::vst3) {
        later(&PluginManager::instantiateVST3);
        return;
    }
    // An LV2 key is the plug-in's URI: a scheme, a colon and something after it.
    static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:.+$"));
    // A key such as "urn:reverb" passes, while "reverb" has no colon and "urn:" has nothing after
    // it. A key that fails is answered before this call returns, without loading plug-in code or
    // writing the marker.
    if (!uri.match(slot.info.key).hasMatch()) {
        completion(nullptr, nullptr, L("Onbekende LV2-plugin"));
        return;
    }
    later(&PluginManager::instantiateLV2);
}

void PluginManager::instantiateLV2(const PluginSlot& slot, Completion completion) {
    // Noted before the attempt, so it also holds when the load fails.
    noteModulesLoaded();
    // The marker must be on disk before plug-in code runs and gone as soon as it returns, failed
    // or not; otherwise a later start would blame this slot for a crash it had no part in.
    PluginLoadingMarker::write(slot.id);
    QString error;
    // The slot is a copy from when the rebuild began and may have left its chain since; there is
    // then no target to ask and 48000 is used.
    const auto target = targetOf(slot.id);
    auto made = LV2AudioUnit::create(slot.info.key, target ? renderRate(*target) : 48000.0, slot.state, error);
    PluginLoadingMarker::remove();
    if (!made) {
        completion(nullptr, nullptr, error);
        return;
    }
    // Done before the completion, so it comes before the unit can be readied or reach a chain.
    OutputBus::allowLargeBuffers(std::vector<EffectUnit*>{made.get()});
    completion(made, nullptr, std::nullopt);
}

// ---- handing units to the audio paths ----------------------------------------------------

double PluginManager::streamRate() const {
    // The rate the stream's chain was built at comes first, then the programme input's, then
    // 48000. A rate of 0 counts as unknown and falls through to the next.
    if (const double built = hooks.streamRate ? hooks.streamRate() : 0; built > 0) return built;
    if (const double input = hooks.programmeRate ? hooks.programmeRate() : 0; input > 0) return input;
    return 48000;
}

double PluginManager::renderRate(const PluginTarget& target) const {
    if (target.isStream()) return streamRate();
    OutputBus* bus = hooks.bus ? hooks.bus(*target.busIdentifier()) : nullptr;
    return bus && bus->renderRate() > 0 ? bus->renderRate() : 48000.0;
}

// A plug-in's first readying runs its code for the first time with the chain's
// format (its processing set-up, its activation): the marker names the slot meanwhile,
// so a crash there is skipped at the next start like one while loading.
void PluginManager::readyFreshUnits(const std::vector<PluginSlot>& chain, double rate) {
    for (const PluginSlot& slot : chain) {
        // A bypassed slot stays in unprepared, so its first readying is still covered by the
        // marker when the bypass is lifted later.
        if (slot.bypass || !unprepared.count(slot.id)) continue;
        const auto found = units.find(slot.id);
        if (found == units.end()) continue;
        // Taken out whatever the outcome, so the marker is written for the first readying only and
        // not at every connect.
        unprepared.erase(slot.id);
        PluginLoadingMarker::write(slot.id);
        EffectChain::prepare(*found->second, rate); // a failure is answered again by the hand-over
        PluginLoadingMarker::remove();
    }
}

// Gathers the loaded units that are not bypassed in chain order, readies the new ones and hands
// over the whole list, which replaces the earlier one. Slots without a unit are simply left out.
// Failures come back by unit and are matched to their slots by pointer.
void PluginManager::connect(const PluginTarget& target) {
    std::vector<PluginSlot> chain;
    if (const auto found = targetChains.find(target); found != targetChains.end()) chain = found->second;
    std::vector<std::shared_ptr<EffectUnit>> list;
    for (const PluginSlot& slot : chain)
        if (!slot.bypass)
            if (const auto found = units.find(slot.id); found != units.end()) list.push_back(found->second);

    Failures failures;
    if (target.isStream()) {
        if (!hooks.rebuildStream) return;
        const double rate = streamRate();
        readyFreshUnits(chain, rate);
        failures = hooks.rebuildStream(list, rate);
    } else {
        OutputBus* bus = hooks.bus ? hooks.bus(*target.busIdentifier()) : nullptr;
        if (!bus) return;
        readyFreshUnits(chain, renderRate(target));
        for (auto& [unit, text] : bus->setEffects(list)) failures.emplace_back(unit, text);
    }
    bool errorsChanged = false;
    for (const PluginSlot& slot : chain) {
        const auto found = units.find(slot.id);
        if (found == units.end()) continue;
        for (const auto& [failed, text] : failures)
            if (failed == found->second) {
                // The unit stays in units, so a retry needs no new load.
                slotErrors[slot.id] = text;
                errorsChanged = true;
            }
    }
    if (errorsChanged) emit changed();
    // Only after the hand-over, so a removed slot's unit is let go once the new chain has taken
    // its place.
    dropRemovedSlots();
    // Publishes the new latency right away instead of up to a second later.
    pollLatency();
    emit connected(target);
}

// Looks at the chains of every target, not just the one connected, because units holds the units
// of them all. The editor is closed before the plug-in it shows is released.
void PluginManager::dropRemovedSlots() {
    std::set<QUuid> kept;
    for (const auto& [target, chain] : targetChains)
        for (const PluginSlot& slot : chain) kept.insert(slot.id);
    for (auto it = units.begin(); it != units.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        closeEditor(it->first);
        vst.erase(it->first);
        unprepared.erase(it->first);
        it = units.erase(it);
    }
}

// The stream's chain has rebuilt itself at a new rate, so there is nothing to hand over; only the
// errors and the latency are brought up to date.
void PluginManager::streamRebuildFailed(const Failures& failures) {
    const auto found = targetChains.find(PluginTarget::stream());
    if (found == targetChains.end()) return;
    bool errorsChanged = false;
    for (const PluginSlot& slot : found->second) {
        const auto loadedUnit = units.find(slot.id);
        if (loadedUnit == units.end()) continue;
        for (const auto& [failed, text] : failures)
            if (failed == loadedUnit->second) {
                slotErrors[slot.id] = text;
                errorsChanged = true;
            }
    }
    if (errorsChanged) emit changed();
    pollLatency();
}

// Adds up the chain's delays, as its units run one after another: 0.010 and 0.005 seconds give
// 0.015. Bypassed slots and slots in error do not count. Targets without delay are absent from the
// map.
void PluginManager::pollLatency() {
    std::map<PluginTarget, double> result;
    for (const auto& [target, chain] : targetChains) {
        double sum = 0;
        for (const PluginSlot& slot : chain) {
            if (slot.bypass || slotErrors.count(slot.id)) continue;
            const auto found = units.find(slot.id);
            if (found == units.end()) continue;
            sum += std::max(0.0, latencySeconds(*found->second));
        }
        if (sum > 0) result[target] = sum;
    }
    if (hooks.bus)
        for (const BusID id : allBusIDs())
            if (OutputBus* bus = hooks.bus(id)) {
                const auto found = result.find(PluginTarget::bus(id));
                // Set at every poll, also to 0, so a bus does not keep the latency of a plug-in
                // that has since been removed or bypassed.
                bus->setPluginLatency(found == result.end() ? 0 : found->second);
            }
    // Compared first, so listeners are not woken every second for the same figures.
    if (result != targetLatency) {
        targetLatency = std::move(result);
        emit changed();
    }
}

// ---- states and storing ---------------------------------------------------------------

void PluginManager::captureState(const QUuid& id, const PluginTarget& target) {
    PluginSlot* slot = findSlot(id, target);
    if (!slot) return;
    const auto found = units.find(id);
    // Without a unit the stored state stays as it is, so a plug-in that was skipped or failed to
    // load does not lose its settings.
    if (found == units.end()) return;
    if (const auto plugin = vst3Plugin(id)) {
        slot->state = plugin->componentState();
        slot->controllerState = plugin->controllerState();
    } else if (const auto* lv2 = dynamic_cast<const LV2AudioUnit*>(found->second.get())) {
        // An LV2 plug-in that gives no state leaves the earlier one in place.
        if (auto state = lv2->state()) slot->state = std::move(state);
    }
    emit changed();
}

void PluginManager::save() {
    // What could not be read is kept, so no user's chains vanish without a trace.
    keptChains.keepAside();
    // Writes the chains of all targets at once, with the states last captured; the plug-ins
    // themselves are not asked here.
    Settings::setText(Keys::chains, QString::fromUtf8(PluginChainStore::encode(targetChains)));
}

// ---- scanning ----------------------------------------------------------------------------

void PluginManager::scan() {
    if (isScanning) return;
    isScanning = true;
    emit changed();
    static SerialQueue scans(QStringLiteral("Vorn plugin scan")); // one scan at a time, off the main thread
    std::weak_ptr<bool> token = alive;
    // The work on the scan thread uses nothing of the manager; its members are touched only in the
    // posted part, after the token check on the main thread.
    scans.async([this, token] {
        QList<PluginInfo> found = PluginScanner::scanLV2() + PluginScanner::scanVST3();
        PluginScanner::sort(found);
        // Reading every plug-in's description leaves tens of MB freed in this thread's
        // arena, which a running program would otherwise keep for good.
        FreedMemory::handBack();
        MainThread::post([this, token, found] {
            if (token.expired()) return;
            availablePlugins = found;
            // Cleared before changed(), so a listener sees the new list and the finished scan
            // together.
            isScanning = false;
            emit changed();
            Settings::setText(Keys::scanCache, QString::fromUtf8(PluginInfo::encodeList(found)));
            const auto lv2 = std::count_if(found.begin(), found.end(),
                                           [](const PluginInfo& info) { return info.kind == PluginKind::lv2; });
            AppLog::shared().log(AppLog::Kind::info,
                                 L("Plugins gevonden: %1 LV2, %2 VST3").arg(lv2).arg(found.size() - lv2));
        });
    });
}

// ---- lookups ---------------------------------------------------------------------------

PluginSlot* PluginManager::findSlot(const QUuid& id, const PluginTarget& target) {
    // The pointer leads into the chain's vector, so it holds only until a slot is added to or
    // removed from that chain.
    const auto found = targetChains.find(target);
    if (found == targetChains.end()) return nullptr;
    for (PluginSlot& slot : found->second)
        if (slot.id == id) return &slot;
    return nullptr;
}

std::optional<PluginTarget> PluginManager::targetOf(const QUuid& id) const {
    for (const auto& [target, chain] : targetChains)
        for (const PluginSlot& slot : chain)
            if (slot.id == id) return target;
    return std::nullopt;
}

} // namespace vorn
