#pragma once

#include "Core/PlaylistItem.h"
#include "Info/InfoFetcher.h"
#include "Library/LibraryTrack.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace vorn {

class Library;
class TrackDatabase;

// Per audio file the background that was looked up for it and the presenter's own notes,
// kept in the file's row of the track database; decides which files need a (new) lookup,
// by language and age, and starts single lookups and batches. Views read `version` and
// then entries: every change of cached content raises it. Main thread only.
class TrackInfoStore : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString notes;
        QString info;                  // without its language marker
        std::optional<QString> infoLang; // absent: the stored text had no marker ("nl")
        std::optional<QDateTime> fetched;
        bool operator==(const Entry&) const = default;
    };

    // A stored information text read into its language marker and its text.
    struct Stored {
        std::optional<QString> lang;
        QString text;
        bool operator==(const Stored&) const = default;
    };

    struct Keys {
        static inline const QString autoFetch = QStringLiteral("info.auto");
        static inline const QString lang = QStringLiteral("info.lang");
        static inline const QString retryCutoff = QStringLiteral("info.retryCutoff.v2");
    };

    // What the store works with; the application's shared instance uses the defaults.
    struct Options {
        TrackDatabase* database = nullptr; // empty: the shared track database
        InfoFetcher* fetcher = nullptr;    // empty: the shared fetcher
        // The items of the main players A and B, in that order; empty: the station's.
        std::function<QList<PlaylistItem>()> mainPlayerItems;
    };

    static constexpr double minimumAirLength = 30;       // seconds, for automatic lookups
    static constexpr qint64 emptyRetrySeconds = 2592000; // 30 days

    static TrackInfoStore& shared();
    TrackInfoStore();
    explicit TrackInfoStore(Options options);

    int version() const { return changeCount; }
    const QSet<QString>& busy() const { return busyPaths; }
    const std::optional<QString>& batchStatus() const { return currentBatchStatus; }

    Entry entry(const QString& path);
    void fetch(const QString& artist, const QString& title, const QString& path);
    bool needsFetch(const QString& path);
    void fetchBatch(const QList<LibraryTrack>& tracks, bool onlyMissing);
    // After the setting "info.lang" changed.
    void languageChanged();
    // The automatic lookup rule for an item on a main player or in the side panel.
    void fetchIfDue(const PlaylistItem& item);

    // Notes saved by the details panel: cached, written to the database, version raised;
    // nothing when they equal the entry's.
    void setNotes(const QString& path, const QString& notes);
    // Fills the library's hooks for notes (keeping the others): a tag edit compares with
    // and writes into this store's entries.
    void connectLibrary(Library& library);

    static QString currentLang(); // "nl", "en" or "de"
    static bool autoFetch();
    static Stored split(const QString& stored);
    static QString storedText(const InfoFetcher::Result& result);
    // The path key of an item: its file URL's path.
    static QString pathOf(const PlaylistItem& item) { return item.url.path(); }

signals:
    void versionChanged();
    void busyChanged();
    void batchStatusChanged();

private:
    void store(const InfoFetcher::Result& result, const QString& path);
    void takeNotes(const QString& path, const QString& notes);
    void raiseVersion();
    void setBatchStatus(const std::optional<QString>& status);
    void runBatch(QList<LibraryTrack> tracks, qsizetype done);
    QDateTime emptyRetryCutoff();
    TrackDatabase& database();
    InfoFetcher& fetcher();

    Options given;
    int changeCount = 0;
    QSet<QString> busyPaths;
    std::optional<QString> currentBatchStatus;
    QHash<QString, Entry> cache;
    std::optional<QDateTime> retryCutoff; // worked out once per run
};

} // namespace vorn
