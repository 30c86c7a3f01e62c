/*
 * Fetches one address over HTTP into a temporary file and hands the result to the `finished`
 * callback, at most once. The constructor sends the first request; receive() appends what arrives
 * to the file, and completed() judges the ended reply, following a redirect with a new request()
 * or closing with an Outcome. Success passes the file on to the receiver, while fail() and the
 * destructor remove it. When receive() gives up it stores abortReason before aborting, so
 * completed() reports that text instead of Qt's error.
 */
#include "Scheduling/FetchDownload.h"

#include "Core/AppLanguage.h"
#include "Core/PathRoots.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace vorn {

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int defaultPort(const QUrl& url) { return url.scheme() == QLatin1String("https") ? 443 : 80; }

// Qt reports an answered request whose status is no success as an error of its own
// (404 as "content not found"): those are the status check's business, not the transport's.
bool isStatusError(QNetworkReply::NetworkError error) {
    // Works on Qt's numeric ranges: 201 to 299 for content errors (a 404 gives 203), 401 to 499
    // for server errors (a 500 gives 401), and the named value for a 400.
    const int code = int(error);
    return (code >= 201 && code <= 299) || error == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= 401 && code <= 499);
}

QString lostText() { return L("De netwerkverbinding is verbroken."); }

} // namespace

FetchDownload::FetchDownload(QNetworkAccessManager& network, const QUrl& url,
                             std::optional<QByteArray> authorization, Limits limits,
                             std::function<void(Outcome)> finished)
    : network(network), origin(url), authorization(std::move(authorization)), limits(limits),
      finished(std::move(finished)), body(std::make_unique<QTemporaryFile>(
                                         (limits.folder.isEmpty() ? PathRoots::temporary() : limits.folder) +
                                         QStringLiteral("/vorn-fetch-XXXXXX"))) {
    body->setAutoRemove(false); // handed on whole, or removed by us
    if (!body->open()) {
        const QString text = body->errorString();
        body.reset();
        // Queued, so the callback does not run inside the constructor, before the owner holds the
        // object; with `this` as context the call is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, text] { fail(text); }, Qt::QueuedConnection);
        return;
    }
    request(url);
}

FetchDownload::~FetchDownload() {
    // The order matters: abort() makes the reply emit finished, and while still connected that
    // would run completed() on an object being taken down. No outcome is reported from here.
    finished = nullptr;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (body) body->remove();
}

// Cuts user info, query and fragment from the addresses found in a text, since such parts can
// carry keys and Qt's error texts are passed to the receiver. Text between the addresses is copied
// unchanged.
QString FetchDownload::withoutSecrets(const QString& text) {
    static const QRegularExpression address(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>]+)"));
    QString clean;
    qsizetype from = 0;
    for (auto match = address.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        clean += text.mid(from, found.capturedStart() - from);
        const QUrl url(found.captured(), QUrl::TolerantMode);
        clean += url.isValid() ? url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                     .toDisplayString()
                               : url.scheme() + QStringLiteral("://…");
        from = found.capturedEnd();
    }
    return clean + text.mid(from);
}

// Compares scheme, host without regard to case, and port, where a missing port counts as the
// scheme's default: https without a port equals https with port 443.
bool FetchDownload::sameOrigin(const QUrl& url) const {
    return url.scheme() == origin.scheme() && url.host().compare(origin.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(url)) == origin.port(defaultPort(origin));
}

// Runs for the first address and again for each redirect. File and byte count start from zero, so
// the body of a redirecting answer does not end up ahead of the real one.
void FetchDownload::request(const QUrl& url) {
    QNetworkRequest get(url);
    get.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vorn Playout"));
    get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    get.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt's transfer time-out restarts with every byte: an idle time-out.
    get.setTransferTimeout(limits.idleMilliseconds);
    // Checked against the first address on each hop: a redirect to another host, port or scheme
    // goes out without the credentials.
    if (authorization && sameOrigin(url)) get.setRawHeader("Authorization", *authorization);
    received = 0;
    body->resize(0);
    body->seek(0);
    reply = network.get(get);
    connect(reply, &QNetworkReply::readyRead, this, &FetchDownload::receive);
    connect(reply, &QNetworkReply::finished, this, &FetchDownload::completed);
}

void FetchDownload::receive() {
    if (!reply || abortReason) return;
    const QByteArray bytes = reply->readAll();
    received += bytes.size();
    // Exactly the limit still passes; one byte more stops the transfer. The text shows whole
    // megabytes, so a limit of 5242880 bytes reads as 5 MB.
    if (received > limits.largestBytes) {
        abortReason = L("Te groot (meer dan %1 MB)").arg(limits.largestBytes / (1024 * 1024));
        reply->abort();
        return;
    }
    if (body->write(bytes) != bytes.size()) {
        abortReason = body->errorString();
        reply->abort();
    }
}

void FetchDownload::completed() {
    if (!reply) return;
    QNetworkReply* done = reply;
    reply = nullptr;
    done->deleteLater();
    if (abortReason) return fail(*abortReason);
    receive();
    if (abortReason) return fail(*abortReason);
    const QVariant statusValue = done->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status =
        statusValue.isValid() ? std::optional<int>(statusValue.toInt()) : std::nullopt;
    const QNetworkReply::NetworkError error = done->error();

    // Followed here because the request tells Qt not to, which puts each hop through the scheme
    // checks below and the origin test in request().
    if (status && isRedirect(*status) && done->hasRawHeader("Location")) {
        const QUrl next = done->url().resolved(QUrl::fromEncoded(done->rawHeader("Location")));
        if (++hops > QNetworkRequest().maximumRedirectsAllowed()) return fail(L("Te veel doorverwijzingen"));
        if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https"))
            return fail(L("Niet-ondersteunde URL"));
        // Like Qt's own policy: never from a secure address to a plain one.
        if (done->url().scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
            return fail(L("Doorverwijzing van https naar http geweigerd"));
        return request(next);
    }
    // An answer such as a 404 is no failure here: it goes on as an outcome with its status and a
    // file, and the receiver has to look at the status.
    if (error != QNetworkReply::NoError && !(status && isStatusError(error))) {
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return fail(L("Kan geen verbinding maken met de server."));
        case QNetworkReply::HostNotFoundError:
            return fail(L("Er is geen server met de opgegeven hostnaam gevonden."));
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError: // the transfer time-out: nothing else aborts
            return fail(L("Er is een time-out opgetreden voor het verzoek."));
        case QNetworkReply::RemoteHostClosedError:
            return fail(lostText());
        case QNetworkReply::SslHandshakeFailedError:
            return fail(L("Er is een SSL-fout opgetreden; een beveiligde verbinding met de server is niet "
                          "mogelijk.") +
                        QStringLiteral(" (") + withoutSecrets(done->errorString()) + QLatin1Char(')'));
        default:
            return fail(withoutSecrets(done->errorString()));
        }
    }
    // A body that ended before the length the server announced was cut off.
    const QVariant length = done->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && received < length.toLongLong()) return fail(lostText());
    if (!body->flush()) return fail(body->errorString());
    body->close();
    Outcome outcome;
    outcome.status = status;
    outcome.file = body->fileName();
    body.reset(); // the file now belongs to the receiver
    end(std::move(outcome));
}

void FetchDownload::fail(const QString& text) {
    if (body) {
        body->remove();
        body.reset();
    }
    Outcome outcome;
    outcome.transportError = text;
    end(std::move(outcome));
}

void FetchDownload::end(Outcome outcome) {
    // The callback is moved out before it runs: a second ending finds it empty and reports
    // nothing.
    if (auto done = std::exchange(finished, nullptr)) done(std::move(outcome));
}

} // namespace vorn
