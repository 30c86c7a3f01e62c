#include "Playout/Station/Station.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/DeviceProbe.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Settings.h"

#include <QJsonDocument>
#include <cmath>

namespace vorn {

QMap<BusID, BusRoute> Station::defaultRoutes() {
    QMap<BusID, BusRoute> table;
    for (const BusID id : allBusIDs()) table.insert(id, BusRoute{});
    return table;
}

QMap<BusID, BusRoute> Station::loadRoutes() {
    QMap<BusID, BusRoute> table = defaultRoutes();
    const auto document = Settings::json(Keys::routes);
    if (!document) return table;
    if (!document->isObject()) return table;
    const QJsonObject object = document->object();
    // One member that is no route makes the whole table unreadable: every bus then
    // plays on the system output, as a table that could not be decoded.
    for (auto member = object.begin(); member != object.end(); ++member)
        if (!BusRoute::fromJson(member.value())) return table;
    const QMap<BusID, BusRoute> stored = BusRoute::routesFromJson(object);
    for (auto entry = stored.begin(); entry != stored.end(); ++entry) table.insert(entry.key(), entry.value());
    return table;
}

void Station::saveRoutes(const QMap<BusID, BusRoute>& table) {
    Settings::setJson(Keys::routes, QJsonDocument(BusRoute::routesToJson(table)));
}

void Station::setRoute(const BusRoute& route, BusID id) {
    safe = false; // choosing a route ends a safe start for the whole station
    routeTable.insert(id, route);
    emit routesChanged();
    saveRoutes(routeTable);
    reapply(id);
}

void Station::reapply(BusID id) {
    const auto found = buses.find(id);
    if (found == buses.end()) return;
    if (!options.offline) found->second->apply(routeTable.value(id, BusRoute{}));
    for (DeckPlayer* deck : decks(id)) deck->carryOver();
    refreshBusErrors();
}

void Station::refreshBusErrors() {
    QMap<BusID, QString> table;
    for (const auto& [id, bus] : buses)
        if (const auto text = bus->lastError()) table.insert(id, *text);
    errorTable = table;
    emit busErrorsChanged(); // published every time, also when nothing changed
}

void Station::startDeviceWatch() {
    deviceWatch.reset();
    if (options.offline) return; // no devices behind buses that the owner renders
    std::weak_ptr<bool> living = alive;
    deviceWatch = startTimer(deviceWatchMilliseconds, [this, living] {
        if (!living.expired()) checkDevices();
    });
}

std::vector<DeckPlayer*> Station::decks(BusID id) const {
    switch (id) {
    case BusID::playerA: return {deckA.get()};
    case BusID::playerB: return {deckB.get()};
    case BusID::cart1: return {cartDecks[0].get()};
    case BusID::cart2: return {cartDecks[1].get()};
    case BusID::cart3: return {cartDecks[2].get()};
    case BusID::cart4: return {cartDecks[3].get()};
    case BusID::jingles: return jingleDecks();
    case BusID::preview: return {previewDeck.get(), previewNextDeck.get(), pflDeck.get()};
    }
    return {};
}

void Station::checkDevices() {
    // A bus that found no JACK server to play on gets its route again once one
    // answers; after a safe start too, whose routes are not watched otherwise.
    std::vector<BusID> retried;
    for (const BusID id : allBusIDs())
        if (buses.at(id)->waitsForServer()) retried.push_back(id);
    if (!retried.empty() && !AudioDeviceManager::serverAvailable()) retried.clear();
    for (const BusID id : retried) {
        buses.at(id)->applyAgain();
        for (DeckPlayer* deck : decks(id)) deck->carryOver();
    }
    if (!retried.empty()) refreshBusErrors();
    if (safe) return;
    const QList<AudioOutputDevice> devices = AudioDeviceManager::outputDevices();
    QSet<uint32_t> present;
    for (const auto& device : devices) present.insert(device.id);
    // A device that leaves the list is forgotten, so it is probed afresh when it
    // comes back; one that stays keeps its good answer, so a routed device is never
    // counted lost (and its bus re-applied under playing decks) just because an
    // answer grew old.
    DeviceProbe::forget(present);

    for (const BusID id : allBusIDs()) {
        if (std::find(retried.begin(), retried.end(), id) != retried.end()) continue;
        OutputBus& bus = *buses.at(id);
        if (const auto active = bus.activeDeviceID(); active && bus.renderRate() > 0) {
            const auto rate = AudioDeviceManager::nominalSampleRate(*active);
            if (rate && std::isfinite(*rate) && *rate > 0 && std::abs(*rate - bus.renderRate()) > 1.0) {
                AppLog::shared().log(AppLog::Kind::info,
                                     displayName(id) +
                                         L(": samplerate van de interface gewijzigd, uitgang opnieuw ingesteld"));
                reapply(id);
                continue;
            }
        }
        const auto route = routeTable.constFind(id);
        if (route == routeTable.constEnd() || !route->deviceUID) continue; // the system output is not watched
        // By exact client name: a name is compared as text, never as a pattern.
        const auto device = std::find_if(devices.begin(), devices.end(),
                                         [&](const AudioOutputDevice& d) { return d.uid == *route->deviceUID; });
        const bool usable = device != devices.end() && AudioDeviceManager::isAlive(device->id) &&
                            AudioDeviceManager::jackConnected(device->id) != false;
        const bool answers = usable && DeviceProbe::knownGood(device->id);
        if (!answers) {
            if (bus.fellBack()) continue;
            // The device the bus plays on left the list: said here, as its return is below
            // (one that stays listed but fails is said by the bus as it falls back).
            if (const auto active = bus.activeDeviceID(); active && !present.contains(*active))
                AppLog::shared().log(AppLog::Kind::warning,
                                     bus.activeDeviceName() +
                                         L(" is weg; andere uitgang gebruikt tot hij er weer is"));
            reapply(id);
            continue;
        }
        if (!bus.fellBack()) {
            // A bus that a safe start put on the system output is not fallen back,
            // yet not on its device either; with good answers that hold, its device
            // would never count as lost again, so it is moved here.
            if (bus.activeDeviceID() != device->id) reapply(id);
            continue;
        }
        const auto playing = decks(id);
        if (std::any_of(playing.begin(), playing.end(),
                        [](const DeckPlayer* d) { return d->state() == DeckPlayer::State::playing; }))
            continue; // never switched under a sounding deck; the next pass tries again
        AppLog::shared().log(AppLog::Kind::info, device->name + L(" is er weer; uitgang hersteld"));
        reapply(id);
    }
}

} // namespace vorn
