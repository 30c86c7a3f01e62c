/*
 * Runs track lookups on a small pool of worker threads and settles which service addresses they
 * use. lookup() queues a job; an idle worker takes it in work(), runs an InfoLookup with its own
 * network access and posts the result to the main thread. The queue, the ending flag and the
 * thread list share one mutex, while stopRequested is atomic so that running requests and pauses
 * can read it without the lock. stop() sets both flags, empties the queue and joins the workers; a
 * lookup handed in later is dropped.
 */
#include "Info/InfoFetcher.h"

#include "Core/Clock.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Info/InfoLookup.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

namespace {

// Plain http is for a stand-in service on this machine only.
bool acceptableBase(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host() == QLatin1String("localhost")) return true;
    const QHostAddress address(url.host());
    // A host name other than localhost does not parse as an address and comes out null, so it is
    // refused without being resolved.
    return !address.isNull() && address.isLoopback();
}

// An unset variable gives an empty address, which acceptableBase turns down, so the standard one
// stays.
QUrl baseFromEnvironment(const char* variable, const QUrl& standard) {
    const QUrl given(qEnvironmentVariable(variable), QUrl::StrictMode);
    return acceptableBase(given) ? given : standard;
}

} // namespace

InfoFetcher::Hosts InfoFetcher::Hosts::standard() {
    return {QUrl(QStringLiteral("https://musicbrainz.org")), QUrl(QStringLiteral("https://itunes.apple.com")),
            QUrl(QStringLiteral("https://www.wikidata.org")), QStringLiteral("https://{lang}.wikipedia.org")};
}

InfoFetcher::Hosts InfoFetcher::Hosts::fromEnvironment() {
    Hosts hosts = standard();
    hosts.musicBrainz = baseFromEnvironment("VORN_INFO_MUSICBRAINZ", hosts.musicBrainz);
    hosts.iTunes = baseFromEnvironment("VORN_INFO_ITUNES", hosts.iTunes);
    hosts.wikidata = baseFromEnvironment("VORN_INFO_WIKIDATA", hosts.wikidata);
    const QString pattern = qEnvironmentVariable("VORN_INFO_WIKIPEDIA");
    // The pattern is not an address until a language is filled in, so it is checked with "nl" as a
    // sample; without the placeholder it is ignored.
    if (pattern.contains(QLatin1String("{lang}")) &&
        acceptableBase(QUrl(QString(pattern).replace(QLatin1String("{lang}"), QLatin1String("nl")), QUrl::StrictMode)))
        hosts.wikipedia = pattern;
    return hosts;
}

QUrl InfoFetcher::Hosts::wikipediaFor(const QString& lang) const {
    return QUrl(QString(wikipedia).replace(QLatin1String("{lang}"), lang), QUrl::StrictMode);
}

// The worker threads and the lookups waiting for one.
struct InfoFetcher::Workers {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void(QNetworkAccessManager&)>> jobs;
    bool ending = false;
    std::vector<std::thread> threads;
};

InfoFetcher& InfoFetcher::shared() {
    static InfoFetcher* const instance = [] {
        auto* fetcher = new InfoFetcher(); // lives for the whole run
        // Requests under way end with the program instead of outliving the application.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [fetcher] { fetcher->stop(); });
        return fetcher;
    }();
    return *instance;
}

InfoFetcher::InfoFetcher() : InfoFetcher(Options{}) {}

InfoFetcher::InfoFetcher(Options options)
    : serviceHosts(std::move(options.hosts)), waiter(std::move(options.waitUntil)),
      agent(QStringLiteral("Vorn/1.0 (%1)").arg(Product::contactAddress)), workers(std::make_unique<Workers>()) {
    // Workers start in the constructor body, when the members they reach through `this` are built.
    // A count of zero or less still gives one worker.
    for (int i = 0; i < std::max(1, options.workers); ++i)
        workers->threads.emplace_back([this] {
            // Network access belongs to the thread that made it, and goes with it.
            QNetworkAccessManager network;
            work(network);
        });
}

InfoFetcher::~InfoFetcher() { stop(); }

void InfoFetcher::work(QNetworkAccessManager& network) {
    for (;;) {
        std::function<void(QNetworkAccessManager&)> job;
        {
            std::unique_lock lock(workers->mutex);
            // The condition also covers spurious wake-ups and a job queued before this thread
            // began to wait.
            workers->wake.wait(lock, [this] { return workers->ending || !workers->jobs.empty(); });
            if (workers->ending) return;
            job = std::move(workers->jobs.front());
            workers->jobs.pop_front();
        }
        // The lock is released by now, so other workers can take jobs while this one blocks on the
        // network.
        job(network);
    }
}

void InfoFetcher::lookup(const QString& artist, const QString& title, const QString& lang,
                         std::function<void(Result)> done) {
    std::lock_guard lock(workers->mutex);
    if (workers->ending) return;
    workers->jobs.push_back([this, artist, title, lang, done = std::move(done)](QNetworkAccessManager& network) {
        InfoLookup run(*this, network, lang);
        Result result = run.lookup(artist, title);
        // A run cut short by a stop has an incomplete result, so it is not delivered.
        if (stopping()) return;
        MainThread::post([done, result = std::move(result)] {
            if (done) done(result);
        });
    });
    workers->wake.notify_one();
}

void InfoFetcher::stop() {
    stopRequested = true;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(workers->mutex);
        workers->ending = true;
        workers->jobs.clear();
        // Taking the threads out under the lock lets stop() run twice, as when the destructor
        // follows an explicit stop: the second call finds none to join.
        threads.swap(workers->threads);
    }
    workers->wake.notify_all();
    // Joined without the lock, because a waking worker needs the mutex to see the ending flag. A
    // worker must not call stop(), as it would join itself.
    for (std::thread& thread : threads) thread.join();
}

void InfoFetcher::waitUntil(double until) {
    if (waiter) {
        waiter(until);
        return;
    }
    // In short steps, so that a stop does not wait for a whole pause.
    for (;;) {
        // With 0.12 seconds left it sleeps about 0.05, 0.05 and 0.02, checking for a stop between.
        const double left = until - Clock::elapsed();
        if (left <= 0 || stopping()) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.05)));
    }
}

} // namespace vorn
