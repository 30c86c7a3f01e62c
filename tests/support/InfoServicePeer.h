#pragma once

#include "Core/Clock.h"
#include "Info/InfoFetcher.h"
#include "support/StreamTestPeer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <mutex>

namespace vorn::test {

// The four web services of the track information on one loopback peer, each under a
// prefix of its own: "/mb" MusicBrainz, "/it" the store search, "/wd" Wikidata,
// "/wp/<lang>" Wikipedia. Replies come from a route over the parsed request; every
// request is kept with its headers and the time it came in.
class InfoServicePeer {
public:
    struct Request {
        QByteArray target;  // as sent: path and query, percent-encoded
        QString path;       // decoded
        QUrlQuery query;    // decoded values through queryItemValue(…, FullyDecoded)
        QMap<QByteArray, QByteArray> headers; // names in lower case
        double time = 0;
        QString value(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
    };
    using Reply = StreamTestPeer::Reply;

    std::function<Reply(const Request&)> route;

    InfoServicePeer() {
        peer.respond = [this](const QByteArray& head) { return route ? route(parse(head, 0)) : status(404); };
    }

    InfoFetcher::Hosts hosts() const {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(peer.port());
        return {QUrl(base + QStringLiteral("/mb")), QUrl(base + QStringLiteral("/it")),
                QUrl(base + QStringLiteral("/wd")), base + QStringLiteral("/wp/{lang}")};
    }

    QList<Request> requests() const {
        QList<Request> all;
        for (qsizetype i = 0; i < peer.requests.size(); ++i) all << parse(peer.requests[i], peer.times.value(i));
        return all;
    }
    // The requests whose path starts with the prefix ("/mb", "/it", …), in order.
    QList<Request> requests(const QString& prefix) const {
        QList<Request> some;
        for (const Request& request : requests())
            if (request.path.startsWith(prefix)) some << request;
        return some;
    }

    static Reply json(const QByteArray& body, int code = 200) {
        return {StreamTestPeer::head("HTTP/1.1 " + QByteArray::number(code) + " Answer",
                                     {"Content-Type: application/json",
                                      "Content-Length: " + QByteArray::number(body.size()), "Connection: close"}) +
                body};
    }
    static Reply status(int code) { return json("{}", code); }
    static Reply html(const QByteArray& body) {
        return {StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Type: text/html",
                                                          "Content-Length: " + QByteArray::number(body.size()),
                                                          "Connection: close"}) +
                body};
    }

    StreamTestPeer peer;

private:
    static Request parse(const QByteArray& head, double time) {
        Request request;
        request.time = time;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.target = first.value(1);
        const QUrl url(QStringLiteral("http://peer") + QString::fromLatin1(request.target), QUrl::TolerantMode);
        request.path = url.path(QUrl::FullyDecoded);
        request.query = QUrlQuery(url);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        return request;
    }
};

// Pauses of the lookup on a manual clock: a wait moves the clock on to its end at once.
class SimulatedPauses {
public:
    explicit SimulatedPauses(ManualClock& clock) : clock(clock) {}
    void waitUntil(double until) {
        std::lock_guard lock(mutex);
        const double now = Clock::elapsed();
        if (until > now) clock.advance(until - now);
    }
    std::function<void(double)> function() {
        return [this](double until) { waitUntil(until); };
    }

private:
    ManualClock& clock;
    std::mutex mutex;
};

} // namespace vorn::test
