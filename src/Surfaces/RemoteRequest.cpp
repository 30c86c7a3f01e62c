#include "Surfaces/RemoteRequest.h"

#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

namespace vorn {

namespace {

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
    const QUrl url(QStringLiteral("http://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.path().size() > 0 ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return Authority{url.host().toLower(), url.port(80)};
}

} // namespace

std::optional<RemoteRequest> RemoteRequest::parse(const QByteArray& head) {
    // Invalid UTF-8 becomes U+FFFD; nothing of the head is refused for its bytes.
    const QString text = QString::fromUtf8(head);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QStringList pieces = lines.front().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 2) return std::nullopt;

    RemoteRequest request;
    request.method = pieces[0].toUpper();
    request.target = pieces[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        request.headers.insert(line.left(colon).toLower(), trimmedOfBlanks(QStringView(line).mid(colon + 1)));
    }

    const QUrl url(QStringLiteral("http://x") + request.target, QUrl::StrictMode);
    if (!url.isValid()) {
        request.path = QStringLiteral("/");
        return request;
    }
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
    QHostAddress plain(address);
    plain.setScopeId(QString());
    return plain.toString();
}

} // namespace vorn
