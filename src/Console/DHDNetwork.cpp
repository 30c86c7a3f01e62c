/*
 * Runs two clients of the console core: one exchanges fixed-size ECP frames over TCP, the other
 * JSON messages over a WebSocket. Public calls hop to the client's own queue, where its socket,
 * timers and state are touched, so no locks are needed there. Reports go the other way, to the
 * main thread, each carrying the epoch at which it was posted; `stop()` raises the epoch, which
 * voids reports still under way. After a loss both clients drop the socket and let a single-shot
 * timer connect again. Socket handlers first compare their own socket with the current one, so
 * signals of a replaced socket do nothing. The callbacks are read on the queue, so they must be
 * set before a start.
 */
#include "Console/DHDNetwork.h"

#include "Core/AppLanguage.h"
#include "Core/MainThread.h"
#include "Core/Product.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vorn {

// ---- ECP frames ---------------------------------------------------------------------

std::array<uint8_t, DHDECP::frameBytes> DHDECP::frame(uint32_t id, const std::vector<uint8_t>& data) {
    // Starts as all zeros, so byte 1 and the unused data bytes go out as 0.
    std::array<uint8_t, frameBytes> bytes{};
    // Data past 8 bytes is cut off: 10 bytes go out as the first 8, with 8 in the length byte.
    const size_t n = std::min<size_t>(data.size(), 8);
    bytes[0] = uint8_t(n);
    // The id is 29 bits, highest byte first; bits above that are masked away. Id 0x12345678 gives
    // the bytes 12 34 56 78.
    bytes[2] = uint8_t((id >> 24) & 0x1F);
    bytes[3] = uint8_t(id >> 16);
    bytes[4] = uint8_t(id >> 8);
    bytes[5] = uint8_t(id);
    std::copy_n(data.begin(), n, bytes.begin() + 6);
    return bytes;
}

std::vector<DHDECP::Frame> DHDECP::cut(std::vector<uint8_t>& buffer) {
    std::vector<Frame> frames;
    size_t at = 0;
    // `at` never passes the buffer's size, so the unsigned subtraction cannot wrap. A buffer of 40
    // bytes gives two frames and keeps the last 8 bytes.
    for (; buffer.size() - at >= frameBytes; at += frameBytes) {
        const uint8_t* f = buffer.data() + at;
        // Bit 3 alone means a full frame, whatever the lower bits say: 0x03 gives 3 bytes, 0x0B
        // gives 8.
        const size_t n = (f[0] & 0x08) ? 8 : (f[0] & 0x0F); // never more than 8
        Frame made;
        made.id = uint32_t(f[2] & 0x1F) << 24 | uint32_t(f[3]) << 16 | uint32_t(f[4]) << 8 | f[5];
        made.data.assign(f + 6, f + 6 + n);
        frames.push_back(std::move(made));
    }
    // Erased once after the loop, so the remaining tail is moved a single time however many frames
    // were cut.
    buffer.erase(buffer.begin(), buffer.begin() + long(at));
    return frames;
}

// ---- ECP socket ----------------------------------------------------------------------

DHDECPSocket::DHDECPSocket(Options options)
    : options(options), queue(Product::bundleIdentifier + QStringLiteral(".dhd.tcp")) {}

DHDECPSocket::~DHDECPSocket() { stop(); }

void DHDECPSocket::post(const QString& text, bool connected) {
    if (!onState) return;
    // The lambda holds copies and a shared epoch, not `this`, so it can still run after the socket
    // object is gone.
    MainThread::post([callback = onState, epoch = epoch, at = epoch->load(), text, connected] {
        if (*epoch == at) callback(text, connected); // nothing of a stopped connection
    });
}

// Stopping first voids the reports of the former connection before the new host and port are set.
void DHDECPSocket::start(const QString& newHost, quint16 newPort) {
    stop();
    queue.async([this, newHost, newPort] {
        host = newHost;
        port = newPort;
        stopped = false;
        // A new start reports its waiting text again, even when it equals the last one.
        lastWaiting.clear();
        connectNow(false);
    });
}

void DHDECPSocket::stop() {
    queue.sync([this] {
        stopped = true;
        // Reports already posted but not yet run carry the old number and are dropped.
        ++*epoch;
        if (retry) retry->stop();
        dropConnection();
        isReady = false;
        buffer.clear();
    });
}

void DHDECPSocket::dropConnection() {
    if (!conn) return;
    // `conn` is cleared before the abort, so a handler that still runs sees that its socket is no
    // longer current. This is also called from within the socket's own signals, hence
    // `deleteLater` instead of a direct delete.
    QTcpSocket* old = std::exchange(conn, nullptr);
    old->disconnect();
    old->abort();
    old->deleteLater();
}

void DHDECPSocket::connectNow(bool quiet) {
    // Port 0 means no attempt at all, without a report or a retry.
    if (stopped || port == 0) return;
    dropConnection();
    conn = new QTcpSocket(queue.context());
    QTcpSocket* const socket = conn;
    QObject::connect(socket, &QTcpSocket::connected, socket, [this, socket] {
        if (socket != conn) return;
        isReady = true;
        // Part of a frame left from an earlier connection would shift every frame after it.
        buffer.clear();
        // Forgotten on success, so that the next period of waiting is reported anew.
        lastWaiting.clear();
        post(L("Verbonden met %1:%2 (ECP via TCP)").arg(host, QString::number(port)), true);
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket != conn) return;
        const QByteArray bytes = socket->readAll();
        // TCP keeps no frame borders: 20 bytes followed by 12 give one frame at the first read and
        // a second one at the next.
        buffer.insert(buffer.end(), bytes.begin(), bytes.end());
        for (DHDECP::Frame& frame : DHDECP::cut(buffer)) {
            // Frames are cut off the buffer even when nobody listens, so it does not grow.
            if (!onBlock) continue;
            MainThread::post(
                [callback = onBlock, epoch = epoch, at = epoch->load(), frame = std::move(frame)] {
                    if (*epoch == at) callback(frame.id, frame.data);
                });
        }
    });
    // Both the error and the disconnect signal end here. The first one drops `conn` through
    // `scheduleRetry`, so the second stops at the check. `isReady` tells a lost connection from
    // one that never came about.
    const auto ended = [this, socket] {
        if (socket != conn) return;
        if (isReady) {
            isReady = false;
            post(L("Verbinding met %1 verbroken – nieuwe poging over 5 s").arg(host), false);
            scheduleRetry(false);
            return;
        }
        switch (socket->error()) {
        case QAbstractSocket::ConnectionRefusedError:
        case QAbstractSocket::NetworkError:
        case QAbstractSocket::SocketTimeoutError:
        case QAbstractSocket::RemoteHostClosedError: {
            // The core is not there yet: Qt gives up where a waiting connection would
            // go on, so it is tried again, quietly, until it answers.
            const QString text = L("Wacht op %1: %2").arg(host, socket->errorString());
            // An equal text on each retry stays silent; a different error text is reported again.
            if (text != lastWaiting) post(text, false);
            lastWaiting = text;
            scheduleRetry(true);
            return;
        }
        // Any other error is reported at every attempt, and the next attempt announces itself too.
        default:
            post(L("Verbinding met %1 mislukt: %2 – nieuwe poging over 5 s").arg(host, socket->errorString()),
                 false);
            scheduleRetry(false);
        }
    };
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, ended);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, ended);
    if (!quiet) post(L("Verbinden met %1:%2…").arg(host, QString::number(port)), false);
    socket->connectToHost(host, port);
}

void DHDECPSocket::scheduleRetry(bool quiet) {
    dropConnection();
    if (stopped) return;
    if (!retry) {
        retry = new QTimer(queue.context());
        retry->setSingleShot(true);
    }
    // The timer is reused, so the former timeout handler has to go: otherwise each retry would add
    // one more `connectNow`, with its outdated `quiet`.
    retry->disconnect();
    QObject::connect(retry, &QTimer::timeout, retry, [this, quiet] { connectNow(quiet); });
    retry->start(options.retryMilliseconds);
}

void DHDECPSocket::send(uint32_t id, std::vector<uint8_t> data) {
    queue.async([this, id, data = std::move(data)] {
        if (!conn || !isReady) return; // nothing is kept for later
        const auto bytes = DHDECP::frame(id, data);
        conn->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    });
}

// ---- token ---------------------------------------------------------------------------

Keychain::Item DHDTokenStore::item() {
    // Reading and writing both go through this item, so they reach the same keyring entry.
    return Keychain::Item::ofService(Product::bundleIdentifier + QStringLiteral(".dhd.token"));
}

Keychain::Stored DHDTokenStore::read() { return Keychain::read(item()); }

bool DHDTokenStore::write(const QString& token) { return Keychain::write(token, item()); }

// ---- control API ---------------------------------------------------------------------

namespace {

// A decimal integer that fits an int, as a key of the core's objects.
std::optional<int> decimalKey(const QString& key) {
    // An empty key is refused here, before the parse.
    QByteArray digits = key.toLatin1();
    if (digits.size() != key.size() || digits.isEmpty()) return std::nullopt;
    // `from_chars` takes a minus sign but no plus sign, so one leading plus is removed: "+7" gives
    // 7. Negative keys pass, and callers that cannot use them must check.
    if (digits.startsWith('+')) digits.remove(0, 1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // The parse has to reach the end of the text: "7a" stops after the 7 and gives none, as does a
    // number too large for an int.
    if (error != std::errc() || end != digits.constData() + digits.size()) return std::nullopt;
    return value;
}

// Accepts 5 and 5.0 but not 5.5. The range is checked before the cast, because converting a double
// outside the int range is undefined.
std::optional<int> wholeValue(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

// Turns an error code of any JSON type into log text; a null or missing code gives an empty text.
QString codeText(const QJsonValue& code) {
    switch (code.type()) {
    case QJsonValue::String:
        return code.toString();
    case QJsonValue::Double: {
        const std::optional<int> whole = wholeValue(code);
        // Numbers that are no whole int get the default six significant digits, so 12345.678 shows
        // as 12345.7.
        return whole ? QString::number(*whole) : QString::number(code.toDouble());
    }
    case QJsonValue::Bool:
        return code.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(code.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(code.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

const QString logicsPath = QStringLiteral("/control/logics");

} // namespace

DHDControlAPI::DHDControlAPI(Options options)
    : options(options), queue(Product::bundleIdentifier + QStringLiteral(".dhd.api")) {}

DHDControlAPI::~DHDControlAPI() { stop(); }

// Everything else is false, including a missing value, "TRUE" and null. A reply without a
// `success` key thus counts as not successful.
bool DHDControlAPI::state(const QJsonValue& value) {
    if (value.isBool()) return value.toBool();
    if (value.isDouble()) return value.toDouble() != 0;
    if (value.isString())
        return value.toString() == QLatin1String("true") || value.toString() == QLatin1String("1");
    return false;
}

std::optional<QUrl> DHDControlAPI::address(const QString& host, bool tls) {
    // These would turn the host into a path, a login, a query or a fragment.
    static const QString changesMeaning = QStringLiteral("/@?#\\");
    if (host.isEmpty() || std::any_of(host.begin(), host.end(), [](QChar c) {
            return changesMeaning.contains(c) || c.isSpace() || c.category() == QChar::Other_Control;
        }))
        return std::nullopt;
    const QUrl url(QString::fromLatin1(tls ? "wss" : "ws") + QStringLiteral("://") + host +
                       QStringLiteral("/api/ws"),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

void DHDControlAPI::postState(const QString& text, bool connected) {
    if (!onState) return;
    MainThread::post([callback = onState, epoch = epoch, at = epoch->load(), text, connected] {
        if (*epoch == at) callback(text, connected);
    });
}

void DHDControlAPI::postLog(const QString& text) {
    if (!onLog) return;
    MainThread::post([callback = onLog, epoch = epoch, at = epoch->load(), text] {
        if (*epoch == at) callback(text);
    });
}

void DHDControlAPI::postInput(const Input& input) {
    if (!onInput) return;
    MainThread::post([callback = onInput, epoch = epoch, at = epoch->load(), input] {
        if (*epoch == at) callback(input);
    });
}

void DHDControlAPI::postNames() {
    if (!onNames) return;
    // The name maps are copied on the queue, so the main thread never touches the members
    // themselves.
    MainThread::post(
        [callback = onNames, epoch = epoch, at = epoch->load(), logics = logicNames, faders = faderLabels] {
            if (*epoch == at) callback(logics, faders);
        });
}

void DHDControlAPI::startWithStoredToken(const QString& newHost, bool newTLS, int newMixer) {
    queue.async([this, newHost, newTLS, newMixer] {
        // Kept before the token is read, so that `keyringAppeared()` can try again with the same
        // host, TLS choice and mixer.
        host = newHost;
        tls = newTLS;
        mixer = newMixer;
        stopped = false;
        readTokenAndStart();
    });
}

// On the queue: a keyring that hangs holds up this queue, never the main thread.
void DHDControlAPI::readTokenAndStart() {
    const Keychain::Stored stored = DHDTokenStore::read();
    // Only a failed read is tried again later; a keyring that answers without a token is not.
    awaitingKeyring = stored.failed;
    if (stored.failed) {
        postState(L("Het DHD-token is niet te lezen uit de sleutelbos"), false);
        if (onKeyringFailed)
            MainThread::post([callback = onKeyringFailed, epoch = epoch, at = epoch->load()] {
                if (*epoch == at) callback();
            });
        return;
    }
    // An absent and an empty token are treated alike. Past this check the password is present, so
    // it can be dereferenced below.
    if (stored.password.value_or(QString()).isEmpty()) {
        postState(L("Vul het DHD-token in (DHD WebApp → System App → User Management)"), false);
        return;
    }
    startOnQueue(host, *stored.password, tls, mixer);
}

void DHDControlAPI::keyringAppeared() {
    queue.async([this] {
        // Does nothing unless a read failed and neither `stop()` nor a start with a token has come
        // since.
        if (awaitingKeyring && !stopped) readTokenAndStart();
    });
}

void DHDControlAPI::start(const QString& newHost, const QString& newToken, bool newTLS, int newMixer) {
    queue.async([=, this] { startOnQueue(newHost, newToken, newTLS, newMixer); });
}

void DHDControlAPI::startOnQueue(const QString& newHost, const QString& newToken, bool newTLS, int newMixer) {
    host = newHost;
    token = newToken;
    tls = newTLS;
    mixer = newMixer;
    stopped = false;
    // A token is at hand now, so a keyring that appears later must not start the connection again.
    awaitingKeyring = false;
    connectNow();
}

void DHDControlAPI::stop() {
    queue.sync([this] { stopOnQueue(); });
}

void DHDControlAPI::stopOnQueue() {
    stopped = true;
    awaitingKeyring = false;
    ++*epoch;
    if (retry) retry->stop();
    if (pingTimer) pingTimer->stop();
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    isAuthed = false;
    logicValues.clear();
    faderValues.clear();
}

// Ends the running wait along with the socket, so the deadline cannot strike a later connection.
// `task` is cleared and the signals are cut before closing, so that closing on purpose is not
// taken for a loss and does not lead to a retry.
void DHDControlAPI::closeSocket(int code) {
    if (deadline) deadline->stop();
    awaiting.reset();
    if (!task) return;
    QWebSocket* old = std::exchange(task, nullptr);
    old->disconnect();
    // Before the upgrade there is no WebSocket to close, only the connection under it.
    if (old->state() == QAbstractSocket::ConnectedState) old->close(QWebSocketProtocol::CloseCode(code));
    else old->abort();
    old->deleteLater();
}

void DHDControlAPI::connectNow() {
    if (stopped) return;
    // An invalid address is reported without scheduling a retry, as the same host would fail
    // again.
    const std::optional<QUrl> url = address(host, tls);
    if (!url) {
        postState(L("Ongeldig adres: %1").arg(host), false);
        return;
    }
    // With no known values, the first state seen on the new connection becomes the starting point
    // and is not reported as a change.
    logicValues.clear();
    faderValues.clear();
    isAuthed = false;
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    task = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, queue.context());
    QWebSocket* const socket = task;
    // Both limits are needed because a message may be spread over several frames. The default is
    // 4194304 bytes.
    socket->setMaxAllowedIncomingMessageSize(quint64(options.maxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(options.maxMessageBytes));
    QObject::connect(socket, &QWebSocket::connected, socket, [this, socket] {
        if (socket != task) return;
        // The upgrade's wait ends here and the log-in's begins once the token is sent. Reads and
        // subscriptions follow only after the log-in is accepted, in `handle`.
        answered(Wait::upgrade);
        send(QJsonObject{{QStringLiteral("method"), QStringLiteral("auth")},
                         {QStringLiteral("token"), token}});
        await(Wait::logIn);
        // Created once and reused by later connections; starting it again begins a full interval.
        if (!pingTimer) {
            pingTimer = new QTimer(queue.context());
            QObject::connect(pingTimer, &QTimer::timeout, pingTimer, [this] { ping(); });
        }
        pingTimer->start(options.pingMilliseconds);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString& text) {
        if (socket == task) handle(text.toUtf8());
    });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                     [this, socket](const QByteArray& bytes) {
                         if (socket == task) handle(bytes);
                     });
    QObject::connect(socket, &QWebSocket::pong, socket, [this, socket] {
        if (socket == task) answered(Wait::pong);
    });
    // An error and a disconnect may both arrive for one loss. `lost` clears `task`, so only the
    // first is reported and schedules a retry.
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                     [this, socket] {
                         if (socket == task) lost(socket->errorString());
                     });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
        if (socket != task) return;
        // A reason given by the other side is preferred to the socket's own error text.
        lost(socket->closeReason().isEmpty() ? socket->errorString() : socket->closeReason());
    });
    postState(L("Verbinden met %1…").arg(url->toString()), false);
    // The limit starts before opening, so it covers making the connection as well as the upgrade.
    await(Wait::upgrade);
    socket->open(*url);
}

void DHDControlAPI::lost(const QString& description) {
    if (!stopped)
        postState(L("Verbinding met %1 verbroken: %2 – nieuwe poging over 5 s").arg(host, description),
                  false);
    scheduleRetry();
}

void DHDControlAPI::scheduleRetry() {
    // No pings between connections; the timer starts again when the next socket is connected.
    if (pingTimer) pingTimer->stop();
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    isAuthed = false;
    if (stopped) return;
    if (!retry) {
        retry = new QTimer(queue.context());
        retry->setSingleShot(true);
        // Connected once, at creation, because this retry carries no argument that changes.
        QObject::connect(retry, &QTimer::timeout, retry, [this] { connectNow(); });
    }
    retry->start(options.retryMilliseconds);
}

void DHDControlAPI::ping() {
    if (!task) return;
    // A wait already running (the log-in) stands for this ping too.
    if (!awaiting) await(Wait::pong);
    task->ping();
}

// There is a single deadline timer, so a new wait replaces the running one and gets the full time.
void DHDControlAPI::await(Wait what) {
    if (!deadline) {
        deadline = new QTimer(queue.context());
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, deadline, [this] {
            // `lost` schedules the retry, so a silent core is handled like a broken connection. By
            // default a core that falls silent right after a pong is noticed about 30 s later: 20
            // s to the next ping and 10 s for its answer.
            if (awaiting) lost(unanswered(*awaiting));
        });
    }
    awaiting = what;
    deadline->start(options.answerMilliseconds);
}

void DHDControlAPI::answered(Wait what) {
    // An answer to something else leaves the wait running: a pong during the log-in does not count
    // as the log-in's answer. With no wait running nothing matches.
    if (awaiting != what) return;
    awaiting.reset();
    deadline->stop();
}

QString DHDControlAPI::unanswered(Wait what) const {
    // Rounded up to whole seconds: 10000 ms gives 10, 1500 ms gives 2.
    const QString seconds = QString::number((options.answerMilliseconds + 999) / 1000);
    switch (what) {
    case Wait::upgrade:
        return L("geen antwoord op de WebSocket-upgrade binnen %1 s").arg(seconds);
    case Wait::logIn:
        return L("geen antwoord op het aanmelden binnen %1 s").arg(seconds);
    case Wait::pong:
        return L("geen antwoord op de ping binnen %1 s").arg(seconds);
    }
    return {};
}

// Adds the next message number and returns it. Without a socket nothing is sent, and the last
// number comes back unchanged.
int DHDControlAPI::send(QJsonObject message) {
    if (!task) return msgID;
    message.insert(QStringLiteral("msgID"), ++msgID);
    const qint64 sent =
        task->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    // A failed send is only logged; reconnecting is left to the socket's signals and the deadline.
    if (sent <= 0) postLog(L("Versturen mislukt: %1").arg(task->errorString()));
    return msgID;
}

// Sorts one message from the core by its `method`. Text that is not a JSON object is ignored
// without a report.
void DHDControlAPI::handle(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return;
    const QJsonObject message = document.object();
    const QString method = message.value(QStringLiteral("method")).toString();
    const bool success = state(message.value(QStringLiteral("success")));
    const QString path = message.value(QStringLiteral("path")).toString();
    const QJsonValue payload = message.value(QStringLiteral("payload"));
    // Logged without returning, because a message with an error still has to pass the branches
    // below: a refused log-in must end the connection.
    if (const QJsonValue error = message.value(QStringLiteral("error")); error.isObject()) {
        const QJsonObject details = error.toObject();
        const QJsonValue text = details.value(QStringLiteral("message"));
        postLog(L("Fout van de core (%1 %2): %3 [%4]")
                    .arg(method, path, text.isString() ? text.toString() : QStringLiteral("?"),
                         codeText(details.value(QStringLiteral("code")))));
    }
    if (method == QLatin1String("auth")) {
        answered(Wait::logIn);
        if (!success) {
            postState(L("Aanmelden bij de core geweigerd: controleer het token (DHD WebApp → System App → "
                        "User Management)"),
                      false);
            // Marked as stopped, so no retry sends the refused token again; only a new start
            // connects.
            stopped = true;
            if (pingTimer) pingTimer->stop();
            closeSocket(QWebSocketProtocol::CloseCodeNormal);
            isAuthed = false;
            return;
        }
        isAuthed = true;
        postState(L("Verbonden met %1 (Control API, mixer %2)").arg(host, QString::number(mixer)), true);
        // The replies to the two `get` requests fill in names and current states silently; the
        // subscriptions then bring the `update` messages whose changes are reported.
        const QString faders = QStringLiteral("/audio/mixers/%1/faders").arg(mixer);
        for (const auto& [verb, target] :
             {std::pair{"get", logicsPath}, std::pair{"get", faders}, std::pair{"subscribe", logicsPath},
              std::pair{"subscribe", faders}})
            send(QJsonObject{{QStringLiteral("method"), QString::fromLatin1(verb)},
                             {QStringLiteral("path"), target}});
    } else if (method == QLatin1String("get")) {
        if (!payload.isObject()) return;
        // In a reply the payload is the object at `path` itself, so the path decides which reader
        // gets it.
        if (path.startsWith(logicsPath)) readLogics(payload.toObject(), false);
        else if (path.startsWith(QLatin1String("/audio/mixers/"))) readFaders(payload.toObject(), false);
    } else if (method == QLatin1String("subscribe")) {
        if (success) postLog(L("Geabonneerd op %1").arg(path));
    } else if (method == QLatin1String("update")) {
        // An update is nested from the root instead, such as
        // {"control":{"logics":{"5":{"value":true}}}}. `toObject()` gives an empty object for a
        // missing or wrong level, so the chains below end in a value that is no object and is
        // skipped.
        const QJsonObject root = payload.toObject();
        const QJsonValue logics =
            root.value(QStringLiteral("control")).toObject().value(QStringLiteral("logics"));
        if (logics.isObject()) readLogics(logics.toObject(), true);
        const QJsonValue faders = root.value(QStringLiteral("audio"))
                                      .toObject()
                                      .value(QStringLiteral("mixers"))
                                      .toObject()
                                      .value(QString::number(mixer))
                                      .toObject()
                                      .value(QStringLiteral("faders"));
        if (faders.isObject()) readFaders(faders.toObject(), true);
    }
}

// With `changes` false, states are stored but not reported. If logic 5 is read as false, an update
// to true posts an input for 5, and a second update to true posts nothing.
void DHDControlAPI::readLogics(const QJsonObject& logics, bool changes) {
    bool renamed = false;
    for (auto entry = logics.begin(); entry != logics.end(); ++entry) {
        const std::optional<int> n = decimalKey(entry.key());
        if (!n || !entry.value().isObject()) continue;
        const QJsonObject logic = entry.value().toObject();
        if (const QJsonValue name = logic.value(QStringLiteral("_name"));
            name.isString() && logicNames.value(*n) != name.toString()) {
            logicNames.insert(*n, name.toString());
            renamed = true;
        }
        // An entry may carry only a name; its known state then stays as it was.
        if (!logic.contains(QStringLiteral("value"))) continue;
        const bool now = state(logic.value(QStringLiteral("value")));
        const auto old = logicValues.find(*n);
        const bool changed = old != logicValues.end() && old->second != now;
        // Stored even when nothing is reported, so the next update is compared with the latest
        // state.
        logicValues[*n] = now;
        if (changes && changed) postInput({Input::Kind::logic, *n, now});
    }
    // Posted once after the loop with the full maps, however many names changed.
    if (renamed) postNames();
}

void DHDControlAPI::readFaders(const QJsonObject& faders, bool changes) {
    bool renamed = false;
    static const std::pair<const char*, Input::Kind> keys[] = {{"_faderstart", Input::Kind::faderStart},
                                                               {"pfl1", Input::Kind::faderPFL},
                                                               {"on", Input::Kind::faderOn}};
    for (auto entry = faders.begin(); entry != faders.end(); ++entry) {
        const std::optional<int> index = decimalKey(entry.key());
        // The largest int is refused because adding 1 below would overflow.
        if (!index || *index < 0 || *index == std::numeric_limits<int>::max() || !entry.value().isObject())
            continue;
        // The core counts faders from 0 and the rest of the program from 1: key "2" is fader 3.
        const int fader = *index + 1;
        const QJsonObject values = entry.value().toObject();
        // Holds the core's own index, not the number counted from 1. With `sourceid` 17 under key
        // "2", channel 17 maps to 2, ready for the path in `setChannel`.
        if (const std::optional<int> channel = wholeValue(values.value(QStringLiteral("sourceid"))))
            channelFader[*channel] = *index;
        const QJsonValue label = values.value(QStringLiteral("label"));
        const QJsonValue fallback = values.value(QStringLiteral("_defaultlabel"));
        // A non-empty label wins, then the default label, which may be empty. With neither, the
        // known label stays.
        const std::optional<QString> shown =
            label.isString() && !label.toString().isEmpty() ? label.toString()
            : fallback.isString()                           ? std::optional<QString>(fallback.toString())
                                                            : std::nullopt;
        if (shown && faderLabels.value(fader) != *shown) {
            faderLabels.insert(fader, *shown);
            renamed = true;
        }
        for (const auto& [key, kind] : keys) {
            if (!values.contains(QLatin1String(key))) continue;
            const bool now = state(values.value(QLatin1String(key)));
            // One map serves the three keys of all faders: `pfl1` of fader 3 is kept as "3.pfl1".
            const QString stateKey = QString::number(fader) + QLatin1Char('.') + QLatin1String(key);
            const auto old = faderValues.find(stateKey);
            const bool changed = old != faderValues.end() && old->second != now;
            faderValues[stateKey] = now;
            if (changes && changed) postInput({kind, fader, now});
        }
    }
    if (renamed) postNames();
}

// Dropped while not logged in. The known state is not touched here, so an update that brings the
// new state is reported like any other change.
void DHDControlAPI::setLogic(int logic, bool on) {
    queue.async([this, logic, on] {
        if (!isAuthed) return;
        send(QJsonObject{{QStringLiteral("method"), QStringLiteral("set")},
                         {QStringLiteral("path"), QStringLiteral("/control/logics/%1/value").arg(logic)},
                         {QStringLiteral("payload"), on}});
    });
}

void DHDControlAPI::setFader(int fader, const QString& key, bool on) {
    queue.async([this, fader, key, on] {
        if (!isAuthed) return;
        send(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("set")},
            {QStringLiteral("path"),
             QStringLiteral("/audio/mixers/%1/faders/%2/%3").arg(mixer).arg(std::max(fader - 1, 0)).arg(key)},
            {QStringLiteral("payload"), on}});
    });
}

void DHDControlAPI::setChannel(int channel, const QString& key, bool on) {
    queue.async([this, channel, key, on] {
        if (!isAuthed) return;
        // Looked up on the queue, as the map belongs to it and follows the faders while the core
        // reassigns channels.
        const auto fader = channelFader.find(channel);
        if (fader == channelFader.end()) {
            postLog(L("Kanaal %1 ligt nu op geen enkele fader van mixer %2")
                        .arg(QString::number(channel), QString::number(mixer)));
            return;
        }
        send(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("set")},
            {QStringLiteral("path"),
             QStringLiteral("/audio/mixers/%1/faders/%2/%3").arg(mixer).arg(fader->second).arg(key)},
            {QStringLiteral("payload"), on}});
    });
}

// The replies arrive in the `get` branch of `handle`. Names are published only if one differs, and
// states that come along are stored without being reported as inputs.
void DHDControlAPI::refreshNames() {
    queue.async([this] {
        if (!isAuthed) return;
        send(QJsonObject{{QStringLiteral("method"), QStringLiteral("get")},
                         {QStringLiteral("path"), logicsPath}});
        send(QJsonObject{{QStringLiteral("method"), QStringLiteral("get")},
                         {QStringLiteral("path"), QStringLiteral("/audio/mixers/%1/faders").arg(mixer)}});
    });
}

} // namespace vorn
