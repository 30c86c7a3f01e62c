/*
 * Holds the console's settings and lists in memory and in storage, opens the chosen transport and
 * brings what the transports report back to this object. Construction builds the serial line and
 * both network clients, loads the stored state and then installs the network callbacks; nothing is
 * opened until start(), reconnect() or a setter that reconnects runs. reconnect() first closes all
 * three transports and then opens at most the chosen one. The setters for host, TLS and API mixer
 * only store and signal, so a new value reaches the link at the next reconnect. The mappings,
 * outputs and links are stored together by save().
 */
#include "Console/DHDControl.h"

#include "Console/DHDSerialLine.h"
#include "Core/AppLanguage.h"
#include "Core/ChangeNotifier.h"
#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"

#include <QLocale>
#include <QPointer>
#include <cstring>
#include <limits>

namespace vorn {

namespace {

// strerror() answers in the locale's encoding, from storage a later call may overwrite, so the
// text is copied into a QString at once.
QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A stored whole number within int range, else 0.
int storedInt(const QString& key) {
    // Read as 64 bits and checked before narrowing: 3000000000 would otherwise wrap to
    // -1294967296, and here it gives 0.
    const qint64 stored = Settings::integer(key, 0);
    return stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max() ? 0
                                                                                                : int(stored);
}

} // namespace

DHDControl& DHDControl::shared() {
    // Never deleted, so the destructor does not run at exit.
    static DHDControl* instance = new DHDControl(Options{}); // lives for the whole run
    return *instance;
}

// The stored state is loaded before anyone can connect to the signals, so a change made while
// loading is seen by reading the getters, not by a signal.
DHDControl::DHDControl(Options options)
    : statusText(L("Uit")), checksumText(L("Nog geen berichten ontvangen")),
      stationOf(std::move(options.station)), deviceRoot(std::move(options.deviceRoot)),
      ecpPort(options.ecpPort), ecp(std::make_unique<DHDECPSocket>(options.ecp)),
      apiClient(std::make_unique<DHDControlAPI>(options.api)) {
    // The line's queue hands everything on to the main thread and never waits for it.
    const QPointer<DHDControl> self(this);
    DHDSerialLine::Handlers handlers;
    // The block is moved into the posted closure. The pointer is tested inside that closure, on
    // the main thread, because the object can be destroyed between the post and its run.
    handlers.block = [self](std::vector<uint8_t> block, uint8_t terminator) {
        MainThread::post([self, block = std::move(block), terminator] {
            if (self) self->handleFrame(block, terminator);
        });
    };
    // Replies are only logged: any kind but nak reads as an ACK, and nothing is sent again from
    // here.
    handlers.reply = [self](DHDSerial::Received::Kind kind) {
        MainThread::post([self, kind] {
            if (!self) return;
            self->log(kind == DHDSerial::Received::Kind::nak ? L("← NAK (tafel weigerde ons blok)")
                                                             : L("← ACK"));
        });
    };
    // The number of the opening travels with the error, so that lineLost() can tell a loss of the
    // current opening from one that was still waiting in the main thread's queue.
    handlers.lost = [self](int error, uint64_t opening) {
        MainThread::post([self, error, opening] {
            if (self) self->lineLost(error, opening);
        });
    };
    line = std::make_unique<DHDSerialLine>(std::move(handlers));
    loadStored();
    installTransportCallbacks();
}

// Each callback holds the service weakly and acts only while its transport is the chosen one.
void DHDControl::installTransportCallbacks() {
    const QPointer<DHDControl> self(this);
    // The status is set before the connected flag, so a slot on connectedChanged already reads the
    // new text.
    ecp->onState = [self](const QString& text, bool up) {
        if (!self || self->chosenTransport != Transport::ecpTCP) return;
        self->setStatus(text);
        self->setConnected(up);
        self->log(text);
    };
    // No trust is passed, so a block from ECP gets handleBlock()'s default, full.
    ecp->onBlock = [self](uint32_t id, const std::vector<uint8_t>& data) {
        if (self && self->chosenTransport == Transport::ecpTCP)
            self->handleBlock(id, data, QStringLiteral("TCP"));
    };
    apiClient->onState = [self](const QString& text, bool up) {
        if (!self || self->chosenTransport != Transport::controlAPI) return;
        self->setStatus(text);
        self->setConnected(up);
        if (up) { // every row again at the next tick; the links take a fresh baseline
            self->linkState.clear();
            self->lastSent.clear();
        }
        self->log(text);
    };
    // Logged whichever transport is chosen, unlike the client's state.
    apiClient->onLog = [self](const QString& text) {
        if (self) self->log(text);
    };
    // Both maps are replaced whole, so a name absent from the new read disappears, and one signal
    // covers the two. close() does not clear them: the names outlive the link.
    apiClient->onNames = [self](const QMap<int, QString>& logics, const QMap<int, QString>& faders) {
        if (!self) return;
        self->apiLogicNames = logics;
        self->apiFaderLabels = faders;
        emit self->namesChanged();
    };
    apiClient->onInput = [self](const DHDControlAPI::Input& input) {
        if (self) self->handleInput(input);
    };
    apiClient->onKeyringFailed = [self] {
        if (self) self->watchKeyring();
    };
}

// A keyring that could not be read is read again when the Secret Service (re)appears.
// Watched from the first failure on: a daemon that appeared before it, during the read
// that failed, is the one that could not give the token.
void DHDControl::watchKeyring() {
    // One connection is enough for the whole run; without the flag each failed read would add
    // another, and one appearance of the service would then start several reads.
    if (keyringWatched) return;
    keyringWatched = true;
    connect(&Keychain::serviceAppeared(), &ChangeNotifier::changed, this,
            [this] { apiClient->keyringAppeared(); });
}

// Defined here because the header only declares DHDSerialLine, and its unique_ptr needs the
// complete type to delete it.
DHDControl::~DHDControl() = default;

// Looked up at each call, so constructing this object does not touch the shared station.
Station& DHDControl::station() const { return stationOf ? stationOf() : Station::shared(); }

// Writes the members directly where the setters would store the value again, signal it and, for
// some, reconnect. Only completed links go through a setter.
void DHDControl::loadStored() {
    isEnabled = Settings::flag(Keys::enabled, false);
    port = Settings::text(Keys::port, QString());
    consoleModel = modelFromString(Settings::text(Keys::model, QString()));
    chosenTransport = transportFromString(Settings::text(Keys::transport, QString()));
    coreHost = Settings::text(Keys::host, QString());
    useTLS = Settings::flag(Keys::apiTLS, true);
    mixer = storedInt(Keys::apiMixer);
    chosenExportMixer = storedInt(Keys::exportMixer);
    // The template must fit 32 bits; the program never writes one that does not.
    const qint64 storedID = Settings::integer(Keys::logicID, defaultLogicID);
    // A plain cast would turn 0x100000000 into 0; a value out of range gives the default template
    // instead.
    idTemplate = storedID < 0 || storedID > 0xFFFFFFFFLL ? defaultLogicID : uint32_t(storedID);

    // An export that does not decode is no export; its text stays until the next import
    // or clear-all replaces it.
    if (const std::optional<QJsonDocument> stored = Settings::json(Keys::exportData))
        if (std::optional<DHDExport> decoded = DHDExport::fromJson(*stored)) adoptExport(std::move(*decoded));

    // All three lists are read before any is written back; one that does not decode
    // counts as absent, and its text is kept aside at the first store.
    mappingList = keptMappings.read(&DHDMapping::decode).value_or(QList<DHDMapping>());
    outputList = keptOutputs.read(&DHDOutput::decode).value_or(QList<DHDOutput>());
    const QList<DHDPlayerLink> storedLinks = keptLinks.read(&DHDPlayerLink::decode).value_or(QList<DHDPlayerLink>());
    linkList = storedLinks;
    save();
    const QList<DHDPlayerLink> complete = DHDPlayerLink::completed(storedLinks);
    // Skipped when nothing was added, as setLinks() stores all three lists a second time.
    if (complete != storedLinks) setLinks(complete);
}

void DHDControl::save() {
    // Must come before the writes below, which replace the stored text. All three are kept aside
    // on any save, since all three lists are written even when one changed.
    for (KeptSetting* kept : {&keptMappings, &keptOutputs, &keptLinks}) kept->keepAside();
    Settings::setJson(Keys::mappings, DHDMapping::encode(mappingList));
    Settings::setJson(Keys::outputs, DHDOutput::encode(outputList));
    Settings::setJson(Keys::links, DHDPlayerLink::encode(linkList));
}

// A second call lists the ports and reconnects again, but the timer is made once.
void DHDControl::start() {
    refreshPorts();
    reconnect();
    if (tallyTimer) return;
    // Qt's timers fire while a menu is open or a slider is dragged, so the console
    // follows the players through those too. It runs for the rest of the process.
    tallyTimer = new QTimer(this);
    tallyTimer->setInterval(tallyMilliseconds);
    connect(tallyTimer, &QTimer::timeout, this, &DHDControl::updateOutputs);
    tallyTimer->start();
}

void DHDControl::reconnect() {
    // Closing comes first even when the transport stays the same, so a listener sees a live link
    // drop before it returns.
    close();
    if (!isEnabled) {
        setStatus(L("Uit"));
        return;
    }
    switch (chosenTransport) {
    case Transport::serial:
        openSerial();
        return;
    case Transport::ecpTCP:
    case Transport::controlAPI: {
        // Spaces around the host are dropped for the connection only; the stored text stays as
        // typed.
        const QString trimmedHost = coreHost.trimmed();
        if (trimmedHost.isEmpty()) {
            setStatus(L("Vul het IP-adres van de core in"));
            return;
        }
        if (chosenTransport == Transport::ecpTCP) {
            // start() gives no result here: the status and the connected flag follow from onState.
            ecp->start(trimmedHost, ecpPort);
            return;
        }
        // The token is read on the client's queue: a keyring that hangs must not hold
        // up the main thread. A missing or unreadable token comes back as its state.
        apiClient->startWithStoredToken(trimmedHost, useTLS, std::max(mixer, 0));
        return;
    }
    }
}

void DHDControl::openSerial() {
    if (port.isEmpty()) {
        setStatus(L("Kies een seriële poort"));
        return;
    }
    // Zero means open; anything else is an errno value. On failure the connected flag is still
    // false from the close() in reconnect().
    if (const int error = line->open(port)) {
        setStatus(L("Kan %1 niet openen (%2)").arg(port, errorText(error)));
        return;
    }
    setConnected(true);
    setStatus(L("Verbonden met %1 · 38400 8N1").arg(port));
    log(L("Poort geopend: %1").arg(port));
}

// The device went away under an open line: the line has closed itself, so nothing
// spins on it; the next reconnect opens it again.
void DHDControl::lineLost(int error, uint64_t opening) {
    // The loss was posted from the line's queue and may arrive late. If it names opening 4 while
    // the line is at 5, it must not mark the new link as lost; after a close() or a change of
    // transport it must not overwrite the status either.
    if (opening != line->opening() || chosenTransport != Transport::serial || !isConnected) return;
    setConnected(false);
    setStatus(L("Kan %1 niet openen (%2)").arg(port, errorText(error)));
}

// Stops all three, not just the chosen one: setTransport() has already changed the choice when
// this runs, so the transport that was open is no longer known. The status text is left to the
// caller.
void DHDControl::close() {
    line->close();
    ecp->stop();
    apiClient->stop();
    setConnected(false);
}

void DHDControl::refreshPorts() {
    const QStringList found = DHDSerialLine::ports(deviceRoot);
    // An unchanged list gives no signal, so this can be called repeatedly without disturbing its
    // listeners.
    if (found == portList) return;
    portList = found;
    emit portsChanged();
}

// Learning ends first, as the mapping it waits for is about to go. The links keep their row per
// bus and only lose their channel; transport, host and port stay as set.
void DHDControl::clearAll() {
    setLearning(std::nullopt);
    setMappings({});
    setOutputs({});
    QList<DHDPlayerLink> reset;
    for (const DHDPlayerLink& link : linkList) reset << DHDPlayerLink::unlinked(link.bus);
    setLinks(reset);
    setExport(std::nullopt);
    setExportMixer(0);
    log(L("Alle koppelingen, signalen, fadernummers en de Toolbox-export gewist"));
}

void DHDControl::log(const QString& text) {
    // The C locale keeps the digits and separators the same in any interface language.
    const QString time = QLocale::c().toString(Clock::now().toLocalTime(), QStringLiteral("HH:mm:ss.zzz"));
    monitorLines.append(time + QStringLiteral("  ") + text);
    // Drops the oldest lines: at 201 lines with a limit of 200, one goes from the front.
    if (monitorLines.size() > monitorLimit) monitorLines.remove(0, monitorLines.size() - monitorLimit);
    emit monitorChanged();
}

void DHDControl::clearMonitor() {
    if (monitorLines.isEmpty()) return;
    monitorLines.clear();
    emit monitorChanged();
}

QString DHDControl::nameSuffix(int fader) const {
    const auto label = apiFaderLabels.constFind(fader);
    // Empty for a fader without a label, so the result can be appended as it is: a label "Mic"
    // gives " (Mic)".
    return label == apiFaderLabels.cend() ? QString() : QStringLiteral(" (") + *label + QLatin1Char(')');
}

void DHDControl::setConnected(bool value) {
    if (isConnected == value) return;
    isConnected = value;
    emit connectedChanged();
}

void DHDControl::setStatus(const QString& text) {
    if (statusText == text) return;
    statusText = text;
    emit statusChanged();
}

// There is no test for an equal value, so enabling again closes and reopens the link.
void DHDControl::setEnabled(bool value) {
    isEnabled = value;
    Settings::setFlag(Keys::enabled, value);
    emit enabledChanged();
    reconnect();
}

// Reconnects whichever transport is chosen, so a network link is reopened too.
void DHDControl::setPortPath(const QString& value) {
    port = value;
    Settings::setText(Keys::port, value);
    emit portPathChanged();
    reconnect();
}

void DHDControl::setModel(Model value) {
    consoleModel = value;
    Settings::setText(Keys::model, toString(value));
    emit modelChanged();
}

void DHDControl::setLogicID(uint32_t value) {
    idTemplate = value;
    Settings::setInteger(Keys::logicID, value);
    emit logicIDChanged();
}

void DHDControl::setMappings(QList<DHDMapping> value) {
    mappingList = std::move(value);
    save();
    emit mappingsChanged();
}

void DHDControl::setOutputs(QList<DHDOutput> value) {
    outputList = std::move(value);
    save();
    // Forgetting what was sent makes every row count as new at the next tick, and leaves no
    // entries behind for rows that were removed.
    lastSent.clear();
    emit outputsChanged();
}

void DHDControl::setLinks(QList<DHDPlayerLink> value) {
    linkList = std::move(value);
    save();
    // The next tick takes the players' states as a fresh baseline for the new links.
    linkState.clear();
    emit linksChanged();
}

// The choice must be set before reconnect(), which reads it to decide what to open.
void DHDControl::setTransport(Transport value) {
    chosenTransport = value;
    Settings::setText(Keys::transport, toString(value));
    emit transportChanged();
    reconnect();
}

void DHDControl::setHost(const QString& value) {
    coreHost = value;
    Settings::setText(Keys::host, value);
    emit hostChanged();
}

void DHDControl::setApiTLS(bool value) {
    useTLS = value;
    Settings::setFlag(Keys::apiTLS, value);
    emit apiTLSChanged();
}

void DHDControl::setApiMixer(int value) {
    mixer = value;
    Settings::setInteger(Keys::apiMixer, value);
    emit apiMixerChanged();
}

void DHDControl::setExport(std::optional<DHDExport> value) {
    // Stored before the move below, which leaves the value empty of its contents.
    if (value) Settings::setJson(Keys::exportData, value->toJson());
    else Settings::remove(Keys::exportData);
    adoptExport(std::move(value));
    emit exportChanged();
}

// Neither stores nor signals, so loadStored() can use it too. The short names are cleared before
// the early return, so none of an earlier export remain. They are keyed by the low 16 bits:
// 0x0001002A and 0x0002002A both become 42, and a logic that is not global goes before a global
// one.
void DHDControl::adoptExport(std::optional<DHDExport> value) {
    toolExport = std::move(value);
    toolExportNames = toolExport ? toolExport->namesByAddress() : QMap<qint64, QString>();
    toolExportShortNames.clear();
    if (!toolExport) return;
    // In the order of the names by address, the first name of a number wins.
    for (const bool global : {false, true})
        for (const DHDExport::Logic& logic : toolExport->logics)
            if (logic.isGlobal == global && !toolExportShortNames.contains(int(logic.id & 0xFFFF)))
                toolExportShortNames.insert(int(logic.id & 0xFFFF), logic.name);
}

void DHDControl::setExportMixer(int value) {
    chosenExportMixer = value;
    Settings::setInteger(Keys::exportMixer, value);
    emit exportMixerChanged();
}

QList<DHDExport::Channel> DHDControl::exportChannels() const {
    if (!toolExport || toolExport->mixers.isEmpty()) return {};
    const QList<DHDExport::Mixer>& mixers = toolExport->mixers;
    // An index outside the list falls back to the first mixer: 5 with two mixers gives mixer 0.
    // The test above keeps front() off an empty list.
    return (chosenExportMixer >= 0 && chosenExportMixer < mixers.size() ? mixers[chosenExportMixer]
                                                                        : mixers.front())
        .channels;
}

std::optional<DHDExport::ImportError> DHDControl::importExport(const QString& path) {
    std::variant<DHDExport, DHDExport::ImportError> loaded = DHDExport::load(path);
    // Returns before any member is touched, so the previous export stays in use.
    if (const auto* error = std::get_if<DHDExport::ImportError>(&loaded)) return *error;
    setExport(std::move(std::get<DHDExport>(loaded)));
    // The chosen mixer belonged to the previous export: 3 is reset to 0 when the new one has two
    // mixers. This comes before the log line, which counts the channels of the chosen mixer.
    if (chosenExportMixer >= toolExport->mixers.size()) setExportMixer(0);
    log(L("Toolbox-export ingelezen: %1 logics, %2 kanalen (%3)")
            .arg(QString::number(toolExport->logics.size()), QString::number(exportChannels().size()),
                 toolExport->fileName));
    return std::nullopt;
}

void DHDControl::setLearning(std::optional<QUuid> id) {
    if (learningID == id) return;
    learningID = id;
    emit learningChanged();
}

QString DHDControl::toString(Model model) {
    return model == Model::rm4200 ? QStringLiteral("rm4200") : QStringLiteral("rm3200");
}

// Text that is not known gives rm3200, the same default as the member's.
DHDControl::Model DHDControl::modelFromString(const QString& text) {
    return text == QLatin1String("rm4200") ? Model::rm4200 : Model::rm3200;
}

QString DHDControl::label(Model model) {
    return model == Model::rm4200 ? L("RM4200D / Series 52 (serieel)") : QStringLiteral("RM3200D");
}

const QList<DHDControl::Model>& DHDControl::allModels() {
    static const QList<Model> models{Model::rm3200, Model::rm4200};
    return models;
}

// These words are what is stored, so changing one makes an earlier choice read back as serial.
QString DHDControl::toString(Transport transport) {
    switch (transport) {
    case Transport::serial:
        return QStringLiteral("serial");
    case Transport::ecpTCP:
        return QStringLiteral("ecpTCP");
    case Transport::controlAPI:
        return QStringLiteral("controlAPI");
    }
    return {};
}

DHDControl::Transport DHDControl::transportFromString(const QString& text) {
    // Compares with toString() itself, so the two directions cannot drift apart; a transport left
    // out of allTransports() would never be read back.
    for (const Transport transport : allTransports())
        if (toString(transport) == text) return transport;
    return Transport::serial;
}

QString DHDControl::label(Transport transport) {
    switch (transport) {
    case Transport::serial:
        return L("Serieel (USB-serieel-adapter)");
    case Transport::ecpTCP:
        return L("Netwerk – ECP (TCP-poort 2008)");
    case Transport::controlAPI:
        return L("Netwerk – Control API (firmware 10.3+)");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn about a transport that was left out.
    return {};
}

const QList<DHDControl::Transport>& DHDControl::allTransports() {
    static const QList<Transport> transports{Transport::serial, Transport::ecpTCP, Transport::controlAPI};
    return transports;
}

QString DHDControl::onWord(bool on) { return on ? QStringLiteral("AAN") : QStringLiteral("uit"); }

} // namespace vorn
