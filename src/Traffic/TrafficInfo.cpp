/*
 * Downloads the traffic feed and publishes what it holds. A fetch gathers the body on the main
 * thread, the queue unpacks and parses it, and the outcome is posted back to the main thread.
 * `busy` goes up when a request starts and comes down in publish(), so one download runs at a time
 * and a reply's failure must end there too. The items and their JSON documents are replaced
 * together and describe the same list.
 */
#include "Traffic/TrafficInfo.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Endpoints.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Traffic/TrafficParser.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vorn {

TrafficInfo& TrafficInfo::shared() {
    static TrafficInfo* const service = new TrafficInfo; // lives for the whole run
    return *service;
}

TrafficInfo::TrafficInfo() : TrafficInfo(Options{}) {}

TrafficInfo::TrafficInfo(Options given) : options(std::move(given)) {
    if (!options.timers) options.timers = &RepeatingTimer::start;
    // Loaded once, here: without a table each download that unpacks ends in an error for as long
    // as this object lives.
    table = options.loadTable ? options.loadTable() : VILDTable::load();
}

TrafficInfo::~TrafficInfo() = default;

QUrl TrafficInfo::feed() { return Endpoints::trafficFeed(); }

bool TrafficInfo::enabled() { return Settings::flag(Keys::enabled, false); }

QStringList TrafficInfo::provinces() const { return table ? table->provinces : QStringList(); }

void TrafficInfo::start() {
    // The timer doubles as the mark that the service runs, so a second call changes nothing.
    if (!enabled() || timer) return;
    fetch();
    std::weak_ptr<bool> living = alive;
    timer = options.timers(fetchIntervalMilliseconds, [this, living] {
        if (!living.expired()) fetch();
    });
}

void TrafficInfo::refreshSoon() {
    if (!enabled()) return;
    if (!timer) {
        start();
        return;
    }
    // Counted from the start of the last fetch, whatever became of it: a call 10 seconds later is
    // dropped, one at 15 seconds goes through. Timer ticks are not held to this.
    if (lastFetch && Clock::elapsed() - *lastFetch < refreshSpacingSeconds) return;
    fetch();
}

void TrafficInfo::enabledChanged() {
    if (enabled()) {
        if (timer) fetch();
        else start();
        return;
    }
    // A download under way is not aborted. publish() drops its outcome if the service is still off
    // by then; if it was switched on again meanwhile, that outcome is used, since `busy` kept a
    // second request from starting.
    timer.reset();
    replaceItems({}, {});
    // Without a time, summary() reports no data instead of clear roads.
    updatedAt.reset();
    lastError.reset();
    emit itemsChanged();
    emit updatedChanged();
    emit errorChanged();
}

void TrafficInfo::fetch() {
    // The setting is read on each tick as well, so a timer that still runs downloads nothing once
    // it is off.
    if (!enabled() || busy) return;
    busy = true;
    lastFetch = Clock::elapsed();
    if (!network) network = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(feed());
    // An answer from a cache would be published as new, with the present time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(options.transferTimeoutMilliseconds);
    request.setHeader(QNetworkRequest::UserAgentHeader, Product::name);
    QNetworkReply* reply = network->get(request);

    // The body is gathered here so that an answer larger than any real feed is cut off
    // before it fills the memory.
    auto body = std::make_shared<QByteArray>();
    // Shared by both handlers below: it tells the finished handler that the abort was for size and
    // not a network error.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, tooLarge] {
        if (*tooLarge) return;
        // The limit is tested before reading, so `body` never grows past 64 MiB. The flag is set
        // before abort(), which makes the reply finish and may run the other handler at once.
        if (body->size() + reply->bytesAvailable() > largestDownload) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        body->append(reply->readAll());
    });
    std::weak_ptr<bool> living = alive;
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge, living] {
        reply->deleteLater();
        // Bytes that came in after the last readyRead are still in the reply and count towards the
        // same limit.
        if (!*tooLarge && reply->error() == QNetworkReply::NoError) {
            if (body->size() + reply->bytesAvailable() > largestDownload) *tooLarge = true;
            else body->append(reply->readAll());
        }
        // Order matters: an abort also sets a reply error, and so does a 404, but the size and the
        // HTTP code say more. A reply without an HTTP status is judged by its error alone.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<QString> failure;
        if (*tooLarge) failure = QStringLiteral("NDW: bestand niet uit te pakken");
        else if (status.isValid() && status.toInt() != 200)
            failure = QStringLiteral("NDW: HTTP ") + QString::number(status.toInt());
        else if (reply->error() != QNetworkReply::NoError) failure = reply->errorString();
        if (failure) {
            publish({std::nullopt, {}, *failure});
            return;
        }
        // The table goes along as a copy and readDownload() is static, so the queue touches no
        // member that the main thread may be changing.
        work.async([this, living, data = std::move(*body), table = table]() {
            Outcome outcome = readDownload(data, table);
            // The service is destroyed on the main thread, so the token read there is final.
            MainThread::post([this, living, outcome = std::move(outcome)]() mutable {
                if (!living.expired()) publish(std::move(outcome));
            });
        });
    });
}

void TrafficInfo::replaceItems(QList<Item> items, QJsonArray documents) {
    // Both lists are exchanged before any signal goes out, so a listener that asks for the status
    // gets documents that match the items.
    QList<Item> previous = std::exchange(current, std::move(items));
    QJsonArray previousDocuments = std::exchange(currentDocuments, std::move(documents));
    // Freeing a national list takes milliseconds: the queue lets it go instead of the main thread.
    work.async([previous = std::move(previous), previousDocuments = std::move(previousDocuments)] {});
}

TrafficInfo::Outcome TrafficInfo::readDownload(const QByteArray& data,
                                               const std::optional<VILDTable>& table) {
    if (data.isEmpty()) return {std::nullopt, {}, QStringLiteral("NDW: bestand niet uit te pakken")};
    const auto document = gunzip(data);
    if (!document) return {std::nullopt, {}, QStringLiteral("NDW: bestand niet uit te pakken")};
    if (!table) return {std::nullopt, {}, QStringLiteral("vild.json ontbreekt")};
    TrafficParser parser(*table, Clock::now());
    auto items = parser.parse(*document);
    if (!items) return {std::nullopt, {}, QStringLiteral("NDW: onleesbaar bestand")};
    // The web pages' document of a national feed takes tens of milliseconds to build:
    // it is made here, off the main thread, once per download.
    QJsonArray documents;
    // Appended in the items' order, so both lists have the same length and sequence.
    for (const Item& item : *items) documents.append(item.json());
    return {std::move(items), std::move(documents), QString()};
}

void TrafficInfo::publish(Outcome outcome) {
    // Cleared before the check below; otherwise a download that ends while the service is off
    // would block every later fetch.
    busy = false;
    // A download that ends after the service was switched off tells nobody anything.
    if (!enabled()) return;
    if (outcome.items) {
        replaceItems(std::move(*outcome.items), std::move(outcome.documents));
        updatedAt = Clock::now();
        lastError.reset();
        emit itemsChanged();
        emit updatedChanged();
        emit errorChanged();
        return;
    }
    // A failure that repeats each minute is logged once. A success clears `lastError`, so the same
    // message is logged again after a recovery.
    if (lastError != outcome.message)
        AppLog::shared().log(AppLog::Kind::warning, L("Verkeersinformatie: %1").arg(outcome.message));
    lastError = outcome.message;
    emit errorChanged();
}

QJsonObject TrafficInfo::statusJSON() {
    // Asking for the status starts the service if it is enabled but not yet running; the answer
    // does not wait for that download.
    if (!timer) start();
    QJsonObject status{
        {QStringLiteral("items"), currentDocuments},
        {QStringLiteral("provinces"), QJsonArray::fromStringList(provinces())},
        {QStringLiteral("source"), QStringLiteral("NDW")},
    };
    if (updatedAt) status.insert(QStringLiteral("updated"), updatedAt->toMSecsSinceEpoch());
    // Being switched off takes precedence over an older failure. After a failed fetch the error
    // stands beside the last good items and their time.
    if (!enabled()) status.insert(QStringLiteral("error"), QStringLiteral("uit"));
    else if (lastError) status.insert(QStringLiteral("error"), *lastError);
    return status;
}

} // namespace vorn
