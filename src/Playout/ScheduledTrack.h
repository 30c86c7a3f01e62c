#pragma once

#include <QString>
#include <QUrl>

namespace vorn {

// A track that will play before a generated block: what the separation rules of the
// playlist generator count. `offset` is seconds from now at which the track starts.
struct ScheduledTrack {
    QString path;
    QString artist;
    QString title;
    double offset = 0;

    // The path by which a playlist item's URL and a library track's path compare.
    static QString filePath(const QUrl& url) { return url.toLocalFile(); }
    static QString filePath(const QString& libraryPath) { return filePath(QUrl::fromLocalFile(libraryPath)); }

    bool operator==(const ScheduledTrack&) const = default;
};

} // namespace vorn
