/*
 * Carries one lookup from names to finished text: music services first, then Wikidata, then
 * Wikipedia, with a closing line of sources. lookup() sets the order and the fallbacks, while
 * getJSON() and musicBrainzGet() both end in request(), which blocks the worker in a local event
 * loop. A step without an answer returns empty and leaves a gap instead of ending the run. The
 * failed flag, cleared at the start of lookup() and set in request(), separates a network failure
 * from an empty result at the end.
 */
#include "Info/InfoLookup.h"

#include "Info/InfoPhrases.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vorn {

namespace {

bool isLoopback(const QUrl& url) {
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// Requests go out over https; plain http only to a stand-in service on this machine.
bool mayRequest(const QUrl& url) {
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url);
}

// A redirect never leads from https to plain http.
bool mayFollow(const QUrl& from, const QUrl& to) {
    if (!to.isValid() || !mayRequest(to)) return false;
    return !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

} // namespace

InfoLookup::InfoLookup(InfoFetcher& fetcher, QNetworkAccessManager& network, QString lang)
    : fetcher(fetcher), network(network), lang(std::move(lang)) {}

QUrl InfoLookup::address(const QUrl& base, const QString& encodedPath, const Query& query) {
    if (!base.isValid()) return {};
    QUrl url = base;
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + encodedPath, QUrl::TolerantMode);
    QStringList items;
    // Keys and values are encoded one by one, so an "&" or "=" inside a title cannot split the
    // query.
    for (const auto& [key, value] : query)
        items << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    // A null string removes the query altogether, so no bare "?" is left behind.
    url.setQuery(items.isEmpty() ? QString() : items.join(QLatin1Char('&')), QUrl::TolerantMode);
    return url.isValid() ? url : QUrl();
}

InfoFetcher::Result InfoLookup::lookup(const QString& artist, const QString& title) {
    failed = false;
    const QString cleaned = InfoFetcher::cleanTitle(title);
    const QString main = InfoFetcher::mainArtist(artist);

    std::optional<Recording> recording = musicBrainz(artist, title, main);
    // The cleaned names are tried only if they differ, since repeating the same search would cost
    // another paced request.
    if (!recording && (cleaned != title || main != artist)) recording = musicBrainz(main, cleaned, main);

    QStringList parts;
    QStringList sources;
    if (recording && recording->line) {
        parts << *recording->line;
        sources << QStringLiteral("MusicBrainz");
    } else if (const std::optional<QString> store = iTunes(main, cleaned)) {
        parts << *store;
        sources << QStringLiteral("iTunes");
    }

    std::optional<QString> item = recording ? recording->wikidata : std::nullopt;
    // No item came with the recording, so the artist is searched directly, first under the full
    // name and then under the main one.
    if (!item) {
        item = musicBrainzArtistWikidata(artist);
        if (!item && main != artist) item = musicBrainzArtistWikidata(main);
    }

    std::optional<InfoFetcher::Page> page;
    if (item) {
        if (const std::optional<InfoFetcher::Facts> facts = wikidata(*item)) {
            if (!facts->lines.isEmpty()) {
                parts << factBlock(*facts, main);
                sources << QStringLiteral("Wikidata");
            }
            // The page is kept even when there were no fact lines, as it can still supply the
            // summary below.
            page = facts->page;
        }
    }

    // An article on the song wins over the artist's page, which is fetched only when there is no
    // song article.
    if (const std::optional<Song> song = wikipediaSong(main, cleaned)) {
        parts << song->text;
        sources << QStringLiteral("Wikipedia (") + song->lang + u')';
    } else if (page) {
        if (const std::optional<QString> text = summary(page->lang, page->title)) {
            parts << *text;
            sources << QStringLiteral("Wikipedia (") + page->lang + u')';
        }
    }

    using Kind = InfoFetcher::Result::Kind;
    // The failure flag counts only when nothing was found; a text with some parts missing is still
    // a find.
    if (parts.isEmpty()) return {failed ? Kind::networkFailure : Kind::nothingFound, QString(), lang};
    const QString text =
        parts.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + InfoPhrases::of(lang).sources + sources.join(QStringLiteral(", "));
    return {Kind::found, text, lang};
}

QString InfoLookup::factBlock(const InfoFetcher::Facts& facts, const QString& mainArtist) const {
    QStringList lines{InfoPhrases::of(lang).about + facts.name.value_or(mainArtist) + u':'};
    for (const QString& line : facts.lines) lines << QStringLiteral("• ") + line;
    return lines.join(QLatin1Char('\n'));
}

std::optional<QJsonObject> InfoLookup::getJSON(const QUrl& url) { return request(url).json; }

InfoLookup::Response InfoLookup::request(const QUrl& url) {
    Response response;
    if (!url.isValid() || !mayRequest(url) || fetcher.stopping()) return response;

    QNetworkRequest get(url);
    get.setTransferTimeout(InfoFetcher::timeoutMilliseconds);
    get.setHeader(QNetworkRequest::UserAgentHeader, fetcher.userAgent());
    get.setRawHeader("Accept", "application/json");
    // Under this policy a redirect waits until the handler below allows it or aborts the request.
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(get));

    // abort() reports a cancelled operation, which the error check further down would count as a
    // network failure. These flags tell such deliberate aborts apart.
    bool tooLarge = false;
    bool refusedRedirect = false;
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (mayFollow(reply->url(), target)) {
            emit reply->redirectAllowed();
        } else {
            refusedRedirect = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // The total is -1 when the service does not announce a size, so the bytes received are
        // checked too.
        if (received > InfoFetcher::maximumBody || total > InfoFetcher::maximumBody) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The fetcher's stop ends a request at once instead of after its time-out.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (fetcher.stopping()) reply->abort();
    });
    watch.start();
    // A reply that has already finished will not signal again, and the loop would then never quit.
    if (!reply->isFinished()) loop.exec();
    watch.stop();

    // A body too large or a refused redirect only leaves this step empty.
    if (tooLarge || refusedRedirect) return response;
    const QNetworkReply::NetworkError error = reply->error();
    // Connection, time-out and proxy errors: no answer, the lookup failed.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        failed = true;
        return response;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return response; // not an HTTP answer
    response.status = status.toInt();
    // The status stays in the response so that musicBrainzGet can recognise a 503.
    if (response.status == 429 || response.status >= 500) {
        failed = true;
        return response;
    }
    // Any other status, such as 404, means that the service answered but has nothing here, so it
    // is not a failure.
    if (response.status != 200) return response;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject()) response.json = document.object();
    return response;
}

InfoLookup::Response InfoLookup::spaced(RequestPacer& pacer, const QUrl& url, double atLeast) {
    // The wait can end early on a stop; request() then sees the stop and sends nothing.
    fetcher.waitUntil(pacer.reserve(atLeast));
    return request(url);
}

std::optional<QJsonObject> InfoLookup::musicBrainzGet(const QString& path, const Query& query) {
    Query items = query;
    items.append({QStringLiteral("fmt"), QStringLiteral("json")});
    const QUrl url = address(fetcher.hosts().musicBrainz, QStringLiteral("/ws/2/") + path, items);
    if (!url.isValid()) return std::nullopt;
    Response response = spaced(fetcher.musicBrainzPacer(), url);
    // A busy service gets one more try, no sooner than the pause and in its own slot.
    if (!response.json && response.status == 503)
        response = spaced(fetcher.musicBrainzPacer(), url, InfoFetcher::busyRetryDelay);
    return response.json;
}

} // namespace vorn
