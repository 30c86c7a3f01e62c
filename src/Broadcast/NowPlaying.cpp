/*
 * Announces the item on air and the next suitable playlist item, as UDP lines to the on-air screen
 * and as HTTP title requests to the streaming server. Settings are read again at each send, so a
 * change counts from the next one. A start, a stop or a resend sends the current title at once,
 * while playlist changes first run through a short timer. The stream password is read on a serial
 * queue, after which the request is made on the main thread. The last outcome of both routes is
 * kept as text, with a signal when it changes.
 */
#include "Broadcast/NowPlaying.h"

#include "Core/AppLanguage.h"
#include "Core/Keychain.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Playout/Station/Station.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace vorn {

namespace {

const QString oasEnabledKey = QStringLiteral("oas.enabled");
const QString oasHostKey = QStringLiteral("oas.host");
const QString oasPortKey = QStringLiteral("oas.port");
const QString oasNowKey = QStringLiteral("oas.now");
const QString oasNextKey = QStringLiteral("oas.next");
const QString formatKey = QStringLiteral("np.format");
const QString skipShortKey = QStringLiteral("np.skipShort");
const QString idleKey = QStringLiteral("np.idle");
const QString streamEnabledKey = QStringLiteral("stream.enabled");
const QString streamTypeKey = QStringLiteral("stream.type");
const QString streamHostKey = QStringLiteral("stream.host");
const QString streamPortKey = QStringLiteral("stream.port");
const QString streamMountKey = QStringLiteral("stream.mount");
const QString streamSidKey = QStringLiteral("stream.sid");
const QString streamUserKey = QStringLiteral("stream.user");
const QString passwordAccount = QStringLiteral("stream");
const QString defaultFormat = QStringLiteral("%artist% - %title%");
// The comparisons are strict: an item of exactly 30 seconds is announced, one of 29.9 is not.
constexpr double shortItem = 30; // seconds: jingles and the like are not announced
constexpr int nextDelayMS = 500;
constexpr int titleTimeoutMS = 5000;

bool skipShort() { return Settings::flag(skipShortKey, true); }

// A failure text of the network layer without the address's query and login: Qt puts
// the address in some of them, and the Shoutcast 1 password rides in the query.
QString withoutSecrets(QString text, const QUrl& url, const QString& password) {
    const QUrl shown = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
        text.replace(url.toString(form), shown.toString(form));
    // An empty search text would match at every position and put the mark between all characters.
    if (!password.isEmpty()) text.replace(password, QStringLiteral("…"));
    return text;
}

} // namespace

// These texts are compared with the stored stream.type. Changing one makes an existing setting
// unknown, and titleRequest then falls back to Icecast.
QString NowPlaying::toString(StreamType type) {
    switch (type) {
    case StreamType::icecast:
        return QStringLiteral("icecast");
    case StreamType::shoutcast1:
        return QStringLiteral("shoutcast1");
    case StreamType::shoutcast2:
        return QStringLiteral("shoutcast2");
    }
    return QStringLiteral("icecast");
}

std::optional<NowPlaying::StreamType> NowPlaying::streamTypeFromString(const QString& text) {
    for (StreamType type : allStreamTypes())
        if (toString(type) == text) return type;
    return std::nullopt;
}

// streamTypeFromString searches this list only, so a new type must be added here as well as in
// toString.
const QList<NowPlaying::StreamType>& NowPlaying::allStreamTypes() {
    static const QList<StreamType> types{StreamType::icecast, StreamType::shoutcast1, StreamType::shoutcast2};
    return types;
}

NowPlaying& NowPlaying::shared() {
    static NowPlaying* publisher = new NowPlaying(Station::shared()); // lives for the whole run
    return *publisher;
}

NowPlaying::NowPlaying(Station& hub) : station(hub), oasResult(QStringLiteral("–")), streamResult(QStringLiteral("–")) {
    nextWork.setSingleShot(true);
    nextWork.setInterval(nextDelayMS);
    // Not forced: the timer sends a NEXT line only when its text differs from the last one.
    connect(&nextWork, &QTimer::timeout, this, [this] { updateNext(false); });
}

NowPlaying::~NowPlaying() { *alive = false; }

void NowPlaying::start() {
    // A second connection would run the slot twice for each change.
    if (subscription) return;
    subscription = connect(&station.playlistChanges(), &ChangeNotifier::changed, this, &NowPlaying::scheduleNextUpdate);
    // A playlist that was filled before this call gets its NEXT line too.
    scheduleNextUpdate();
}

// With the default pattern and no artist, the title "News" first gives " - News"; the separator is
// then trimmed and "News" remains.
QString NowPlaying::render(const PlaylistItem& item) const {
    QString text = Settings::text(formatKey, defaultFormat);
    text.replace(QStringLiteral("%artist%"), item.artist).replace(QStringLiteral("%title%"), item.title);
    if (!item.artist.isEmpty()) return text;
    // Without an artist, the pattern's separator has nothing to separate.
    const auto strip = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QChar(0x2013); };
    qsizetype from = 0, to = text.size();
    while (from < to && strip(text[from])) ++from;
    while (to > from && strip(text[to - 1])) --to;
    // Nothing is left when the pattern holds only the artist, for instance; the bare title then
    // stands in.
    return from < to ? text.mid(from, to - from) : item.title;
}

void NowPlaying::started(const PlaylistItem& item) {
    // currentNow stays as it was, so the previous title remains announced and is what resend
    // repeats. The next item is still looked up, because this one has now left the queue.
    if (skipShort() && item.airLength() < shortItem) return scheduleNextUpdate();
    currentNow = render(item);
    if (Settings::flag(oasNowKey, true)) sendOAS(QStringLiteral("NOW:") + currentNow);
    sendStream(currentNow);
    scheduleNextUpdate();
}

void NowPlaying::stoppedAll() {
    const QString idle = Settings::text(idleKey, QString());
    // Without an idle text nothing is sent, and the last title stays current.
    if (idle.isEmpty()) return;
    currentNow = idle;
    if (Settings::flag(oasNowKey, true)) sendOAS(QStringLiteral("NOW:") + idle);
    sendStream(idle);
}

// The reset comes first: lines sent by the hook go through sendOAS and may wait in waitingLines,
// so clearing the list afterwards would lose them.
void NowPlaying::resend() {
    oasConnection.reset(); // the next line opens a new one
    oasEndpoint.clear();
    waitingLines.clear();
    if (links.resendScreen) links.resendScreen();
    if (!currentNow.isEmpty()) {
        if (Settings::flag(oasNowKey, true)) sendOAS(QStringLiteral("NOW:") + currentNow);
        sendStream(currentNow);
    }
    // Forced, because an unchanged text would otherwise end in updateNext without being sent.
    updateNext(true);
}

// Each call restarts the 500 ms: changes at 0, 300 and 600 ms give one update at 1100 ms.
void NowPlaying::scheduleNextUpdate() { nextWork.start(); } // a burst of changes gives one update

void NowPlaying::updateNext(bool force) {
    // Items on an active deck are left out by id, whatever their status in the playlist still
    // says.
    QList<QUuid> onAir;
    for (const DeckPlayer* deck : {&station.playerA(), &station.playerB()})
        if (deck->isActive() && deck->item()) onAir << deck->item()->id;
    const bool skipping = skipShort();
    QString text;
    for (const PlaylistItem& item : station.playlist()) {
        const bool waiting = item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded;
        if (waiting && !onAir.contains(item.id) && !(skipping && item.airLength() < shortItem)) {
            text = render(item);
            break;
        }
    }
    // With no suitable item the text is empty, and a bare "NEXT:" goes out if there was one
    // before.
    if (!force && text == currentNext) return;
    currentNext = text;
    if (Settings::flag(oasNextKey, true)) sendOAS(QStringLiteral("NEXT:") + text);
}

// ---- The on-air screen -----------------------------------------------------

void NowPlaying::sendOAS(const QString& line) {
    if (!Settings::flag(oasEnabledKey, false)) return;
    const QString host = Settings::text(oasHostKey, QStringLiteral("127.0.0.1"));
    if (host.isEmpty()) return;
    const qint64 port = Settings::integer(oasPortKey, 3310);
    const QString endpoint = host + QLatin1Char(':') + QString::number(port);
    // One socket serves one host and port. When either changes, lines still waiting for the old
    // address are dropped.
    if (!oasConnection || oasEndpoint != endpoint) {
        oasConnection = std::make_unique<QUdpSocket>();
        oasEndpoint = endpoint;
        waitingLines.clear();
        QUdpSocket* socket = oasConnection.get();
        connect(socket, &QUdpSocket::connected, this, [this, socket] {
            // A replaced socket can still signal while it is being destroyed; by then
            // oasConnection no longer points to it.
            if (socket != oasConnection.get()) return;
            // The list is emptied before the first write, so a receiver of lastOASChanged that
            // alters waitingLines cannot disturb this loop.
            for (const QByteArray& waiting : std::exchange(waitingLines, {})) writeDatagram(waiting);
        });
        connect(socket, &QUdpSocket::errorOccurred, this, [this, socket] {
            if (socket != oasConnection.get() || socket->state() == QAbstractSocket::ConnectedState) return;
            waitingLines.clear();
            setLastOAS(L("Fout: %1").arg(socket->errorString()));
        });
        // Clamping keeps the conversion from wrapping: 70000 becomes 65535, not 4464.
        socket->connectToHost(host, quint16(std::clamp<qint64>(port, 0, 65535)));
    }
    QString text = line;
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')); // one line, one datagram
    if (oasConnection->state() == QAbstractSocket::ConnectedState) writeDatagram(text.toUtf8());
    else waitingLines << text.toUtf8();
}

void NowPlaying::writeDatagram(const QByteArray& payload) {
    // Success means the datagram was handed to the system; UDP does not tell whether it arrived.
    if (oasConnection->write(payload) == payload.size())
        setLastOAS(L("Verstuurd: %1").arg(QString::fromUtf8(payload)));
    else setLastOAS(L("Fout: %1").arg(oasConnection->errorString()));
}

// ---- The stream title ------------------------------------------------------

QString NowPlaying::encodeQuery(const QList<std::pair<QString, QString>>& items) {
    static const QByteArray unreserved = QByteArrayLiteral("-._~");
    QStringList pairs;
    // The song "A & B" becomes song=A%20%26%20B. The encoded text is plain ASCII, so fromLatin1
    // loses nothing.
    for (const auto& [name, value] : items)
        pairs << QString::fromLatin1(name.toUtf8().toPercentEncoding(unreserved) + '=' +
                                     value.toUtf8().toPercentEncoding(unreserved));
    return pairs.join(QLatin1Char('&'));
}

std::optional<NowPlaying::TitleRequest> NowPlaying::titleRequest(const QString& title, const QString& password) {
    if (!Settings::flag(streamEnabledKey, false)) return std::nullopt;
    const QString host = Settings::text(streamHostKey, QString());
    if (host.isEmpty()) return std::nullopt;
    // An empty or unknown stored type counts as Icecast.
    const StreamType type = streamTypeFromString(Settings::text(streamTypeKey, QString())).value_or(StreamType::icecast);
    QString mount = Settings::text(streamMountKey, QStringLiteral("/stream"));
    if (!mount.startsWith(QLatin1Char('/'))) mount.prepend(QLatin1Char('/'));
    const qint64 port = Settings::integer(streamPortKey, 8000);

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host, QUrl::StrictMode);
    // The range is checked on the 64-bit value, before it is narrowed to int.
    if (port < 0 || port > 65535 || !url.isValid()) return std::nullopt;
    url.setPort(int(port));
    const QString updinfo = QStringLiteral("updinfo");
    TitleRequest request;
    switch (type) {
    case StreamType::icecast:
        url.setPath(QStringLiteral("/admin/metadata"));
        // StrictMode takes the encoded query as it stands instead of repairing it; a refused one
        // shows up in the last isValid check.
        url.setQuery(encodeQuery({{"mount", mount}, {"mode", updinfo}, {"song", title}, {"charset", "UTF-8"}}),
                     QUrl::StrictMode);
        break;
    case StreamType::shoutcast1:
        // That server reads its password from the query only.
        url.setPath(QStringLiteral("/admin.cgi"));
        url.setQuery(encodeQuery({{"mode", updinfo}, {"pass", password}, {"song", title}}), QUrl::StrictMode);
        request.basicAuthorization = false;
        break;
    case StreamType::shoutcast2:
        url.setPath(QStringLiteral("/admin.cgi"));
        url.setQuery(encodeQuery({{"sid", QString::number(Settings::integer(streamSidKey, 1))},
                                  {"mode", updinfo},
                                  {"song", title}}),
                     QUrl::StrictMode);
        break;
    }
    if (!url.isValid()) return std::nullopt;
    request.url = url;
    return request;
}

void NowPlaying::sendStream(const QString& title) {
    // Checked before the queue is used, so the keyring is left alone when titles are off.
    // titleRequest checks again, as settings may change in between.
    if (!Settings::flag(streamEnabledKey, false) || Settings::text(streamHostKey, QString()).isEmpty()) return;
    keys.async([title, token = std::weak_ptr<bool>(alive), self = this] {
        // A password that cannot be read becomes an empty one, and the request still goes out.
        const QString password = Keychain::read(passwordAccount).password.value_or(QString());
        MainThread::post([title, password, token, self] {
            // The token expires with the object, so self is not used after its destruction. This
            // check and the destructor must both run on the main thread.
            if (token.lock()) self->request(title, password);
        });
    });
}

void NowPlaying::request(const QString& title, const QString& password) {
    const auto built = titleRequest(title, password);
    if (!built) return;
    QNetworkRequest request(built->url);
    // A transfer on which nothing moves for 5 seconds is aborted; the reply still emits finished,
    // so the handler below reports and releases it.
    request.setTransferTimeout(titleTimeoutMS);
    // Redirects are not followed: the login goes to the server named here and nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vorn/1.0 (Mozilla compatible)"));
    if (built->basicAuthorization) {
        const QString user = Settings::text(streamUserKey, QStringLiteral("admin"));
        request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    }
    QNetworkReply* reply = network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, title, url = built->url, password] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status exists once the server has answered, even with an error, so the code is judged
        // before any network text. An unfollowed redirect such as 302 is reported as an HTTP
        // error.
        if (status.isValid()) {
            const int code = status.toInt();
            if (code == 401) return setLastStream(L("Fout: gebruiker of wachtwoord onjuist (401)"));
            if (code < 200 || code > 299) return setLastStream(L("Fout: HTTP %1").arg(code));
            return setLastStream(L("Verstuurd: %1").arg(title));
        }
        // No HTTP answer came: the host was not found, refused the connection or timed out, for
        // example.
        setLastStream(L("Fout: %1").arg(withoutSecrets(reply->errorString(), url, password)));
    });
}

void NowPlaying::setLastOAS(const QString& text) {
    // Sending the same title twice with the same outcome gives one signal.
    if (oasResult == text) return;
    oasResult = text;
    emit lastOASChanged();
}

void NowPlaying::setLastStream(const QString& text) {
    if (streamResult == text) return;
    streamResult = text;
    emit lastStreamChanged();
}

} // namespace vorn
