#pragma once

#include "Audio/Analysis/WaveformData.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QUrl>
#include <mutex>
#include <optional>

namespace vorn {

// Builds the overview of a file once, on the analysis pool, and keeps it for the rest
// of the run. A file replaced on disk (other size or modification time) is built anew.
class WaveformCache {
public:
    static WaveformCache& shared();

    // The cached overview or a new one; nothing when the file cannot be read (and then
    // nothing is remembered, so the next request tries again).
    QFuture<std::optional<WaveformData>> waveform(const QUrl& url);

private:
    WaveformCache() = default;
    static QString key(const QUrl& url);

    std::mutex lock; // guards `cache`, never held during a build
    QHash<QString, WaveformData> cache;
};

} // namespace vorn
