#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"

#include <QGuiApplication>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace vorn {

Station& Station::shared() {
    static Station* instance = new Station; // lives until the process ends, never rebuilt
    return *instance;
}

const std::vector<BusID>& Station::cartBuses() {
    static const std::vector<BusID> list{BusID::cart1, BusID::cart2, BusID::cart3, BusID::cart4};
    return list;
}

std::vector<DeckPlayer*> Station::carts() const {
    std::vector<DeckPlayer*> list;
    for (const auto& deck : cartDecks) list.push_back(deck.get());
    return list;
}

Station::Station() : Station(Options()) {}

// The start, step by step; each step ends before the next begins.
Station::Station(Options given) : options(std::move(given)) {
    if (!options.timers) {
        options.timers = &RepeatingTimer::start;
        singleShots = true;
    }
    createBuses();
    createDecks();
    readSettings();
    routeTable = loadRoutes();
    safe = options.safeStartAsked ? options.safeStartAsked() : safeStartRequested();
    applyRoutesAtStart();
    refreshBusErrors();
    startDeviceWatch();
    if (safe) {
        AppLog::shared().log(AppLog::Kind::warning,
                             L("Veilige start (Alt): alle uitgangen op de systeemuitgang. Kies de interfaces "
                               "opnieuw bij Instellingen → Audio."));
        std::weak_ptr<bool> living = alive;
        QMetaObject::invokeMethod(
            this, [this, living] { if (!living.expired()) showSafeStartAlert(); }, Qt::QueuedConnection);
    }
    installDeckCallbacks();
    readPFLTargets();
    bank->onChange = [this, living = std::weak_ptr<bool>(alive)] {
        if (!living.expired()) scheduleSave();
    };
    activity = std::make_unique<ProcessActivity>(Product::name, L("Vorn playout"));
    restoreState();
    TrackDatabase::shared().maintenanceIfDue();
    scheduleTagReread();
    connectLibraryReread();
    std::weak_ptr<bool> living = alive;
    timer = startTimer(tickMilliseconds, [this, living] {
        if (!living.expired()) tick();
    });
}

Station::~Station() {
    // A write asked for at the end of this turn (an air start, an aired item with its
    // history row) is not dropped with the station.
    if (atOnceAsked) saveNow();
    *alive = false;
    timer.reset();
    deviceWatch.reset();
    gapWork.reset();
    pendingWork.clear();
    // Decks before their buses: a deck leaves its bus's engine as it goes.
    previewNextDeck.reset();
    pflDeck.reset();
    previewDeck.reset();
    cartDecks.clear();
    bank.reset();
    deckB.reset();
    deckA.reset();
    buses.clear();
}

void Station::createBuses() {
    for (const BusID id : allBusIDs()) {
        auto bus = std::make_unique<OutputBus>(id);
        if (options.offline) {
            // Rendered on demand by the owner, at the rate of the test server.
            const AudioFormat format{48000, 2};
            AudioEngine& engine = bus->engine();
            engine.enableManualRenderingMode(format, maximumRenderFrames);
            engine.connect(*bus->mixer(), *bus->meterNode(), format);
            engine.connect(*bus->meterNode(), engine.outputNode(), format);
            engine.start();
        }
        buses.emplace(id, std::move(bus));
    }
}

void Station::createDecks() {
    auto make = [this](const QString& name, BusID id) {
        auto deck = std::make_unique<DeckPlayer>(name, *buses.at(id));
        if (options.offline) deck->setRendersOffline(true);
        deck->setTimerFactory(options.timers);
        return deck;
    };
    deckA = make(QStringLiteral("A"), BusID::playerA);
    deckB = make(QStringLiteral("B"), BusID::playerB);
    for (int n = 1; n <= 4; ++n)
        cartDecks.push_back(make(QStringLiteral("Cart %1").arg(n), cartBuses()[size_t(n - 1)]));
    bank = std::make_unique<JingleBank>(*buses.at(BusID::jingles), [this](DeckPlayer& deck) { prepareDeck(deck); });
    previewDeck = make(QStringLiteral("Preview"), BusID::preview);
    previewNextDeck = make(QStringLiteral("Preview 2"), BusID::preview);
    pflDeck = make(QStringLiteral("PFL"), BusID::preview);
}

void Station::applyRoutesAtStart() {
    std::weak_ptr<bool> living = alive;
    for (auto& [id, bus] : buses) {
        const BusID busID = id;
        bus->onEngineReset = [this, living, busID] {
            if (!living.expired()) reapply(busID);
        };
        // A unit that opens after the start shows its error (or its lack of one) then.
        bus->onUnitStarted = [this, living] {
            if (!living.expired()) refreshBusErrors();
        };
        if (options.offline) continue;
        // Safe start plays everything on the system output; the stored routes stay.
        // The units open one after another while the start goes on: nothing on the
        // way to the first screen waits for the audio server.
        bus->applyWithoutWaiting(safe ? BusRoute{} : routeTable.value(id, BusRoute{}));
    }
}

void Station::installDeckCallbacks() {
    std::weak_ptr<bool> living = alive;
    for (DeckPlayer* deck : {deckA.get(), deckB.get()}) {
        deck->onFinished = [this, living](DeckPlayer& d) {
            if (!living.expired()) mainPlayerFinished(d);
        };
        deck->onLoadFailed = [this, living](DeckPlayer&, const PlaylistItem& item) {
            if (living.expired()) return;
            AppLog::shared().log(AppLog::Kind::error, L("Kan bestand niet openen: %1").arg(item.url.path()));
            setStatus(item.id, PlaylistItem::Status::error);
            loadIdleDecks();
        };
    }
    for (const auto& deck : cartDecks)
        deck->onFinished = [this, living](DeckPlayer& d) {
            if (!living.expired()) endPFLIfNeeded(d);
        };
    pflDeck->onFinished = [this, living](DeckPlayer&) {
        if (living.expired()) return;
        statusSignal.notify();
        pflSourceDeck = nullptr;
    };
    installJingleCallbacks();
}

void Station::readPFLTargets() {
    const auto document = Settings::json(Keys::pflTargets);
    if (!document || !document->isObject()) return;
    pflTargetTable = BusRoute::pflTargetsFromJson(document->object());
}

void Station::scheduleTagReread() {
    if (Settings::integer(Keys::tagReaderVersion, 0) >= currentTagReaderVersion) return;
    std::weak_ptr<bool> living = alive;
    runLater(1.5, [this, living] {
        if (living.expired()) return;
        // Only the database knows which items a person edited: without it the files would
        // replace their marks and titles. The re-read then waits for a start at which the
        // database opens. Asked off the main thread, which never waits for the opening.
        itemWork.async([this, living] {
            if (!TrackDatabase::shared().isOpen()) return;
            MainThread::post([this, living] {
                if (!living.expired()) rereadAfterUpgrade();
            });
        });
    });
}

void Station::rereadAfterUpgrade() {
    Settings::setInteger(Keys::tagReaderVersion, currentTagReaderVersion);
    if (options.rereadTags) {
        options.rereadTags();
        return;
    }
    rereadTags(std::nullopt);
    Library::shared().rereadAllTags();
}

bool Station::safeStartRequested() {
    if (qEnvironmentVariable("VORN_SAFE_START") == QLatin1String("1")) return true;
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void Station::showSafeStartAlert() {
    if (options.safeStartAlert) {
        options.safeStartAlert();
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox box(QMessageBox::Warning, L("Veilige start"),
                    L("Veilige start"), QMessageBox::Ok);
    box.setInformativeText(L("Alle uitgangen spelen nu via de systeemuitgang van Linux. Je gekozen interfaces "
                             "zijn bewaard: kies ze opnieuw bij Instellingen → Audio als de interface weer "
                             "werkt."));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

RepeatingTimer::Handle Station::startTimer(int milliseconds, std::function<void()> tick) {
    return options.timers(milliseconds, std::move(tick));
}

RepeatingTimer::Handle Station::after(double seconds, std::function<void()> task) {
    return once(seconds, std::move(task), nullptr);
}

RepeatingTimer::Handle Station::once(double seconds, std::function<void()> task, std::shared_ptr<bool> fired) {
    if (!fired) fired = std::make_shared<bool>(false);
    const int ms = std::max(0, int(std::lround(std::isfinite(seconds) ? seconds * 1000.0 : 0.0)));
    auto act = [fired, task = std::move(task)] {
        if (*fired) return;
        *fired = true;
        task();
    };
    if (singleShots) {
        // A precise single shot: a repeating timer of 0 ms would keep the main loop
        // busy until it is dropped. Dropping the handle is the cancel.
        auto shot = std::make_unique<QTimer>();
        shot->setSingleShot(true);
        shot->setTimerType(Qt::PreciseTimer);
        QObject::connect(shot.get(), &QTimer::timeout, shot.get(), act);
        shot->start(ms);
        return shot;
    }
    // An injected factory gives repeating timers that act once, so the same delays
    // run on the tests' simulated clock.
    return startTimer(ms, std::move(act));
}

void Station::runLater(double seconds, std::function<void()> task) {
    // Timers that already acted are dropped here, never inside their own tick.
    std::erase_if(pendingWork, [](const Work& work) { return *work.fired; });
    auto fired = std::make_shared<bool>(false);
    pendingWork.push_back({fired, once(seconds, std::move(task), fired)});
}

} // namespace vorn
