/*
 * Fetches one URL over HTTP or HTTPS on a Qt event loop and hands the body to a receiver as it
 * arrives. A start leads to open(), which makes the socket; from then on socket signals and the
 * resume timer drive pump(), which reads the head and then the body according to phase. Redirects
 * go back through open() with a new socket under the same lifetime timer. Callbacks may cancel or
 * restart the reader while it runs, so the code checks phase and socket again after calling them.
 * An outcome reached by the reader itself goes through finish(), whereas cancel() ends without a
 * completion call.
 */
#include "Audio/Streams/StreamReader.h"

#include "Core/AppLanguage.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace vorn {

namespace {

constexpr qint64 socketBufferBytes = 64 * 1024;
constexpr qint64 readSliceBytes = 16 * 1024;
constexpr int chunkLineBytes = 1024; // a chunk size line, with any extensions

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Applied in open() to each hop, so a redirect to another scheme or to a URL without a host ends
// the request too.
bool readableScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme().toLower() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme().toLower() == QLatin1String("https") ? 443 : 80);
}

QString lostText() { return L("De netwerkverbinding is verbroken."); }
QString badResponseText() { return L("Ongeldig antwoord van de server."); }

// A whole-string non-negative decimal number that fits in 63 bits.
std::optional<qint64> decimal(const QByteArray& text) {
    // Eighteen digits reach at most 10^18 - 1, below the 63-bit limit of about 9.22 * 10^18, so
    // the loop cannot overflow.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// The name must be given in lower case, because parseHead() stores names that way. The first of
// several equal headers wins, and a missing header looks the same as an empty one.
QByteArray StreamReader::Response::header(const QByteArray& lowerCaseName) const {
    for (const Header& h : headers)
        if (h.name == lowerCaseName) return h.value;
    return {};
}

// Drops parameters and case: "Audio/MPEG; charset=x" gives "audio/mpeg".
QString StreamReader::Response::mimeType() const {
    QByteArray value = header("content-type");
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon >= 0) value.truncate(semicolon);
    return QString::fromLatin1(value.trimmed()).toLower();
}

StreamReader::StreamReader(QObject* parent)
    : QObject(parent), idle(new QTimer(this)), lifetime(new QTimer(this)), resume(new QTimer(this)) {
    idle->setSingleShot(true);
    idle->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
    connect(idle, &QTimer::timeout, this, &StreamReader::timedOut);
    lifetime->setSingleShot(true);
    lifetime->setTimerType(Qt::PreciseTimer);
    connect(lifetime, &QTimer::timeout, this, &StreamReader::timedOut);
    // Repeats while the receiver has no room; readBody() starts and stops it.
    resume->setInterval(10);
    connect(resume, &QTimer::timeout, this, &StreamReader::pump);
}

StreamReader::~StreamReader() { closeSocket(); }

QByteArray StreamReader::request(const QUrl& url, const QList<Header>& extra, bool withCredentials) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray out = "GET " + target + " HTTP/1.1\r\n";
    // The authority keeps an explicit port but must not carry the user name and password.
    out += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const Header& h : extra) out += h.name + ": " + h.value + "\r\n";
    if (withCredentials && !url.userName().isEmpty()) {
        // Basic authentication encodes the plain characters, so the URL's percent escapes are
        // undone first: "p%40ss" is sent as "p@ss".
        const QByteArray pair =
            (url.userName(QUrl::FullyDecoded) + ':' + url.password(QUrl::FullyDecoded)).toUtf8();
        out += "Authorization: Basic " + pair.toBase64() + "\r\n";
    }
    // The reader uses one connection per request; asking for a close also lets a body without a
    // declared length end with the connection.
    out += "Accept: */*\r\nConnection: close\r\n\r\n";
    return out;
}

// Takes the whole head including its blank last line. Line ends may be CRLF or a bare LF; a
// malformed line rejects the entire head.
std::optional<StreamReader::Response> StreamReader::parseHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return std::nullopt;

    // "HTTP/1.1 200 OK", or the "ICY 200 OK" of older radio servers.
    const QList<QByteArray> status = lines.first().split(' ');
    if (status.size() < 2) return std::nullopt;
    const QByteArray& version = status[0];
    if (!(version.startsWith("HTTP/") || version == "ICY")) return std::nullopt;
    if (status[1].size() != 3) return std::nullopt;
    const std::optional<qint64> code = decimal(status[1]);
    if (!code || *code < 100) return std::nullopt;

    Response response;
    response.status = int(*code);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) return std::nullopt; // a blank line inside the head
        // A folded line needs a header to extend. Directly after the status line it falls through
        // to the name check, which refuses it.
        if ((line[0] == ' ' || line[0] == '\t') && !response.headers.isEmpty()) {
            response.headers.last().value += ' ' + line.trimmed(); // folded continuation
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return std::nullopt;
        const QByteArray name = line.left(colon);
        // Refuses spaces, control characters and non-ASCII bytes in names, so "Length : 5" is an
        // error and not a header called "length ".
        for (char c : name)
            if (uchar(c) <= ' ' || uchar(c) >= 0x7f) return std::nullopt;
        response.headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
    }
    return response;
}

// Reads the hexadecimal size and ignores extensions: "1A;name=x" gives 26. At most 15 digits are
// taken, which is 60 bits and fits a qint64.
std::optional<qint64> StreamReader::parseChunkSize(const QByteArray& line) {
    QByteArray size = line;
    const qsizetype semicolon = size.indexOf(';');
    if (semicolon >= 0) size.truncate(semicolon);
    size = size.trimmed();
    bool ok = false;
    const qint64 value = size.toLongLong(&ok, 16);
    if (!ok || value < 0 || size.size() > 15) return std::nullopt;
    return value;
}

void StreamReader::start(const QUrl& url) {
    original = url;
    current = url;
    redirectCount = 0;
    // One deadline for the whole request, redirects included, as open() does not restart it. The
    // clamp matters for long limits: 30 days is 2,592,000,000 ms, more than an int holds.
    lifetime->start(int(std::min(limits_.totalTimeout * 1000, double(std::numeric_limits<int>::max()))));
    open(url);
}

// Begins one hop. State of the previous hop is reset here, but redirectCount, original and the
// lifetime timer carry on.
void StreamReader::open(const QUrl& url) {
    closeSocket();
    current = url;
    phase = Phase::head;
    headBuffer.clear();
    closedByPeer = false;
    framing = Framing::untilClose;
    chunks = {};

    const QByteArray wire = request(url, extraHeaders, true);
    if (!readableScheme(url) || !url.isValid()) {
        // Reported from the event loop, like every other outcome of a start.
        QMetaObject::invokeMethod(
            this, [this] { finish(L("Niet-ondersteunde URL")); }, Qt::QueuedConnection);
        return;
    }
    const bool secure = url.scheme().toLower() == QLatin1String("https");
    if (secure && !QSslSocket::supportsSsl()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(L("Er is geen TLS beschikbaar voor een beveiligde verbinding.")); },
            Qt::QueuedConnection);
        return;
    }

    socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    // Bounded: a peer that sends faster than we take its bytes waits in TCP.
    socket->setReadBufferSize(socketBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        // Must come before pump(): if the receiver has no room, pump() stops this timer again, and
        // the reverse order would leave it running during a pause.
        restartIdleTimer();
        pump();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, &StreamReader::socketError);
    connect(socket, &QAbstractSocket::disconnected, this, &StreamReader::peerClosed);
    auto send = [this, wire] {
        if (socket) socket->write(wire);
    };
    const QString host = url.host(QUrl::FullyDecoded);
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket);
        // On TLS the request waits for the finished handshake, not just for the TCP connection.
        connect(tls, &QSslSocket::encrypted, this, send);
        tls->connectToHostEncrypted(host, quint16(url.port(443)));
    } else {
        connect(socket, &QTcpSocket::connected, this, send);
        socket->connectToHost(host, quint16(url.port(80)));
    }
    // The phase is already head, so this also limits connecting and the handshake.
    restartIdleTimer();
}

// Ends without calling onComplete; the caller already knows.
void StreamReader::cancel() {
    phase = Phase::done;
    idle->stop();
    lifetime->stop();
    resume->stop();
    closeSocket();
}

void StreamReader::closeSocket() {
    if (!socket) return;
    // Disconnected first, because abort() can emit signals that would lead back into peerClosed().
    // Deletion is deferred since this often runs inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
}

void StreamReader::restartIdleTimer() {
    if (phase == Phase::head || phase == Phase::body) idle->start(int(limits_.idleTimeout * 1000));
}

// Without a budget callback the body is unlimited; a negative budget counts as no room.
qint64 StreamReader::allowance() const {
    return budget ? std::max<qint64>(0, budget()) : std::numeric_limits<qint64>::max();
}

void StreamReader::pump() {
    if (!socket) return;
    if (phase == Phase::head && !readHead()) return;
    // Goes straight on after the head: body bytes may already be buffered, and no further
    // readyRead is certain to announce them.
    if (phase == Phase::body) readBody();
}

bool StreamReader::readHead() {
    while (socket && socket->canReadLine()) {
        const qint64 room = limits_.headerBytes - headBuffer.size();
        // One byte beyond the room left lets the check below notice an overlong head. It also
        // keeps the argument above 0, which readLine() would take as no limit.
        const QByteArray line = socket->readLine(std::max<qint64>(room, 0) + 1);
        headBuffer += line;
        // The extra line is the blank one that ends the head, so the status line counts towards
        // headerLines.
        if (headBuffer.size() > limits_.headerBytes || headBuffer.count('\n') > limits_.headerLines + 1 ||
            !line.endsWith('\n')) {
            finish(badResponseText());
            return false;
        }
        if (line != "\r\n" && line != "\n") continue;

        std::optional<Response> response = parseHead(headBuffer);
        if (!response) {
            finish(badResponseText());
            return false;
        }
        const QByteArray location = response->header("location");
        // A redirect status without a Location is passed on as an ordinary response.
        if (isRedirect(response->status) && !location.isEmpty()) {
            // With a limit of 5, the sixth redirect fails.
            if (++redirectCount > limits_.redirects) {
                finish(L("Te veel doorverwijzingen"));
                return false;
            }
            QUrl next = current.resolved(QUrl(QString::fromUtf8(location)));
            // The user's credentials belong to the host they were written for.
            if (!sameOrigin(next, original)) next.setUserInfo({});
            else if (next.userInfo().isEmpty()) next.setUserInfo(original.userInfo());
            open(next);
            // The socket is now a new one with nothing to read yet, so this pass must stop.
            return false;
        }

        response->url = current;
        // Set before onResponse so that a cancel or a new start from inside it shows up as a
        // changed phase below.
        phase = Phase::body;
        const QByteArray encoding = response->header("transfer-encoding").toLower();
        const std::optional<qint64> length = decimal(response->header("content-length"));
        // Chunked wins over a Content-Length. With neither, framing stays untilClose as open() set
        // it.
        if (encoding.contains("chunked")) framing = Framing::chunked;
        else if (length) {
            framing = Framing::length;
            bodyLeft = *length;
        }
        if (onResponse && !onResponse(*response)) {
            cancel();
            return false;
        }
        if (phase != Phase::body) return false;
        // No body byte will arrive to trigger the end in readBody(), so an empty body is completed
        // here.
        if (framing == Framing::length && bodyLeft == 0) {
            finish(std::nullopt);
            return false;
        }
        return true;
    }
    // No complete line is buffered, yet head and waiting bytes together already exceed the limit.
    if (socket && socket->bytesAvailable() + headBuffer.size() > limits_.headerBytes) {
        finish(badResponseText());
        return false;
    }
    if (closedByPeer) finish(lostText());
    return false;
}

// False means that onData cancelled or restarted the reader; the caller must then return without
// touching the body state.
bool StreamReader::deliver(const char* data, qint64 size) {
    if (size > 0 && onData) onData(data, size);
    return phase == Phase::body;
}

// Moves bytes until the socket is empty, the receiver is full or the body ends. Unread bytes stay
// in the socket, whose bounded buffer then slows the peer.
void StreamReader::readBody() {
    char slice[readSliceBytes];
    while (socket && phase == Phase::body && socket->bytesAvailable() > 0) {
        const qint64 wanted = allowance();
        if (wanted <= 0) {
            // Paused for the receiver: the time-out counts only while we wait for the peer.
            idle->stop();
            // Bytes already buffered may bring no new readyRead, so the budget is polled. The
            // lifetime timer keeps running meanwhile.
            if (!resume->isActive()) resume->start();
            return;
        }
        if (resume->isActive()) {
            resume->stop();
            restartIdleTimer();
        }
        if (framing == Framing::chunked) {
            if (!readChunks()) return;
            continue;
        }
        qint64 n = std::min({wanted, socket->bytesAvailable(), readSliceBytes});
        // Bytes after the declared length are left unread. With 20,000 left and enough buffered
        // and allowed, the reads are 16,384 and then 3,616.
        if (framing == Framing::length) n = std::min(n, bodyLeft);
        n = socket->read(slice, n);
        if (n <= 0) break;
        if (framing == Framing::length) bodyLeft -= n;
        if (!deliver(slice, n)) return;
        if (framing == Framing::length && bodyLeft == 0) {
            finish(std::nullopt);
            return;
        }
    }
    if (phase == Phase::body && resume->isActive()) {
        resume->stop();
        restartIdleTimer();
    }
    // Reached once everything buffered is taken. A close is the normal end for untilClose; with a
    // length or chunks it means the body was cut short.
    if (phase == Phase::body && closedByPeer && (!socket || socket->bytesAvailable() == 0))
        finish(framing == Framing::untilClose ? std::nullopt : std::optional<QString>(lostText()));
}

// Does one step and keeps its position in state, so it can resume at any byte.
// "5\r\nhello\r\n0\r\n\r\n" runs sizeLine (left = 5), data, dataEnd, sizeLine (0), then trailer,
// whose blank line gives done.
StreamReader::ChunkStep StreamReader::readChunk(QIODevice& in, ChunkState& state, qint64 allowance,
                                                const std::function<bool(const char*, qint64)>& deliver) {
    using Part = ChunkState::Part;
    if (state.part == Part::data) {
        char slice[readSliceBytes];
        const qint64 n = in.read(slice, std::min({state.left, allowance, in.bytesAvailable(), readSliceBytes}));
        if (n <= 0) return ChunkStep::stop;
        // State is updated before deliver(), because the receiver may restart the reader there,
        // which resets this same state for the new request.
        state.left -= n;
        if (state.left == 0) state.part = Part::dataEnd;
        return deliver(slice, n) ? ChunkStep::more : ChunkStep::stop;
    }
    // A partial line stays in the device until the rest arrives, unless it is already too long to
    // be valid.
    if (!in.canReadLine()) return in.bytesAvailable() > chunkLineBytes ? ChunkStep::malformed : ChunkStep::wait;
    // At most chunkLineBytes with its line end: a longer line comes back without the
    // line end, and its rest must not be taken for chunk data.
    QByteArray line = in.readLine(chunkLineBytes + 1);
    if (!line.endsWith('\n')) return ChunkStep::malformed;
    line = line.trimmed();
    switch (state.part) {
    case Part::sizeLine: {
        const std::optional<qint64> value = parseChunkSize(line);
        if (!value) return ChunkStep::malformed;
        state.left = *value;
        // Size 0 marks the last chunk: it has no data, and only optional trailer lines follow.
        state.part = *value == 0 ? Part::trailer : Part::data;
        return ChunkStep::more;
    }
    case Part::dataEnd:
        // Anything between the data and its line end means the declared size was wrong.
        if (!line.isEmpty()) return ChunkStep::malformed;
        state.part = Part::sizeLine;
        return ChunkStep::more;
    case Part::trailer:
        // Trailer fields are read and dropped; the blank line ends the body.
        return line.isEmpty() ? ChunkStep::done : ChunkStep::more;
    case Part::data:
        break;
    }
    return ChunkStep::stop;
}

// One step of chunked transfer coding on the socket; false when nothing more can be done now.
bool StreamReader::readChunks() {
    switch (readChunk(*socket, chunks, allowance(), [this](const char* data, qint64 size) {
        return deliver(data, size);
    })) {
    case ChunkStep::more:
        return true;
    case ChunkStep::stop:
        return false;
    case ChunkStep::wait:
        // readBody() returns directly after a false, so its own check for a closed peer is not
        // reached. A partial line can no longer be completed.
        if (closedByPeer) finish(lostText());
        return false;
    case ChunkStep::done:
        finish(std::nullopt);
        return false;
    case ChunkStep::malformed:
        finish(badResponseText());
        return false;
    }
    return false;
}

void StreamReader::socketError() {
    if (!socket || phase == Phase::done || phase == Phase::idle) return;
    switch (socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // Not an error by itself: whether the body was complete depends on the framing. The
        // disconnected signal that follows is ignored through closedByPeer.
        peerClosed();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        finish(L("Kan geen verbinding maken met de server."));
        return;
    case QAbstractSocket::HostNotFoundError:
        finish(L("Er is geen server met de opgegeven hostnaam gevonden."));
        return;
    case QAbstractSocket::SocketTimeoutError:
        finish(L("Er is een time-out opgetreden voor het verzoek."));
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        finish(L("Er is een SSL-fout opgetreden; een beveiligde verbinding met de server is niet mogelijk.") +
               QStringLiteral(" (") + socket->errorString() + QLatin1Char(')'));
        return;
    default:
        finish(socket->errorString());
        return;
    }
}

void StreamReader::peerClosed() {
    if (phase == Phase::done || phase == Phase::idle || closedByPeer) return;
    closedByPeer = true;
    // What the peer sent before closing is still read; a paused body is finished once
    // the receiver has taken what is left.
    pump();
}

// Serves both the idle and the lifetime timer.
void StreamReader::timedOut() {
    if (phase == Phase::head || phase == Phase::body)
        finish(L("Er is een time-out opgetreden voor het verzoek."));
}

void StreamReader::finish(std::optional<QString> error) {
    if (phase == Phase::done) return;
    // Set before anything else so that a nested call returns at once and onComplete runs once per
    // request.
    phase = Phase::done;
    idle->stop();
    lifetime->stop();
    resume->stop();
    closeSocket();
    // Comes last, when timers and socket are already released, so the receiver can call start()
    // from here.
    if (onComplete) onComplete(std::move(error));
}

} // namespace vorn
