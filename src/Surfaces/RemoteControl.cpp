/*
 * Runs a small HTTP remote over two threads. restart() takes the next generation number and posts
 * a task to the server thread, which loads the PIN, closes the old socket and listens again; the
 * outcome comes back to the main thread in listenerReady or listenerFailed. Requests enter
 * handle() on the server thread, which checks method, PIN and host there and sends work on the
 * station to the main thread through answerOnMain. The PIN fields are shared by both threads under
 * pinMutex, while the hooks, the client table and the published state belong to the main thread.
 */
#include "Surfaces/RemoteControl.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/ChangeNotifier.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Surfaces/RemotePage.h"
#include "Surfaces/RemotePin.h"
#include "Surfaces/RemoteRequest.h"
#include "Surfaces/RemoteResponse.h"
#include "Surfaces/RemoteServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QNetworkInterface>
#include <QTimer>

namespace vorn {

namespace {

// Off by default: restart() reads this key with false when nothing is stored, whereas the control
// key below defaults to true.
const QString enabledKey = QStringLiteral("remote.enabled");
const QString portKey = QStringLiteral("remote.port");
const QString pinKey = QStringLiteral("remote.pin"); // an old PIN, moved into the keychain when one answers
// Whether the keychain holds a PIN: a keychain that cannot be read, or answers that it
// holds none, then means "unknown PIN", not "no PIN". It tells nothing about the PIN
// itself, and only setPin takes it away.
const QString pinInKeychainKey = QStringLiteral("remote.pinInKeychain");
const QString controlKey = QStringLiteral("remote.control");

// A client counts until 10 s after its last request: one last heard at 100.0 goes at the first
// check from 110.0 on, because the age test is >=. The simple page polls every 500 ms, so it must
// miss about twenty polls to drop out.
constexpr double clientWindowSeconds = 10.0;
constexpr int pinRetryMs = 30000; // a keyring that could not be read is asked again this often

// The panel page of the program's resources, read once per process; absent when missing.
const std::optional<QByteArray>& panelPage() {
    // The lambda runs once, at the first request for a page, and a failed open is remembered as
    // well: the simple page then stands in until the process ends.
    static const std::optional<QByteArray> page = []() -> std::optional<QByteArray> {
        QFile file(QStringLiteral(":/web/vtpanel-vorn.html"));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        return file.readAll();
    }();
    return page;
}

// The locale is asked on each call, so a changed language shows at the next page load without a
// restart. Both "en" and "en_GB" pass the prefix test; any other locale gets the Dutch text. The
// English page is built anew each time, the Dutch one shares its bytes.
QByteArray simplePageForLanguage() {
    const bool english = AppLanguage::locale().startsWith(QLatin1String("en"));
    return english ? RemotePage::english(RemotePage::simplePage()) : RemotePage::simplePage();
}

// The value is a short word the caller can test, not a sentence: a refused PIN gives
// {"error":"pin"} and a refused host name {"error":"host"}.
QJsonObject errorObject(const QString& value) { return QJsonObject{{QStringLiteral("error"), value}}; }

} // namespace

// The object itself is never deleted; at exit only its server goes. The post routine is a plain
// function pointer and cannot capture, so it asks shared() again, which by then returns the
// finished instance. endCalls() comes before reset(), as the server's destructor waits behind a
// task that may be reading the keyring.
RemoteControl& RemoteControl::shared() {
    static RemoteControl* instance = [] {
        auto* control = new RemoteControl();
        // The server thread must be gone before the application object is; a keyring
        // read it is in ends at once.
        qAddPostRoutine([] {
            Keychain::endCalls();
            RemoteControl::shared().server.reset();
        });
        return control;
    }();
    return *instance;
}

// Defined here, like the destructor, because the header only forward-declares RemotePin and
// RemoteServer, and unique_ptr needs the complete types to destroy them. The server itself stays
// empty until the first restart().
RemoteControl::RemoteControl() : pinLock(std::make_unique<RemotePin>()) {}

RemoteControl::~RemoteControl() = default;

// MARK: settings

quint16 RemoteControl::port() {
    // Clamped while still 64 bits wide: a stored 70000 becomes 65535, where a bare cast to quint16
    // would wrap it to 4464. A negative value becomes 0.
    const qint64 value = Settings::integer(portKey, 8080);
    return quint16(std::clamp<qint64>(value, 0, 65535));
}

// Read again for every press, so switching to watching only takes effect at once, without a
// restart of the listener.
bool RemoteControl::allowControl() { return Settings::flag(controlKey, true); }

// Lists one entry for each IPv4 address of an interface that is up and not loopback, then one for
// the machine's own name. The list may be empty, and it says nothing about whether the server is
// running on that port.
QStringList RemoteControl::addresses(quint16 onPort) {
    const QString portText = QString::number(onPort);
    QStringList list;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol) continue;
            list.append(QStringLiteral("http://%1:%2").arg(address.toString(), portText));
        }
    }
    QString name = QHostInfo::localHostName();
    if (!name.isEmpty()) {
        // A host name cannot hold a space, so "Studio PC" is offered as "Studio-PC.local".
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        list.append(QStringLiteral("http://%1.local:%2").arg(name, portText));
    }
    return list;
}

// MARK: PIN

QString RemoteControl::pin() const {
    std::lock_guard lock(pinMutex);
    return currentPin;
}

bool RemoteControl::pinUnreadable() const {
    std::lock_guard lock(pinMutex);
    return pinUnknown == PinUnknown::unreadable;
}

bool RemoteControl::pinMissing() const {
    std::lock_guard lock(pinMutex);
    return pinUnknown == PinUnknown::missing;
}

QString RemoteControl::pinMissingText() {
    return L("Bediening op afstand: de PIN staat niet meer in de sleutelbos; stel in de instellingen een "
             "nieuwe PIN in of wis hem");
}

// The keychain is written first, and a failure leaves the settings and the PIN in force untouched.
// An empty PIN also lowers the flag, so that a keychain without an item then means "no PIN"
// instead of "missing".
bool RemoteControl::setPin(const QString& pin) {
    if (!Keychain::write(pin, keychainAccount)) return false;
    Settings::setFlag(pinInKeychainKey, !pin.isEmpty());
    // An old copy in the settings file would otherwise come back at the next start.
    Settings::remove(pinKey);
    // The four fields change under one lock, so a request sees either the old state or the new
    // one. A loadPin() that is still reading the keychain finds pinSetHere afterwards and throws
    // its older result away.
    std::lock_guard lock(pinMutex);
    currentPin = pin;
    pinSetHere = true;
    pinLoaded = true;
    pinUnknown = PinUnknown::none;
    return true;
}

// Looks for the PIN in the keychain first, then in the old settings text. When both are empty, the
// stored flag decides between "no PIN" and "unknown PIN". The mutex is not held while the keychain
// is read, so pin() and the other getters never wait on a slow keyring.
void RemoteControl::loadPin() {
    {
        std::lock_guard lock(pinMutex);
        if (pinLoaded && pinUnknown == PinUnknown::none) return;
    }
    QString loaded;
    PinUnknown unknown = PinUnknown::none;
    const Keychain::Stored stored = Keychain::read(keychainAccount);
    const QString oldPin = Settings::text(pinKey, QString());
    if (stored.password) {
        loaded = *stored.password;
        Settings::setFlag(pinInKeychainKey, true);
        // What an interrupted move left behind.
        if (!oldPin.isEmpty() && oldPin == *stored.password) Settings::remove(pinKey);
    } else if (!oldPin.isEmpty()) {
        // The settings text leaves only once the keyring is known to hold it; until then
        // it still guards the requests, in a file only its owner may read.
        loaded = oldPin;
        // The write is believed only after reading the same text back; otherwise the settings
        // copy, possibly the last one, would be removed on the word of a keyring that did not keep
        // it.
        if (!stored.failed && Keychain::write(oldPin, keychainAccount) &&
            Keychain::read(keychainAccount).password == oldPin) {
            Settings::setFlag(pinInKeychainKey, true);
            Settings::remove(pinKey);
        } else {
            const bool kept = Settings::keepPrivate();
            if (!toldPinInSettings) {
                toldPinInSettings = true;
                AppLog::shared().log(AppLog::Kind::warning,
                                     L("Bediening op afstand: de PIN staat in de instellingen, want geen sleutelbos "
                                       "antwoordt"));
            }
            if (!kept)
                AppLog::shared().log(AppLog::Kind::error,
                                     L("Bediening op afstand: het instellingenbestand is niet af te schermen voor "
                                       "andere gebruikers"));
        }
    } else if (Settings::flag(pinInKeychainKey, false)) {
        // With the flag set, a failed read gives "unreadable" and an answer without a password
        // gives "missing"; authorized() refuses both. Without the flag, unknown stays none and the
        // PIN stays empty, which means no PIN is asked for.
        unknown = stored.failed ? PinUnknown::unreadable : PinUnknown::missing;
    }
    bool newlyUnknown = false;
    {
        std::lock_guard lock(pinMutex);
        if (pinSetHere) return;
        // Compared before pinUnknown is overwritten below. The retry comes every 30 s, so only a
        // change is logged: unreadable after unreadable stays silent, missing after unreadable is
        // reported.
        newlyUnknown = unknown != PinUnknown::none && unknown != pinUnknown;
        currentPin = loaded;
        pinUnknown = unknown;
        pinLoaded = true;
    }
    if (!newlyUnknown) return;
    if (unknown == PinUnknown::missing)
        AppLog::shared().log(AppLog::Kind::error, pinMissingText());
    else if (stored.locked)
        AppLog::shared().log(AppLog::Kind::error,
                             L("Bediening op afstand: de sleutelbos is op slot; alles wat de PIN vraagt wordt "
                               "geweigerd tot de PIN te lezen is"));
    else
        AppLog::shared().log(AppLog::Kind::error,
                             L("Bediening op afstand: de PIN is niet te lezen uit de sleutelbos; alles wat de PIN "
                               "vraagt wordt geweigerd"));
}

// The order of the checks matters. An unknown PIN refuses before the empty text could read as "no
// PIN", and a locked host is refused before its PIN is compared, so even the right one does not
// help during the lock. The header is tried before the query item, and one match is enough.
bool RemoteControl::authorized(const RemoteRequest& request, const QString& host) {
    QString expected;
    {
        std::lock_guard lock(pinMutex);
        if (pinUnknown != PinUnknown::none) return false;
        expected = currentPin;
    }
    if (expected.isEmpty()) return true;
    const double now = Clock::elapsed();
    if (pinLock->isLocked(host, now)) return false;
    const auto header = request.header(QStringLiteral("x-vorn-pin"));
    if (header && RemotePin::matches(*header, expected)) return true;
    const auto query = request.queryItem(QStringLiteral("pin"));
    if (query && RemotePin::matches(*query, expected)) return true;
    bool lockedNow = false;
    if (header) lockedNow = pinLock->noteWrong(host, *header, now);
    // noteWrong stands left of || on purpose: the other way round, a lock caused by the header
    // would skip counting the query's PIN. A request that carries neither is refused without being
    // counted.
    if (query) lockedNow = pinLock->noteWrong(host, *query, now) || lockedNow;
    if (lockedNow)
        AppLog::shared().log(AppLog::Kind::warning,
                             L("Bediening op afstand: %1 gaf tien verschillende verkeerde PIN's en wordt een minuut "
                               "geweigerd")
                                 .arg(host));
    return false;
}

// MARK: codes and hooks

QString RemoteControl::Command::code() const {
    switch (own) {
    case Own::autoOn:
        return QStringLiteral("AUTOON");
    case Own::autoOff:
        return QStringLiteral("AUTOOFF");
    case Own::silenceOK:
        return QStringLiteral("SILENCEOK");
    case Own::none:
        break;
    }
    // Reached for Own::none only; the three own codes have returned above, and for those the
    // action is just a default-constructed one.
    return action.code();
}

// The own codes are matched first and never reach SurfaceAction. The comparison is case-sensitive,
// so "autoon" is not an own code here; handle() turns the text into capitals before it calls this.
std::optional<RemoteControl::Command> RemoteControl::command(const QString& code) {
    if (code == QLatin1String("AUTOON")) return Command{Command::Own::autoOn, {}};
    if (code == QLatin1String("AUTOOFF")) return Command{Command::Own::autoOff, {}};
    if (code == QLatin1String("SILENCEOK")) return Command{Command::Own::silenceOK, {}};
    const SurfaceAction action(code);
    if (action.kind() == SurfaceAction::Kind::none) return std::nullopt;
    return Command{Command::Own::none, action};
}

bool RemoteControl::perform(const QString& code) {
    const auto wanted = command(code);
    const auto& perform = shared().hooks.perform;
    // False covers an unknown code as well as a hook that is not filled in yet, so a press during
    // start-up is answered with 400.
    if (!wanted || !perform) return false;
    return perform(*wanted);
}

void RemoteControl::setHooks(Hooks given) {
    // Each function is taken over separately, so different layers can fill in their own hooks in
    // turn. An empty one does not clear what an earlier call set.
    if (given.status) hooks.status = std::move(given.status);
    if (given.perform) hooks.perform = std::move(given.perform);
    if (given.traffic) hooks.traffic = std::move(given.traffic);
    if (given.trafficKeys) hooks.trafficKeys = std::move(given.trafficKeys);
}

QJsonObject RemoteControl::trafficKeys() const {
    return hooks.trafficKeys ? hooks.trafficKeys() : defaultTrafficKeys();
}

QJsonObject RemoteControl::defaultTrafficKeys() {
    const QJsonObject view{
        {QStringLiteral("province"), Settings::text(QStringLiteral("traffic.province"), QString())},
        {QStringLiteral("minKm"), Settings::integer(QStringLiteral("traffic.minKm"), 0)},
        {QStringLiteral("minDelay"), Settings::integer(QStringLiteral("traffic.minDelay"), 0)},
        {QStringLiteral("kind"), Settings::text(QStringLiteral("traffic.kind"), QStringLiteral("jam"))},
    };
    return QJsonObject{{QStringLiteral("trafficOpened"), 0},
                       {QStringLiteral("trafficClosed"), 0},
                       {QStringLiteral("trafficView"), view}};
}

QJsonObject RemoteControl::defaultTrafficDocument() {
    return QJsonObject{{QStringLiteral("items"), QJsonArray()},
                       {QStringLiteral("provinces"), QJsonArray()},
                       {QStringLiteral("source"), QStringLiteral("NDW")},
                       {QStringLiteral("error"), QStringLiteral("uit")}};
}

// MARK: listener

void RemoteControl::ensureServer() {
    // Later restarts keep this object and its thread and only close and reopen the socket. The
    // handler it is given runs on the server's thread, not on the one that creates it.
    if (server) return;
    server = std::make_unique<RemoteServer>(
        [this](quint64 id, const QString& host, const QByteArray& head) { handle(id, host, head); });
}

void RemoteControl::restart() {
    // Done at the first restart only. Without this test each restart would add another pair of
    // timers and another connection to the keychain signal.
    if (!clientPrune) {
        clientPrune = new QTimer(this);
        clientPrune->setInterval(1000);
        connect(clientPrune, &QTimer::timeout, this, &RemoteControl::dropOldClients);
        clientPrune->start();
        // An unknown PIN is read again once the Secret Service is back, and every while
        // (a locked keyring may have been unlocked meanwhile, a lost item restored).
        const auto readPinAgain = [this] {
            // Posted instead of called: loadPin() belongs to the server thread, where a slow
            // keyring does not hold up the main thread. It returns at once if the PIN has become
            // known meanwhile.
            if (server && (pinUnreadable() || pinMissing())) server->post([this] { loadPin(); });
        };
        connect(&Keychain::serviceAppeared(), &ChangeNotifier::changed, this, readPinAgain);
        auto* pinRetry = new QTimer(this);
        pinRetry->setInterval(pinRetryMs);
        connect(pinRetry, &QTimer::timeout, this, readPinAgain);
        pinRetry->start();
    }
    // The number travels with the task and back. With two quick restarts, say 5 and 6, the report
    // of 5 arrives while generation is 6 and is ignored; only 6 may change the published state.
    const quint64 current = ++generation;
    setRunning(false);
    setError(std::nullopt);
    const bool enabled = Settings::flag(enabledKey, false);
    const quint16 listenPort = port();
    ensureServer();
    // The task runs on the server's own thread, before the server can be destroyed (its
    // destructor queues behind it); `server` itself is already empty while it goes at exit.
    RemoteServer* target = server.get();
    target->post([this, target, current, enabled, listenPort] {
        // Must come before listen(): until the first load the PIN is empty and not marked unknown,
        // which authorized() takes as "no PIN".
        loadPin();
        // Closed before enabled is tested, so switching the remote off frees the port too. In that
        // case nothing is reported back; restart() has already set the state to not running and
        // without an error.
        target->close();
        if (!enabled) return;
        QString failure;
        const bool ok = target->listen(listenPort, &failure);
        MainThread::post([this, current, ok, failure, listenPort] {
            if (ok) listenerReady(current, listenPort);
            else listenerFailed(current, failure);
        });
    });
}

// A late event of a listener that a newer restart replaced changes nothing.
void RemoteControl::listenerReady(quint64 of, quint16 onPort) {
    if (of != generation) return;
    // Set before setRunning(), whose signal may make a listener read listeningPort() straight
    // away.
    listened = onPort;
    setRunning(true);
    AppLog::shared().log(AppLog::Kind::info, L("Bediening op afstand actief op poort %1").arg(onPort));
}

void RemoteControl::listenerFailed(quint64 of, const QString& text) {
    if (of != generation) return;
    setRunning(false);
    setError(text);
    AppLog::shared().log(AppLog::Kind::error, L("Bediening op afstand: %1").arg(text));
}

void RemoteControl::setRunning(bool value) {
    if (isRunning == value) return;
    isRunning = value;
    emit runningChanged();
}

void RemoteControl::setError(std::optional<QString> value) {
    // Signals go out on a change only. When a failed listener fails again, restart() first clears
    // the text and listenerFailed() sets it again, so that is two signals.
    if (error == value) return;
    error = std::move(value);
    emit lastErrorChanged();
}

void RemoteControl::countClient(const QString& host) {
    const double now = Clock::elapsed();
    // Renewed first, so this host has age 0 when the old ones are dropped and stays in the table.
    // Entries remain sorted by time, which lets dropOlderThan stop at the first one that is young
    // enough.
    lastSeen.renew(host, now);
    lastSeen.dropOlderThan(clientWindowSeconds, now);
    publishClientCount();
}

void RemoteControl::dropOldClients() {
    lastSeen.dropOlderThan(clientWindowSeconds, Clock::elapsed());
    publishClientCount();
}

void RemoteControl::publishClientCount() {
    if (clientCount == lastSeen.size()) return;
    clientCount = int(lastSeen.size());
    emit clientsChanged();
}

// MARK: requests

void RemoteControl::answerOnMain(quint64 id, bool withBody, std::function<RemoteResponse()> work) {
    // The server thread never waits: the work is queued on the main thread, whose answer
    // is queued back to the connection (dropped there when the peer is gone).
    MainThread::post([this, id, withBody, work = std::move(work)] { server->reply(id, work(), withBody); });
}

void RemoteControl::handle(quint64 id, const QString& host, const QByteArray& head) {
    const std::optional<RemoteRequest> parsed = RemoteRequest::parse(head);
    if (!parsed) {
        server->reply(id, RemoteResponse::text(400, QByteArrayLiteral("Bad request")), true);
        return;
    }
    const RemoteRequest& request = *parsed;
    // Counted before the checks below, so a client whose PIN is refused is still shown as
    // connected; a request that does not parse is not.
    MainThread::post([this, host] { countClient(host); });
    // HEAD gets GET's status and head, without the body.
    const bool withBody = request.method != QLatin1String("HEAD");
    const bool reading = request.method == QLatin1String("GET") || request.method == QLatin1String("HEAD");
    const QString& path = request.path;
    const auto refuse = [&](int status, const QString& error) {
        server->reply(id, RemoteResponse::json(status, errorObject(error)), withBody);
    };
    // A page elsewhere whose name an outside DNS server made point here must not use
    // the routes that need no PIN, nor press.
    const auto hostRefused = [&] { return !request.hostIsThisMachine(QHostInfo::localHostName()); };

    // Answered for every path, ahead of the PIN and host checks, with an empty 204.
    if (request.method == QLatin1String("OPTIONS")) {
        server->reply(id, RemoteResponse::text(204, QByteArray()), withBody);
    } else if (path == QLatin1String("/") || path == QLatin1String("/index.html") ||
               path == QLatin1String("/eenvoudig") || path == QLatin1String("/simple")) {
        if (!reading) {
            server->reply(id, RemoteResponse::text(405, QByteArrayLiteral("Methode niet toegestaan")), withBody);
            return;
        }
        // The pages themselves are given out without a PIN; they hold no station data and ask for
        // it through the API routes. Without the panel resource, "/" shows the simple page as
        // well.
        const auto& panel = panelPage();
        const bool simple = path == QLatin1String("/eenvoudig") || path == QLatin1String("/simple") || !panel;
        server->reply(id, RemoteResponse::html(simple ? simplePageForLanguage() : *panel), withBody);
    } else if (path == QLatin1String("/api/status") || path == QLatin1String("/api/traffic")) {
        if (!reading) return refuse(405, QStringLiteral("GET"));
        if (!authorized(request, host)) return refuse(401, QStringLiteral("pin"));
        // With a PIN in force the caller has just proved that it knows it, so the host name is
        // checked here only when there is none. The press route checks it in both cases.
        if (pin().isEmpty() && hostRefused()) return refuse(403, QStringLiteral("host"));
        if (path == QLatin1String("/api/status")) {
            answerOnMain(id, withBody, [this] {
                return RemoteResponse::json(200, hooks.status ? hooks.status() : QJsonObject());
            });
            return;
        }
        const bool refresh = request.queryItem(QStringLiteral("refresh")) == QLatin1String("1");
        answerOnMain(id, withBody, [this, refresh] {
            return RemoteResponse::json(200, hooks.traffic ? hooks.traffic(refresh) : defaultTrafficDocument());
        });
    } else if (path == QLatin1String("/api/press")) {
        if (request.method != QLatin1String("POST")) return refuse(405, QStringLiteral("POST"));
        if (!authorized(request, host)) return refuse(401, QStringLiteral("pin"));
        if (hostRefused()) return refuse(403, QStringLiteral("host"));
        // A press needs no preflight, so any page in a studio browser could send one;
        // without a PIN only pages of this server itself may press.
        if (pin().isEmpty() && request.isCrossSite()) return refuse(403, QStringLiteral("origin"));
        if (!allowControl()) return refuse(403, QStringLiteral("alleen kijken"));
        // Capitals make "autoon" and "AUTOON" the same code. A request without a code item goes on
        // as an empty text.
        const QString code = request.queryItem(QStringLiteral("code")).value_or(QString()).toUpper();
        answerOnMain(id, withBody, [code] {
            // Looked up apart from perform(), which returns only a bool, so that the log can name
            // the canonical code instead of the text that was sent.
            const auto wanted = command(code);
            const bool done = perform(code);
            if (done && wanted)
                AppLog::shared().log(AppLog::Kind::control, L("Op afstand: %1").arg(wanted->code()));
            return RemoteResponse::json(done ? 200 : 400, QJsonObject{{QStringLiteral("ok"), done}});
        });
    } else {
        server->reply(id, RemoteResponse::text(404, QByteArrayLiteral("Niet gevonden")), withBody);
    }
}

} // namespace vorn
