#pragma once

#include "Core/PlaylistItem.h"
#include "Core/SerialQueue.h"
#include "Library/LibraryTrack.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace vorn {

// The station's memory: one SQLite file ("Vorn.sqlite" in the data folder) with the
// tracks, the watched folders and the play history, behind one connection that is
// only ever used on the database's own serial queue.
//
// Opening (schema, migration, the merge of duplicate paths) is the queue's first
// task, so whoever asks for the database first never waits for it. Operations that
// return something wait for the queue. Every write returns at once and never waits
// for the disk; a later waiting operation sees it. None of the waiting operations
// may be called from a task on the queue.
//
// A write that fails for a passing cause (a write lock held by another program, a
// full disk, a file that cannot be written) is logged once per cause with "FOUT",
// kept in order with every later write and tried again until the database takes it.
//
// When the file cannot be opened as a database, the instance keeps no connection
// for the whole run: queries give empty results and writes do nothing. The file
// is then left exactly as it was.
//
// `registerItem` is the register operation of the design (the word is reserved in C++).
class TrackDatabase {
public:
    // The stored editor data of one file.
    struct Record {
        std::optional<QString> title;
        std::optional<QString> artist;
        std::optional<QString> album;
        std::optional<QString> genre;
        std::optional<QString> year;
        double duration = 0;
        double cueIn = 0;
        std::optional<double> cueOut;
        std::optional<double> fadeIn;
        std::optional<double> introEnd;
        std::optional<double> startNext;
        std::optional<double> fadeOut;
        std::optional<double> gainDB;
        std::optional<double> speed;
        std::optional<QString> fadeShape; // raw value of FadeShape
        bool edited = false;
        bool operator==(const Record&) const = default;
    };

    // One batch change of the tag editor; an absent field keeps what is stored.
    struct TagEdit {
        std::optional<QString> title;
        std::optional<QString> artist;
        std::optional<QString> album;
        std::optional<QString> genre;
        std::optional<QString> year;
        std::optional<QString> category; // empty clears
        std::optional<QString> bpm;      // as typed; empty clears tempo and source
        std::optional<QString> notes;    // not written by updateTags (stored per path with setNotes)
        bool isEmpty() const {
            return !title && !artist && !album && !genre && !year && !category && !bpm && !notes;
        }
    };

    // What the information panel shows for one track.
    struct InfoRecord {
        QString notes;
        QString info;
        std::optional<QDateTime> fetched;
        bool operator==(const InfoRecord&) const = default;
    };

    // One aired item of the play history.
    struct HistoryEntry {
        QDateTime started;
        QString path; // file path, or the full address of an internet stream
        QString title;
        QString artist;
        QString album;
        QString year;
        QString category;
        double played = 0;
        double length = 0;
        QString player;
        bool isStream = false;
    };

    struct MaintenanceResult {
        qint64 before = 0;
        qint64 after = 0;
        bool integrityOK = true;
    };

    static TrackDatabase& shared();
    // A connection of its own to another file, for tools and measurements. Never
    // for the live database file: that has one connection, the shared one.
    static std::unique_ptr<TrackDatabase> openSeparate(const QString& path);
    ~TrackDatabase();
    TrackDatabase(const TrackDatabase&) = delete;
    TrackDatabase& operator=(const TrackDatabase&) = delete;

    // The database file; reading it creates the data folder when missing.
    static QString filePath();
    static QUrl fileURL() { return QUrl::fromLocalFile(filePath()); }
    static inline const QString maintenanceSettingsKey = QStringLiteral("lastDatabaseMaintenance");

    bool isOpen(); // waits for the opening
    const QString& path() const { return databasePath; }
    // Waits until every write queued so far has been tried; false when some could not
    // be written yet and are still waiting (quit, tests).
    bool waitForWrites();

    // Why writes fail at the moment, as the library's status shows it; absent while
    // the database takes writes. Any thread. The handler is called on the database
    // queue whenever the answer changes.
    std::optional<QString> writeProblem() const;
    void setWriteProblemHandler(std::function<void(const std::optional<QString>&)> handler);
    // Writes waiting to be tried again, and how many the wait holds at most: beyond
    // that the newest are refused (logged), so the oldest history stays.
    qsizetype pendingWriteCount() const;
    static constexpr qsizetype maximumPendingWrites = 10000;
    // How often waiting writes are tried again.
    static constexpr int retryMilliseconds = 1000;

    // Track rows and folders.
    void registerItem(const PlaylistItem& item);
    void saveEdited(const PlaylistItem& item);
    std::optional<Record> record(const QString& path, double duration);
    // Every row. For an index of the caller's own, rows come without the file check
    // (every row reads as present): the library sets the missing flags from a pass of
    // its own, so a large library shows at once.
    enum class Reading { full, forIndex };
    // For an index built while the rows are read: each run of `rows` consecutive rows
    // (the last run shorter) goes to `ready` as soon as it is read, and stays where it
    // is until allTracks returns; another thread may read it meanwhile. `settle`
    // returns once nothing handed over is being read, before the rows could move.
    // Both are called on the database queue.
    struct Parts {
        qsizetype rows = 4096;
        std::function<void(const LibraryTrack* first, qsizetype from, qsizetype count)> ready;
        std::function<void()> settle;
    };
    QList<LibraryTrack> allTracks(Reading reading = Reading::full, const Parts* parts = nullptr);
    // How many writes have been queued so far; any thread. A read asked for after this
    // count was taken sees every one of them: the queue keeps their order.
    quint64 writesQueued() const { return queuedWrites.load(); }
    // The rows after `afterRow` up to and including `lastRow`, as pathsAfter counts them,
    // with the file check: the rows of one batch of that walk, as now stored.
    QList<LibraryTrack> tracksBetween(qint64 afterRow, qint64 lastRow);
    QSet<QString> knownPaths();
    // Up to count stored paths in the order of their rows, from the row after the one
    // given (0: from the first), which becomes the last row read: a walk over every
    // stored file that holds one batch at a time.
    QStringList pathsAfter(qint64& row, int count);
    void deleteTracks(const QStringList& paths);
    QStringList folders();
    void addFolder(const QString& path);
    void removeFolder(const QString& path);
    void setCategory(const QStringList& paths, const std::optional<QString>& category);
    void updateTags(const QStringList& paths, const TagEdit& edit);
    void setIntro(const QString& path, std::optional<double> introEnd);
    void setTagBPM(const QString& path, double bpm);
    void setMeasuredBPM(const QString& path, double bpm);
    void updateLoudness(const QString& path, double lufs, std::optional<double> gainDB);
    void setNotes(const QString& path, const QString& notes);
    std::optional<InfoRecord> info(const QString& path);
    void setInfo(const QString& path, const QString& info);

    // Play counts and history.
    void markPlayed(const QString& path);
    void addHistory(const PlaylistItem& item, const QDateTime& started, double played, const QString& player);
    QList<HistoryEntry> history(const QDateTime& from, const QDateTime& to);
    void resetLastPlayed(const std::optional<QStringList>& paths);

    // Export and maintenance.
    bool exportCSV(const QString& path); // both refuse the live file and its -wal/-shm
    bool exportCopy(const QString& path);
    qint64 sizeOnDisk() const;
    MaintenanceResult maintenance(); // not on the database queue
    bool maintenanceDue() const;     // last run more than 30 days ago, or never
    void maintenanceIfDue();         // runs maintenance 20 s later when due; returns at once
    // Calls off a maintenance run that has not begun and waits for one that has; after it,
    // none is scheduled. For the end of the program, before its settings and log go.
    void callOffMaintenance();

    // Texts of the library's export and maintenance commands, in the interface language:
    // the suggested file names for a day, the status after an export, the status after
    // maintenance ("Database in orde · 12,3 MB → 10,1 MB").
    static QString suggestedCopyName(const QDate& day);
    static QString suggestedCSVName(const QDate& day);
    static QString exportStatus(bool written, const QString& path);
    static QString maintenanceStatus(const MaintenanceResult& result);

    // One text field of the CSV export, quoted where it holds ";", '"', a line feed or
    // a carriage return; and the fetched background text without its language header.
    static QString csvField(const QString& text);
    static QString csvInfoText(const QString& info);

private:
    explicit TrackDatabase(const QString& path);

    // One statement parameter, bound by position. Texts are stored composed (NFC)
    // except rawText, which must match stored bytes exactly.
    struct Bind {
        enum class Kind { text, optText, real, optDouble, nullableText, rawText, integer };
        Kind kind = Kind::text;
        std::optional<QString> string;
        std::optional<double> number;
        qint64 whole = 0;
        static Bind text(const QString& value) { return {Kind::text, value, {}, 0}; }
        static Bind optText(const std::optional<QString>& value) { return {Kind::optText, value, {}, 0}; }
        static Bind real(double value) { return {Kind::real, {}, value, 0}; }
        static Bind optDouble(std::optional<double> value) { return {Kind::optDouble, {}, value, 0}; }
        static Bind nullableText(const std::optional<QString>& value) {
            return {Kind::nullableText, value, {}, 0};
        }
        static Bind rawText(const QString& value) { return {Kind::rawText, value, {}, 0}; }
        static Bind integer(qint64 value) { return {Kind::integer, {}, {}, value}; }
    };
    // One write of an operation: its statements run together, in one transaction
    // when there are several; `what` names it in the log.
    struct Statement {
        QByteArray sql;
        QList<Bind> binds;
    };
    struct Write {
        QString what;
        QList<Statement> statements;
    };
    void enqueue(Write write);
    void enqueue(const QString& what, const char* sql, QList<Bind> binds);
    void writeOnQueue(Write write); // behind the writes already waiting
    bool runWrites();               // on the queue: the waiting writes, in order
    int step(const Statement& statement, QString* message);
    void writeFailed(int code, const QString& message, const QString& what);
    void writesWork();
    void setProblem(const std::optional<QString>& problem);
    void scheduleRetry();
    void probeWritable();

    bool exec(const char* sql, const QList<Bind>& binds = {});
    bool exec(const QByteArray& sql, const QList<Bind>& binds = {});
    void bind(sqlite3_stmt* statement, const QList<Bind>& binds);
    sqlite3_stmt* prepare(const char* sql, bool logFailure);
    void logSQLError();

    bool open();
    bool openFailed(const QString& reason); // logs it and keeps no connection; false
    // The reason when the file cannot be brought up to the current schema.
    std::optional<QString> createSchema();
    bool schemaIsCurrent();
    bool addMissingColumns();
    QSet<QByteArray> lowerCaseNames(const char* sql);
    void mergeDuplicatePaths();

    std::optional<Record> fetch(const char* condition, const QList<Bind>& binds);
    QList<LibraryTrack> readTracks(Reading reading, const Parts* parts,
                                   std::optional<std::pair<qint64, qint64>> rows);
    bool isLiveFile(const QString& path) const;
    static void removeStagingFiles(const QString& folder);

    QString databasePath;
    sqlite3* db = nullptr;

    // Queue side: the writes waiting for their turn or for a cause to pass, and the
    // cause already logged in this episode of failures (0: none).
    std::deque<Write> pending;
    qsizetype lastBytesPerRow = 0; // texts per row in the last read of rows
    int loggedCause = 0;
    bool refusalLogged = false;
    bool readOnly = false;
    std::atomic<qsizetype> pendingCount{0};
    std::atomic<quint64> queuedWrites{0}; // counted once queued, never before
    mutable std::mutex problemMutex;
    std::optional<QString> problem;
    std::function<void(const std::optional<QString>&)> problemHandler;
    bool retryWanted = false; // under scheduleMutex
    std::thread retryThread;

    SerialQueue queue;

    // Maintenance runs scheduled by maintenanceIfDue, waited for (or called off) on destruction.
    std::mutex scheduleMutex;
    std::condition_variable scheduleWake;
    bool closing = false;
    bool maintenanceCalledOff = false;
    int scheduledRuns = 0;
};

} // namespace vorn
