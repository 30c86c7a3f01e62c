#include "App/AppDelegate.h"

#include "Audio/Decks/DecoderFrameSource.h"
#include "Audio/Programme/PerfMonitor.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Broadcast/NowPlaying.h"
#include "Broadcast/ProgramLogger.h"
#include "Broadcast/StereoToolLink.h"
#include "Broadcast/StreamEncoder.h"
#include "Broadcast/StreamMonitor.h"
#include "Console/DHDControl.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Keychain.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/OnAir.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/FolderWatcher.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/Backtime.h"
#include "Playout/SilenceMonitor.h"
#include "Playout/Station/Station.h"
#include "Plugins/PluginManager.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/FetchScheduler.h"
#include "Scheduling/WeekPlanStore.h"
#include "Surfaces/MIDIControl.h"
#include "Surfaces/OnAirScreenLink.h"
#include "Surfaces/RemoteControl.h"
#include "Surfaces/SurfaceManager.h"
#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"
#include "Views/Editor/EditorWindow.h"
#include "Views/Editor/VoiceTrackView.h"
#include "Views/Events/EventsView.h"
#include "Views/Kit/MessageBoxWidth.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/FileEditorWindow.h"
#include "Views/Library/LibraryPickerView.h"
#include "Views/Library/LibraryView.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Log/LogView.h"
#include "Views/Main/StreamDialog.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/Traffic/TrafficView.h"

#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

namespace vorn {

AppDelegate::AppDelegate(std::function<Station&()> station)
    : stationOf(station ? std::move(station) : std::function<Station&()>(&Station::shared)) {}

void AppDelegate::applicationWillFinishLaunching() {
    // Windows here never group into tabs, so there is nothing to switch off; the
    // language bundle goes in before any window shows text.
    AppLanguage::shared();
}

void AppDelegate::applicationDidFinishLaunching() {
    // Every measure (loudness, intro, tempo, waveform) reads files through the decoder
    // the decks play with, so it is in place before the station loads anything.
    DecoderFrameSource::install();
    Station& station = stationOf();
    wireHooks(station);
    // What the rows reach exists before they run: the Stereo Tool row restarts the
    // processed output and asks both for their rates. The programme input comes with
    // it; its creation reads the programme-input settings and, when enabled, starts the
    // input on the main queue, so after the services (and its hooks are in place by then).
    ProgramInput& input = ProgramInput::shared();
    ProcessedOutput::shared();
    startServices();
    ProgramInput::Hooks hooks;
    hooks.setBusFall = [&station](double dBPerSecond) {
        for (const BusID id : allBusIDs()) station.bus(id).setCachedFall(dBPerSecond);
    };
    hooks.updateMonitorPump = [] { StreamEncoder::shared().updateMonitorPump(); };
    hooks.streamMonitorEnabled = [] { return StreamMonitor::shared().enabled(); };
    hooks.restartStreamMonitor = [] { StreamMonitor::shared().restart(); };
    input.setHooks(std::move(hooks));
    for (const BusID id : allBusIDs()) station.bus(id).setCachedFall(input.fallRate());
}

// What the remote control and the traffic window read of the traffic service.
void AppDelegate::wireTraffic() {
    RemoteControl::Hooks remote;
    remote.traffic = [](bool refresh) {
        if (refresh) TrafficInfo::shared().refreshSoon();
        return TrafficInfo::shared().statusJSON();
    };
    remote.trafficKeys = [] {
        const auto stamp = [](const std::optional<QDateTime>& moment) {
            return moment ? moment->toMSecsSinceEpoch() : qint64(0);
        };
        QJsonObject keys = RemoteControl::defaultTrafficKeys();
        keys.insert(QStringLiteral("trafficOpened"), stamp(TrafficInfo::shared().openedAt()));
        keys.insert(QStringLiteral("trafficClosed"), stamp(TrafficInfo::shared().closedAt()));
        return keys;
    };
    RemoteControl::shared().setHooks(std::move(remote));

    AuxWindows::Contents windows = AuxWindows::shared().contents();
    windows.trafficOpened = [] {
        TrafficInfo::shared().setOpenedAt(Clock::now());
        TrafficInfo::shared().refreshSoon();
    };
    windows.trafficClosed = [] { TrafficInfo::shared().setClosedAt(Clock::now()); };
    windows.traffic = [](const AuxClose&) { return new TrafficView; };
    AuxWindows::shared().setContents(std::move(windows));

    ServiceHooks::Services topBar;
    topBar.trafficSummary = [](const QString& province, int minKm, int minDelay) {
        return topBarTraffic(TrafficInfo::shared().summary(province, minKm, minDelay));
    };
    topBar.trafficItems = [] {
        std::vector<ServiceHooks::TrafficItem> shown;
        for (const TrafficInfo::Item& item : TrafficInfo::shared().items()) shown.push_back(topBarTrafficItem(item));
        return shown;
    };
    topBar.trafficError = [] { return TrafficInfo::shared().error(); };
    ServiceHooks::shared().setServices(std::move(topBar));
    // The summary changes with the list and with its time (off and on again).
    for (const auto changed : {&TrafficInfo::itemsChanged, &TrafficInfo::updatedChanged, &TrafficInfo::errorChanged})
        QObject::connect(&TrafficInfo::shared(), changed, &ServiceHooks::shared(), &ServiceHooks::trafficChanged,
                         Qt::UniqueConnection);
}

ServiceHooks::TrafficItem AppDelegate::topBarTrafficItem(const TrafficInfo::Item& item) {
    using Kind = ServiceHooks::TrafficItem::Kind;
    const Kind kind = item.kind == TrafficInfo::Item::Kind::accident  ? Kind::accident
                      : item.kind == TrafficInfo::Item::Kind::closure ? Kind::closure
                                                                      : Kind::jam;
    return {item.id, kind, item.road, item.from, item.to, item.between, item.km, item.delay};
}

ServiceHooks::TrafficSummary AppDelegate::topBarTraffic(const TrafficInfo::Summary& summary) {
    using Level = TrafficInfo::Level;
    using Shown = ServiceHooks::TrafficLevel;
    const Shown level = summary.level == Level::heavy      ? Shown::heavy
                        : summary.level == Level::moderate ? Shown::jams
                        : summary.level == Level::clear    ? Shown::clear
                                                           : Shown::noData;
    return {level, summary.files, summary.km};
}

// What the services below the station read of it, filled in once the station exists.
void AppDelegate::wireHooks(Station& station) {
    OnAir::Hooks onAir = OnAir::shared().hooks();
    onAir.mainDecks = [&station] {
        std::vector<OnAir::MainDeck> decks;
        for (DeckPlayer* deck : {&station.playerA(), &station.playerB()})
            decks.push_back({deck->state() == DeckPlayer::State::playing, deck->isPFL(), deck->item()});
        return decks;
    };
    onAir.nowPlayingStarted = [](const PlaylistItem& item) { NowPlaying::shared().started(item); };
    onAir.nowPlayingStoppedAll = [] { NowPlaying::shared().stoppedAll(); };
    OnAir::shared().setHooks(std::move(onAir));

    PerfMonitor::Hooks perf;
    perf.buses = [&station] {
        std::vector<OutputBus*> list;
        for (const BusID id : allBusIDs()) list.push_back(&station.bus(id));
        return list;
    };
    perf.installOverloadListener = &PerfMonitor::jackOverloadListener;
    PerfMonitor::shared().setHooks(std::move(perf));

    Library::Hooks library = Library::shared().installedHooks(); // the station filled in its re-read
    library.applyIntro = [&station](const QString& path, double introEnd) { station.applyIntro(path, introEnd); };
    Library::shared().setHooks(std::move(library));
    TrackInfoStore::shared().connectLibrary(Library::shared());

    RemoteControl::Hooks remote;
    remote.status = [&station] { return RemoteControl::status(station, SilenceMonitor::shared()); };
    remote.perform = [&station](const RemoteControl::Command& command) {
        return RemoteControl::carryOut(command, station, SilenceMonitor::shared());
    };
    RemoteControl::shared().setHooks(std::move(remote));
    wireTraffic();

    // The on-air screen's lines go out through the now-playing publisher's UDP sender,
    // whose resend sends the link's lines again; the silence monitor raises its warning.
    OnAirScreenLink::Hooks screen;
    screen.send = [](const QString& line) { NowPlaying::shared().sendOAS(line); };
    screen.encoderPhase = [] {
        switch (StreamEncoder::shared().phase().kind) {
        case StreamEncoder::Phase::Kind::waiting: return OnAirScreenLink::EncoderPhase::waiting;
        case StreamEncoder::Phase::Kind::connecting: return OnAirScreenLink::EncoderPhase::connecting;
        case StreamEncoder::Phase::Kind::live: return OnAirScreenLink::EncoderPhase::live;
        case StreamEncoder::Phase::Kind::off: break;
        }
        return OnAirScreenLink::EncoderPhase::off;
    };
    screen.upcoming = []() -> std::optional<OnAirScreenLink::UpcomingEvent> {
        const auto& next = EventScheduler::shared().upcoming();
        if (!next) return std::nullopt;
        return OnAirScreenLink::UpcomingEvent{next->event.id, next->at};
    };
    OnAirScreenLink::shared().setHooks(std::move(screen));
    // Qt makes a connection to a lambda unique only by refusing it, so this one is made
    // once per process, as both services live that long.
    static const QMetaObject::Connection consoleLogics =
        QObject::connect(&DHDControl::shared(), &DHDControl::logicChanged, &OnAirScreenLink::shared(),
                         [](int logic, bool on) { OnAirScreenLink::shared().consoleLogic(logic, on); });
    NowPlaying::Hooks nowPlaying;
    nowPlaying.resendScreen = [] { OnAirScreenLink::shared().resendAll(); };
    NowPlaying::shared().setHooks(std::move(nowPlaying));
    SilenceMonitor::Hooks silence;
    silence.warnOnAirScreen = [](bool on) {
        OnAirScreenLink::shared().warn(OnAirScreenLink::Warning::silence, on);
    };
    SilenceMonitor::shared().setHooks(std::move(silence));

    StreamDialog::install(station);
    PluginManager::shared().setHooks(PluginManager::hooksFor([&station]() -> Station& { return station; }));

    // The bars above the station: the plug-in meters, the encoder's badge and the Stereo Tool button.
    ServiceHooks::Services bars;
    bars.plugins = [] { return topBarPlugins(PluginManager::shared()); };
    bars.encoderPhase = [] {
        using Shown = ServiceHooks::EncoderPhase::Kind;
        const StreamEncoder::Phase& phase = StreamEncoder::shared().phase();
        switch (phase.kind) {
        case StreamEncoder::Phase::Kind::waiting:
            return ServiceHooks::EncoderPhase{Shown::waiting, phase.reason};
        case StreamEncoder::Phase::Kind::connecting:
            return ServiceHooks::EncoderPhase{Shown::connecting, {}};
        case StreamEncoder::Phase::Kind::live:
            return ServiceHooks::EncoderPhase{Shown::live, {}};
        case StreamEncoder::Phase::Kind::off:
            break;
        }
        return ServiceHooks::EncoderPhase{};
    };
    bars.openStereoTool = [] { StereoToolLink::shared().open(); };
    bars.upcoming = [] { return topBarUpcoming(EventScheduler::shared()); };
    ServiceHooks::shared().setServices(std::move(bars));
    QObject::connect(&EventScheduler::shared(), &EventScheduler::upcomingChanged, &ServiceHooks::shared(),
                     &ServiceHooks::upcomingChanged, Qt::UniqueConnection);
    QObject::connect(&PluginManager::shared(), &PluginManager::changed, &ServiceHooks::shared(),
                     &ServiceHooks::pluginsChanged, Qt::UniqueConnection);
    QObject::connect(&StreamEncoder::shared(), &StreamEncoder::phaseChanged, &ServiceHooks::shared(),
                     &ServiceHooks::encoderChanged, Qt::UniqueConnection);

    AuxWindows::Contents windows = AuxWindows::shared().contents();
    windows.log = [](const AuxWindows::AuxClose&) { return new LogView; };
    windows.library = [&station](const AuxWindows::AuxClose&) { return new LibraryView(station); };
    windows.events = [](const AuxWindows::AuxClose&) { return new EventsView; };
    windows.libraryPicker = [](const LibraryPickerView::OnPick& onPick, const AuxWindows::AuxClose& close) {
        return new LibraryPickerView(onPick, close);
    };
    windows.fileEditor = [&station](const QUrl& url, const AuxWindows::AuxClose& close) {
        return new FileEditorWindow(station, url, close);
    };
    windows.voiceTrack = [&station](const QUuid& afterID, const AuxWindows::AuxClose& close) {
        return new VoiceTrackView(station, afterID, close);
    };
    windows.editor = [&station](const QUuid& id, const AuxWindows::AuxClose& close) {
        return new EditorWindow(station, id, close);
    };
    AuxWindows::shared().setContents(std::move(windows));

    // The bus meters of the views read the station's buses, which the station's layer
    // cannot hand to the kit itself.
    for (const BusID id : allBusIDs()) MeterView::registerBus(&station.bus(id));
}

std::vector<AppDelegate::Service> AppDelegate::services() {
    // The order is the start order; a service a later part of the program builds takes
    // its row here when it exists.
    return {
        {QStringLiteral("SurfaceManager"), [] { SurfaceManager::shared().start(); }, {}},
        {QStringLiteral("BacktimeStore"), [] { BacktimeStore::shared().start(); }, {}},
        {QStringLiteral("NowPlaying"), [] { NowPlaying::shared().start(); }, {}},
        {QStringLiteral("OnAirScreenLink"), [] { OnAirScreenLink::shared().start(); }, {}},
        {QStringLiteral("MIDIControl"), [] { MIDIControl::shared().start(); }, {}},
        {QStringLiteral("RemoteControl"), [] { RemoteControl::shared().restart(); }, {}},
        {QStringLiteral("StereoTool"), [] { StereoTool::shared().restart(); }, &StereoTool::enabled},
        // Started behind the programme input's own start on the main queue, which the
        // input's creation posted before this table runs: it finds its input running.
        {QStringLiteral("StreamEncoder"), [] { MainThread::post([] { StreamEncoder::shared().start(); }); },
         [] { return Settings::flag(QStringLiteral("enc.enabled"), false); }},
        {QStringLiteral("StreamMonitor"), [] { StreamMonitor::shared().restart(); },
         [] { return StreamMonitor::shared().enabled(); }},
        {QStringLiteral("ProgramLogger"), [] { ProgramLogger::shared().start(); },
         [] { return Settings::flag(QStringLiteral("logger.enabled"), false); }},
        {QStringLiteral("EventScheduler"), [] { EventScheduler::shared().start(); }, {}},
        {QStringLiteral("FetchScheduler"), [] { FetchScheduler::shared().start(); }, {}},
        {QStringLiteral("DHDControl"), [] { DHDControl::shared().start(); }, {}},
        {QStringLiteral("SilenceMonitor"), [] { SilenceMonitor::shared().start(); }, {}},
        {QStringLiteral("TrafficSpeech"),
         [] { QThreadPool::globalInstance()->start([] { TrafficSpeech::removeOldGoogleKey(); }); }, {}},
        {QStringLiteral("TrafficInfo"), [] { TrafficInfo::shared().start(); }, {}},
        {QStringLiteral("PluginManager"), [] { PluginManager::shared().start(); }, {}},
        {QStringLiteral("WeekPlanStore"), [] { WeekPlanStore::shared().start(); }, {}},
        {QStringLiteral("Library"),
         [] {
             Library::shared().reload();
             // Follows the library's folder list from its first publication on.
             FolderWatcher::shared();
         },
         {}},
        {QStringLiteral("StartLine"),
         [] { AppLog::shared().log(AppLog::Kind::info, startLine(Product::version())); }, {}},
    };
}

QStringList AppDelegate::run(const std::vector<Service>& table) {
    QStringList startedNames;
    for (const Service& service : table) {
        if (service.condition && !service.condition()) continue;
        service.start();
        startedNames << service.name;
    }
    return startedNames;
}

void AppDelegate::startServices() {
    if (started) return;
    started = true;
    run(services());
}

std::optional<ServiceHooks::UpcomingEvent> AppDelegate::topBarUpcoming(const EventScheduler& scheduler) {
    const auto& next = scheduler.upcoming();
    if (!next) return std::nullopt;
    return ServiceHooks::UpcomingEvent{next->event.name, ScheduledEvent::label(next->event.kind),
                                      next->event.summary(), next->at};
}

ServiceHooks::Plugins AppDelegate::topBarPlugins(const PluginManager& manager) {
    ServiceHooks::Plugins summary;
    summary.hasPlugins = manager.hasPlugins();
    for (const PluginTarget& target : PluginTarget::all()) {
        const auto chain = manager.chains().find(target);
        if (chain == manager.chains().end() || chain->second.empty()) continue;
        const auto latency = manager.latency().find(target);
        const double seconds = latency == manager.latency().end() ? 0 : latency->second;
        summary.targets.push_back({target.displayName(), int(chain->second.size()), seconds});
        if (!target.isStream() && latency != manager.latency().end())
            summary.maxLatency = std::max(summary.maxLatency.value_or(0), seconds);
    }
    return summary;
}

QString AppDelegate::startLine(const QString& version) {
    return L("Vorn Playout %1 gestart").arg(version.isEmpty() ? QStringLiteral("?") : version);
}

bool AppDelegate::confirmQuit(QWidget* window) {
    QMessageBox alert(window);
    Theme::applyDarkScheme(&alert);
    alert.setIcon(QMessageBox::Critical);
    alert.setTextFormat(Qt::PlainText);
    alert.setText(L("Er speelt nog audio"));
    alert.setInformativeText(L("Weet je zeker dat je Vorn wilt afsluiten? De uitzending stopt dan."));
    // One role for both keeps them in the stated order on every desktop's button layout.
    QPushButton* stay = alert.addButton(L("Niet afsluiten"), QMessageBox::ActionRole);
    QPushButton* quit = alert.addButton(L("Afsluiten"), QMessageBox::ActionRole);
    alert.setDefaultButton(stay);
    alert.setEscapeButton(stay);
    widenMessageBox(alert, 380);
    // Only the main window waits for the answer: timers, meters and the other windows go on.
    if (window) alert.setWindowModality(Qt::WindowModal);
    alert.exec();
    return alert.clickedButton() == quit;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate(QWidget* window, bool ask) {
    // The state file is on disk before anything else happens, whatever the answer.
    stationOf().saveNow();
    Station::flushSave();
    PluginManager::shared().saveStates();
    if (!ask || !stationOf().isAnythingPlaying()) return TerminateReply::now;
    return askToQuit(window) ? TerminateReply::now : TerminateReply::cancel;
}

void AppDelegate::applicationWillTerminate() {
    // A keyring that stalls or waits for its unlock prompt holds up no thread that ends.
    Keychain::endCalls();
    PluginManager::shared().shutdown();
    drainQueues();
    if (!PluginManager::vst3ModulesLoaded()) return;
    // Plug-in code in the process may not survive the normal teardown (its static
    // objects, its threads): everything is on disk, so the process ends here.
    AppLog::shared().log(AppLog::Kind::info, L("Vorn Playout afgesloten"));
    AppLog::shared().queue().sync([] {});
    endProcess(0);
}

// Everything queued reaches the disk before the process ends: the programme logger's
// hour file, the database's writes, the settings and the log (the objects that own those
// queues live for the whole run and are never destroyed, so nothing else would wait for them).
void AppDelegate::drainQueues() {
    // The hour file is closed with everything the logger was given.
    ProgramLogger::shared().stop();
    ProgramLogger::shared().queue().sync([] {});
    Station::flushSave();
    Station::flushHistory(); // the owed history rows reach the database's queue
    TrackDatabase::shared().callOffMaintenance();
    if (!TrackDatabase::shared().waitForWrites())
        AppLog::shared().log(AppLog::Kind::error,
                             L("Afgesloten met %1 niet bewaarde databasewijzigingen")
                                 .arg(TrackDatabase::shared().pendingWriteCount()));
    Settings::sync();
    AppLog::shared().queue().sync([] {});
}

} // namespace vorn
