/*
 * Discovery and the life of each unit run through the `open` map. A scan groups interfaces by
 * device key and opens one for each key that is neither open nor waiting in `retryAfter`. From
 * then on reports arrive through input(), and a loss through removed() or removedPath(). A lost
 * unit moves from `open` to `retired`, where it stays until a later scan finds it closed. The
 * published list, last event and problem are compared before they are replaced, so their signals
 * mean a real change.
 */
#include "Surfaces/SurfaceManager.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Playout/Station/Station.h"
#include "Surfaces/HidApiBackend.h"
#include "Surfaces/StreamDeckReports.h"
#include "Surfaces/XKeysReports.h"

#include <algorithm>
#include <cerrno>

namespace vorn {

namespace {

bool usagePage12Usage1(const HidInterface& i) { return i.usagePage == 12 && i.usage == 1; }
bool vendorDefinedPage(const HidInterface& i) { return i.usagePage && *i.usagePage > 0xFEFF; }
// An interface that states no usage page passes here too, since an empty optional differs from 1.
bool largeEnoughNotPage1(const HidInterface& i) { return i.maxInputReportSize >= 8 && i.usagePage != 1; }

// The interface of a unit to open: the first that matches the first pass that finds one.
const HidInterface* chooseInterface(const std::vector<const HidInterface*>& group) {
    // The order of the passes outranks the order of the interfaces. With a vendor-defined
    // interface first and a 12/1 interface second, the second is chosen, because the first pass
    // goes through the whole group before the next begins.
    for (const auto pass : {&usagePage12Usage1, &vendorDefinedPage, &largeEnoughNotPage1})
        for (const HidInterface* interface : group)
            if (pass(*interface)) return interface;
    return nullptr;
}

QString openFailure(const QString& product, int error) {
    if (error == EACCES || error == EPERM)
        return L(
            "Geen toegang tot het USB-bedieningspaneel (/dev/hidraw). Installeer de udev-regel van Vorn (zie "
            "README) en sluit het apparaat opnieuw aan.");
    if (error == EBUSY)
        return L("%1 is in gebruik door een ander programma (bijv. de Stream Deck-app van Elgato, Bitfocus "
                 "Companion "
                 "of MacroWorks). Sluit dat af en klik op Opnieuw verbinden.")
            .arg(product);
    // Both texts go into one arg() call, so a product name that contains "%2" is not filled in
    // itself. Error 5 reads as 0x00000005.
    return L("%1 kon niet worden geopend (fout %2).")
        .arg(product, QString::asprintf("0x%08X", unsigned(error)));
}

SurfaceInfo infoOf(const SurfaceDevice& unit) {
    SurfaceInfo info;
    info.id = unit.key;
    info.status = L("verbonden");
    std::visit(
        [&info](const auto& model) {
            info.name = model.name;
            info.modelID = model.id;
            info.keys = model.cols * model.rows;
        },
        unit.kind);
    info.kind = std::holds_alternative<XKeysModel>(unit.kind) ? QStringLiteral("X-Keys")
                                                              : QStringLiteral("Stream Deck");
    return info;
}

} // namespace

SurfaceManager& SurfaceManager::shared() {
    static SurfaceManager* instance = new SurfaceManager(Options{}); // lives for the whole run
    return *instance;
}

// Only wires the timers. Nothing is polled until start().
SurfaceManager::SurfaceManager(Options options)
    : backend(std::move(options.backend)), stationOf(std::move(options.station)) {
    scanTimer.setInterval(scanMilliseconds);
    refreshTimer.setInterval(refreshMilliseconds);
    connect(&scanTimer, &QTimer::timeout, this, &SurfaceManager::scan);
    connect(&refreshTimer, &QTimer::timeout, this, &SurfaceManager::refreshAll);
}

SurfaceManager::~SurfaceManager() {
    // The callback holds a bare `this`, so it goes before the members it would reach.
    if (backend) backend->onRemoved = {};
    open.clear(); // each unit waits for its queued writes and its reader
    retired.clear();
}

Station& SurfaceManager::station() const { return stationOf ? stationOf() : Station::shared(); }

QString SurfaceManager::deviceKey(const HidInterface& interface) {
    return QStringLiteral("%1-%2-%3")
        .arg(interface.vendorID)
        .arg(interface.productID)
        .arg(interface.locationID);
}

void SurfaceManager::start() {
    if (started) return;
    // Set before the first scan, which would otherwise only publish the list and return.
    started = true;
    if (!backend) backend = std::make_unique<HidApiBackend>();
    backend->onRemoved = [this](const QString& path) { removedPath(path); };
    scan();
    scanTimer.start();
    refreshTimer.start();
}

void SurfaceManager::reconnect() {
    retryAfter.clear();
    setProblem(std::nullopt);
    scan();
}

// Closed units go first, even when nothing can be enumerated. A unit without a suitable interface
// gets no retry time and is looked at again on the next pass.
void SurfaceManager::scan() {
    dropClosedUnits();
    if (!started || !backend) {
        publishDevices();
        return;
    }
    const std::vector<HidInterface> interfaces =
        backend->enumerate({XKeysModel::vendorID, StreamDeckModel::vendorID});
    // The groups point into `interfaces`, which must stay unchanged until the last openDevice()
    // call.
    std::map<QString, std::vector<const HidInterface*>> groups;
    QStringList order; // groups in the order their first interface came
    for (const HidInterface& interface : interfaces) {
        const QString key = deviceKey(interface);
        if (!groups.count(key)) order << key;
        groups[key].push_back(&interface);
    }
    const double now = Clock::elapsed();
    for (const QString& key : order) {
        if (open.count(key)) continue;
        if (const auto wait = retryAfter.find(key); wait != retryAfter.end() && wait->second > now) continue;
        if (const HidInterface* chosen = chooseInterface(groups[key])) openDevice(*chosen, key);
    }
    publishDevices();
}

// The model is settled before the interface is opened, so an unsupported unit is never opened.
void SurfaceManager::openDevice(const HidInterface& interface, const QString& key) {
    SurfaceDevice::Kind kind;
    if (interface.vendorID == XKeysModel::vendorID) {
        const std::optional<XKeysModel> model = XKeysModel::find(interface.productID, interface.product);
        if (!model)
            return note(key, L("X-Keys %1 (PID %2) wordt nog niet ondersteund")
                                 .arg(interface.product)
                                 .arg(interface.productID));
        kind = *model;
    } else {
        const std::optional<StreamDeckModel> model = StreamDeckModel::find(interface.productID);
        if (!model) {
            const QString name =
                StreamDeckModel::unsupported(interface.productID)
                    .value_or(QStringLiteral("Stream Deck (PID %1)").arg(interface.productID));
            return note(key, L("%1 wordt nog niet ondersteund (wel: MK.2, XL en +)").arg(name));
        }
        kind = *model;
    }

    const HidBackend::Opened opened = backend->open(interface);
    if (!opened.device) {
        // With a pass every 2 seconds and a wait of 4, a unit that fails to open is skipped for a
        // pass or two and then tried again.
        retryAfter[key] = Clock::elapsed() + busyRetrySeconds;
        setProblem(openFailure(interface.product, opened.error));
        return;
    }
    auto unit = std::make_shared<SurfaceDevice>(
        key, interface.path, opened.device, kind, interface.product,
        SurfaceDevice::Sizes{interface.maxInputReportSize, interface.maxOutputReportSize});
    open[key] = unit;
    setProblem(std::nullopt);
    // The callbacks are stored in the unit itself. A shared pointer in them would keep the unit
    // alive for good, and its destructor would never run.
    const std::weak_ptr<SurfaceDevice> weak = unit;
    unit->startReading(
        [this, weak](const QByteArray& report) {
            if (const auto held = weak.lock()) input(held, report);
        },
        [this, weak] {
            if (const auto held = weak.lock()) removed(held);
        });
    setLastEvent(L("%1 verbonden").arg(unit->modelName()));
    // The opening reports are queued before the first refresh, and the queue keeps that order. The
    // caches of a new unit are empty, so this refresh sends the state of every key.
    if (std::holds_alternative<XKeysModel>(kind)) {
        for (const QByteArray& report : XKeysReports::opening())
            unit->send(report, SurfaceDevice::ReportType::output, 0);
    } else {
        unit->send(StreamDeckReports::brightness(), SurfaceDevice::ReportType::feature, 3);
    }
    refresh(*unit);
}

void SurfaceManager::note(const QString& key, const QString& text) {
    // The wait is renewed before the check below, so a unit reported earlier also stays out of the
    // scans for the next hour.
    retryAfter[key] = Clock::elapsed() + unsupportedRetrySeconds;
    if (reported.contains(key)) return;
    reported.insert(key);
    setProblem(text);
}

void SurfaceManager::input(const std::shared_ptr<SurfaceDevice>& unit, const QByteArray& report) {
    const auto found = open.find(unit->key);
    // Compares the unit as well as its key: a report posted before an unplug can arrive when
    // another unit is already open under the same key.
    if (found == open.end() || found->second != unit || report.isEmpty()) return;
    if (const auto* model = std::get_if<XKeysModel>(&unit->kind)) handleXKeys(*unit, *model, report);
    else handleStreamDeck(*unit, std::get<StreamDeckModel>(unit->kind), report);
}

void SurfaceManager::removedPath(const QString& path) {
    for (const auto& [key, unit] : open)
        if (unit->path == path) return removed(unit);
}

// One unplug can be told twice, by the reader and by the backend. Whichever comes second no longer
// finds the unit in `open` and changes nothing.
void SurfaceManager::removed(const std::shared_ptr<SurfaceDevice>& unit) {
    const auto found = open.find(unit->key);
    if (found == open.end() || found->second != unit) return; // already gone
    // The argument may be the map's own pointer, which the erase below destroys, so a copy is
    // held.
    const std::shared_ptr<SurfaceDevice> leaving = unit;
    leaving->held.clear(); // nothing is carried out for keys still down
    leaving->retire();
    open.erase(found);
    // Letting go of the last pointer here would run the destructor, which makes the main thread
    // wait for the queued writes and the reader.
    retired.push_back(leaving);
    setLastEvent(L("%1 losgekoppeld").arg(leaving->modelName()));
    publishDevices();
}

void SurfaceManager::dropClosedUnits() {
    std::erase_if(retired, [](const std::shared_ptr<SurfaceDevice>& unit) { return unit->closed(); });
}

void SurfaceManager::refreshAll() {
    // A unit can go while its neighbours refresh (a press pulls it out of a page), so
    // the list is taken first.
    std::vector<std::shared_ptr<SurfaceDevice>> units;
    for (const auto& [key, unit] : open) units.push_back(unit);
    for (const auto& unit : units) refresh(*unit);
}

void SurfaceManager::refresh(SurfaceDevice& unit) {
    if (const auto* model = std::get_if<XKeysModel>(&unit.kind)) refreshXKeys(unit, *model);
    else refreshStreamDeck(unit, std::get<StreamDeckModel>(unit.kind));
}

void SurfaceManager::publishDevices() {
    QList<SurfaceInfo> list;
    for (const auto& [key, unit] : open) list.append(infoOf(*unit));
    // The map yields units by key, and the stable sort keeps that order among units of the same
    // model, so the list does not shuffle between scans.
    std::stable_sort(list.begin(), list.end(),
                     [](const SurfaceInfo& a, const SurfaceInfo& b) { return a.name < b.name; });
    if (list == deviceList) return;
    deviceList = list;
    emit devicesChanged();
}

void SurfaceManager::setLastEvent(const QString& text) {
    // Pressing the same key twice gives the same text and therefore one signal.
    if (event == text) return;
    event = text;
    emit lastEventChanged();
}

void SurfaceManager::setProblem(std::optional<QString> text) {
    // Two empty problems count as equal, so clearing what is already clear emits nothing.
    if (currentProblem == text) return;
    currentProblem = std::move(text);
    emit problemChanged();
}

} // namespace vorn
