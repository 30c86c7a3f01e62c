/*
 * Turns the raw bytes of one HTTP request head into method, path, headers and query, and judges
 * which site and host the request names. The server's connection calls headLength on its growing
 * buffer until the empty line has arrived, then hands on the bytes before it, the form parse
 * expects. The Origin and Host checks read the header table that parse fills, so they need a
 * parsed request. Nothing here keeps state between calls.
 */
#include "Surfaces/RemoteRequest.h"

#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace vorn {

namespace {

// Text of blanks alone gives an empty string. Other white space stays, so a carriage return must
// be gone before.
QString trimmedOfBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.mid(begin, end - begin).toString();
}

struct Authority {
    QString host;
    int port = -1;
};

int defaultPort(const QString& scheme) {
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return 443;
    return -1;
}

// "scheme://host[:port]" with nothing after it, as browsers send Origin.
std::optional<Authority> originAuthority(const QString& origin) {
    const QUrl url(origin, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    const int port = url.port(defaultPort(url.scheme().toLower()));
    if (port < 0) return std::nullopt;
    return Authority{url.host().toLower(), port};
}

// The Host header of a request to this plain-HTTP server.
std::optional<Authority> hostAuthority(const QString& host) {
    if (host.isEmpty()) return std::nullopt;
    // The scheme is put in front so that QUrl splits host from port; in "desk/x" the extra text
    // then shows up as a path and is refused.
    const QUrl url(QStringLiteral("http://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.path().size() > 0 ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return Authority{url.host().toLower(), url.port(80)};
}

// A path as a browser sends it: printable ASCII, anything else percent-encoded.
bool plainPath(const QString& target) {
    if (!target.startsWith(QLatin1Char('/'))) return false;
    return std::all_of(target.begin(), target.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char('\\');
    });
}

} // namespace

// In "GET / HTTP/1.1\r\n\r\n" the first line feed is at 15 and CR LF follows, so the result is 14,
// without the line's own carriage return.
std::optional<qsizetype> RemoteRequest::headLength(const QByteArray& buffer, qsizetype from) {
    // The connection passes its old buffer size less 2, which is negative while the buffer is
    // empty, hence the floor of 0.
    for (qsizetype i = buffer.indexOf('\n', std::max<qsizetype>(0, from)); i >= 0; i = buffer.indexOf('\n', i + 1)) {
        const bool bare = i + 1 < buffer.size() && buffer[i + 1] == '\n';
        const bool crlf = i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n';
        if (!bare && !crlf) continue;
        return i > 0 && buffer[i - 1] == '\r' ? i - 1 : i;
    }
    return std::nullopt;
}

std::optional<RemoteRequest> RemoteRequest::parse(const QByteArray& head) {
    // Invalid UTF-8 becomes U+FFFD; a header is never refused for its bytes.
    const QString text = QString::fromUtf8(head);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // Splitting an empty head still yields one empty line, so front() exists and the piece count
    // refuses it.
    const QStringList pieces = lines.front().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return std::nullopt;

    RemoteRequest request;
    request.method = pieces[0].toUpper();
    request.target = pieces[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The first colon divides name from value, so "Host: desk:8080" keeps its port. A repeated
        // header replaces the earlier one.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        request.headers.insert(line.left(colon).toLower(), trimmedOfBlanks(QStringView(line).mid(colon + 1)));
    }

    // This must come before plainPath, which refuses a target without a leading slash.
    if (request.target == QLatin1String("*") && request.method == QLatin1String("OPTIONS")) {
        request.path = request.target;
        return request;
    }
    if (!plainPath(request.target)) return std::nullopt;
    // The host x is a mere placeholder that lets QUrl separate path and query; the leading slash
    // keeps the target out of the host.
    const QUrl url(QStringLiteral("http://x") + request.target, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    // Decoding is complete: "/a%2Fb" becomes "/a/b", so an encoded slash can't be told from a real
    // one afterwards.
    request.path = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        request.query.insert(item.first, item.second);
    return request;
}

bool RemoteRequest::isCrossSite() const {
    const auto origin = header(QStringLiteral("origin"));
    if (!origin) return false;
    const auto from = originAuthority(*origin);
    const auto to = hostAuthority(header(QStringLiteral("host")).value_or(QString()));
    if (!from || !to) return true;
    return from->host != to->host || from->port != to->port;
}

bool RemoteRequest::hostIsThisMachine(const QString& machineName) const {
    return namesThisMachine(header(QStringLiteral("host")).value_or(QString()), machineName);
}

bool RemoteRequest::namesThisMachine(const QString& host, const QString& machineName) {
    QString name = host;
    QString port;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:8080" gives "::1"
    // and "8080".
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        name = host.mid(1, close - 1);
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) return false;
        port = rest.mid(1);
        if (!rest.isEmpty() && port.isEmpty()) return false;
        if (QHostAddress(name).protocol() != QAbstractSocket::IPv6Protocol) return false;
    } else if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        name = host.left(colon);
        port = host.mid(colon + 1);
        if (port.isEmpty()) return false;
    }
    const auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), digit)) return false;
    // Colons in the name are allowed only with brackets. A bare "::1" was split at its last colon
    // into ":" and "1", and is refused here.
    if (name.isEmpty() || name.contains(QLatin1Char(':')) != host.startsWith(QLatin1Char('['))) return false;
    if (!QHostAddress(name).isNull()) return true;
    // The fully qualified form ends in a dot: "localhost." is localhost.
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    QString machine = machineName;
    // A machine called "Living Room" is thus matched as "living-room" or "living-room.local", in
    // either case of letters.
    machine.replace(QLatin1Char(' '), QLatin1Char('-'));
    const auto same = [&name](const QString& candidate) {
        return !candidate.isEmpty() && name.compare(candidate, Qt::CaseInsensitive) == 0;
    };
    // Without the check for an empty machine name, ".local" alone would become an accepted name.
    return same(QStringLiteral("localhost")) ||
           (!machine.isEmpty() && (same(machine) || same(machine + QStringLiteral(".local"))));
}

// The name must be given in lower case, as parse stores it. A header present with no value gives
// an empty string, not nullopt, so an empty Origin still counts as cross-site.
std::optional<QString> RemoteRequest::header(const QString& lowerName) const {
    const auto found = headers.constFind(lowerName);
    if (found == headers.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> RemoteRequest::queryItem(const QString& name) const {
    const auto found = query.constFind(name);
    if (found == query.constEnd()) return std::nullopt;
    return *found;
}

QString RemoteRequest::hostText(const QHostAddress& address) {
    bool isIPv4 = false;
    const quint32 v4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) return QHostAddress(v4).toString();
    // The scope is dropped so that "fe80::1%en0" and "fe80::1" give one text, and the server's
    // count per address isn't split.
    QHostAddress plain(address);
    plain.setScopeId(QString());
    return plain.toString();
}

} // namespace vorn
