/*
 * Answers a request for a file's waveform from a hash, or builds it on the analysis pool and
 * stores it there. The caller gets a future either way; on a hit it is already finished. Requests
 * for one file that overlap before the first result is stored each run their own build.
 */
#include "Audio/Analysis/WaveformCache.h"

#include "Audio/Analysis/AnalysisThreads.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

namespace vorn {

WaveformCache& WaveformCache::shared() {
    // Never deleted, so a pool task still holding `this` at exit does not touch a destroyed cache.
    static WaveformCache* const instance = new WaveformCache;
    return *instance;
}

QString WaveformCache::key(const QUrl& url) {
    QString text = url.toString(QUrl::FullyEncoded);
    if (url.isLocalFile()) {
        const QFileInfo info(url.toLocalFile());
        text += QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
                QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return text;
}

QFuture<std::optional<WaveformData>> WaveformCache::waveform(const QUrl& url) {
    // QPromise can only be moved; sharing it lets the pool task keep it alive after this call
    // returns.
    auto promise = std::make_shared<QPromise<std::optional<WaveformData>>>();
    QFuture<std::optional<WaveformData>> future = promise->future();
    promise->start();
    const QString cacheKey = key(url);
    {
        std::lock_guard guard(lock);
        const auto found = cache.constFind(cacheKey);
        if (found != cache.constEnd()) {
            promise->addResult(std::optional<WaveformData>(*found));
            promise->finish();
            return future;
        }
    }
    AnalysisThreads::pool().start([this, promise, url, cacheKey] {
        std::optional<WaveformData> built;
        if (std::unique_ptr<AudioFrameSource> source = AudioFrameSource::open(url))
            built = WaveformData::build(*source, [&] { return promise->isCanceled(); });
        if (built) {
            // A build for the same file that finished first is simply replaced by this
            // one of equal content.
            std::lock_guard guard(lock);
            cache.insert(cacheKey, *built);
        }
        // Also reached with an empty value after a failed build, so a waiting caller is released.
        promise->addResult(built);
        promise->finish();
    });
    return future;
}

} // namespace vorn
