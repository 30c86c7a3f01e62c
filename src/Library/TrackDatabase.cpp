#include "Library/TrackDatabase.h"

#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"
#include "Core/Product.h"
#include "Library/TrackDatabaseSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

using namespace TrackDatabaseSQL;

namespace {

const char* const openFailedText = "Vorn: database openen mislukt";

// What the file holds before SQLite touches it. SQLite would happily take over an
// empty file, but a file that is not a database, or a database cut short, must be
// left exactly as it is: the station's memory may still be recovered from it.
enum class FileState { absentOrEmpty, database, foreign, truncated };

FileState inspectFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return FileState::absentOrEmpty;
    if (info.isDir()) return FileState::foreign;
    if (info.size() == 0) return FileState::absentOrEmpty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileState::database; // let SQLite report what is wrong
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileState::foreign;
    const auto byte = [&](int at) { return static_cast<quint32>(static_cast<unsigned char>(header[at])); };
    const auto big32 = [&](int at) {
        return (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    };
    quint64 pageSize = (byte(16) << 8) | byte(17);
    if (pageSize == 1) pageSize = 65536;
    const quint64 pageCount = big32(28);
    // The header's page count is only valid when written by a version that keeps it
    // (change counter equal to the version-valid-for number). With a write-ahead log
    // beside the file the count proves nothing: a checkpoint writes page 1 first and
    // the pages that grow the file after it, so a stop half-way leaves a short file
    // whose missing pages are all still in the log, and SQLite recovers it.
    const bool countValid = big32(24) == big32(92) && QFileInfo(path + QStringLiteral("-wal")).size() == 0;
    if (countValid && pageCount > 0 && pageSize * pageCount > static_cast<quint64>(info.size()))
        return FileState::truncated;
    return FileState::database;
}

} // namespace

namespace TrackDatabaseSQL {

double nowSeconds() { return static_cast<double>(Clock::now().toMSecsSinceEpoch()) / 1000.0; }

void systemLog(const QString& text) { qWarning().noquote() << text; }

bool fileExists(const char* utf8Path, int length) {
    struct stat info {};
    if (::stat(utf8Path, &info) == 0) return true;
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(utf8Path[i]) >= 0x80) {
            const QByteArray decomposed =
                QString::fromUtf8(utf8Path, length).normalized(QString::NormalizationForm_D).toUtf8();
            return ::stat(decomposed.constData(), &info) == 0;
        }
    }
    return false;
}

bool fileExists(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    return fileExists(bytes.constData(), static_cast<int>(bytes.size()));
}

QString lastPathComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

} // namespace TrackDatabaseSQL

// MARK: - File and connection

TrackDatabase& TrackDatabase::shared() {
    // Lives until the process ends; playout's queued writes may still be running
    // while static objects are torn down.
    static TrackDatabase* const instance = new TrackDatabase(filePath());
    return *instance;
}

std::unique_ptr<TrackDatabase> TrackDatabase::openSeparate(const QString& path) {
    return std::unique_ptr<TrackDatabase>(new TrackDatabase(path));
}

QString TrackDatabase::filePath() {
    const QString folder = PathRoots::applicationSupport();
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Vorn.sqlite");
}

TrackDatabase::TrackDatabase(const QString& path)
    : databasePath(path), queue(Product::bundleIdentifier + QStringLiteral(".database")) {
    // Opening is the queue's first task: the thread that first asks for the database
    // (the main thread at start-up) goes on at once, and every operation waits its
    // turn behind the schema work and the merge.
    queue.async([this] {
        if (!open()) return;
        if (const std::optional<QString> reason = createSchema()) {
            openFailed(QStringLiteral("schema niet bij te werken: ") + *reason + QStringLiteral(" (") +
                       databasePath + QLatin1Char(')'));
            return;
        }
        mergeDuplicatePaths();
        probeWritable();
    });
}

TrackDatabase::~TrackDatabase() {
    {
        std::unique_lock lock(scheduleMutex);
        closing = true;
        scheduleWake.notify_all();
        scheduleWake.wait(lock, [this] { return scheduledRuns == 0; });
    }
    if (retryThread.joinable()) retryThread.join();
    if (!waitForWrites()) {
        // Closing with writes the database never took: said, not hidden.
        const QString text = QStringLiteral("FOUT: database gesloten met %1 niet bewaarde wijzigingen")
                                 .arg(pendingWriteCount());
        systemLog(text);
        AppLog::shared().log(AppLog::Kind::error, text);
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

bool TrackDatabase::openFailed(const QString& reason) {
    systemLog(QString::fromUtf8(openFailedText));
    AppLog::shared().log(AppLog::Kind::error,
                         QString::fromUtf8(openFailedText) + QStringLiteral(": ") + reason);
    if (db) sqlite3_close_v2(db);
    db = nullptr;
    return false;
}

bool TrackDatabase::open() {
    switch (inspectFile(databasePath)) {
    case FileState::foreign:
        return openFailed(QStringLiteral("geen SQLite-database (") + databasePath + QLatin1Char(')'));
    case FileState::truncated:
        return openFailed(QStringLiteral("bestand is afgekapt (") + databasePath + QLatin1Char(')'));
    case FileState::absentOrEmpty:
    case FileState::database:
        break;
    }
    const QByteArray path = QFile::encodeName(databasePath);
    const auto connect = [&](int flags, const QByteArray& name) {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        if (sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return db ? sqlite3_errcode(db) : SQLITE_NOMEM;
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
        // SQLite opens lazily: only a first read shows whether the file is a usable
        // database, and whether another process holds it locked.
        sqlite3_stmt* probe = nullptr;
        int status = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        if (status == SQLITE_OK) status = sqlite3_step(probe);
        sqlite3_finalize(probe);
        return status == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    };
    int status = connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
    // A database on a read-only disk or in a read-only folder cannot make its -wal and
    // -shm. Opened read-only it still reads, with its companions where they are left
    // and as an unchanging file where there are none; its writes wait.
    if (status != SQLITE_OK && QFileInfo::exists(databasePath) && ::access(path.constData(), W_OK) != 0) {
        status = connect(SQLITE_OPEN_READONLY, path);
        if (status != SQLITE_OK)
            status = connect(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                             QUrl::fromLocalFile(databasePath).toEncoded() + "?immutable=1");
    }
    if (status != SQLITE_OK)
        return openFailed(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("geen geheugen"));
    return true;
}

namespace {

// The columns of `tracks` in their order, each with its definition. A new file gets
// them all with the table; a file of an earlier version (or another program) gets the
// ones it lacks appended in this order, existing rows taking each column's default.
constexpr const char* trackColumns[] = {
    "path TEXT PRIMARY KEY", "filename TEXT", "title TEXT", "artist TEXT", "album TEXT", "genre TEXT",
    "year TEXT", "duration REAL", "cue_in REAL DEFAULT 0", "cue_out REAL", "fade_in REAL", "intro_end REAL",
    "start_next REAL", "fade_out REAL", "edited INTEGER DEFAULT 0", "added REAL", "updated REAL",
    "gain_db REAL", "speed REAL", "fade_shape TEXT", "loudness REAL", "bpm REAL", "bpm_source TEXT",
    "category TEXT", "last_played REAL", "play_count INTEGER DEFAULT 0", "notes TEXT", "info TEXT",
    "info_fetched REAL"};

QByteArray columnName(const char* definition) {
    const QByteArray whole(definition);
    const qsizetype blank = whole.indexOf(' ');
    return blank < 0 ? whole : whole.left(blank);
}

QByteArray createTracksStatement() {
    QByteArray sql("CREATE TABLE IF NOT EXISTS tracks (");
    for (const char* definition : trackColumns) {
        if (definition != trackColumns[0]) sql += ", ";
        sql += definition;
    }
    return sql + ");";
}

} // namespace

std::optional<QString> TrackDatabase::createSchema() {
    // All or nothing: a file that cannot be brought up to date is left as it was (its
    // journal mode included), rather than opened with a table every query fails on.
    // Work to do takes the write lock first, waiting for another process that holds it:
    // a transaction that read first could not wait for it (SQLite refuses a wait that may
    // deadlock) and the opening would fail. An up-to-date file only reads, so it opens
    // while another program holds the lock.
    if (!exec(schemaIsCurrent() ? "BEGIN;" : "BEGIN IMMEDIATE;")) return QString::fromUtf8(sqlite3_errmsg(db));
    const bool ok = exec(createTracksStatement()) && addMissingColumns() &&
                    exec("CREATE INDEX IF NOT EXISTS tracks_filename ON tracks(filename);") &&
                    exec("CREATE TABLE IF NOT EXISTS folders (path TEXT PRIMARY KEY, added REAL);") &&
                    exec("CREATE INDEX IF NOT EXISTS tracks_category ON tracks(category);") &&
                    exec("CREATE TABLE IF NOT EXISTS history ("
                         "id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL, path TEXT, title TEXT, "
                         "artist TEXT, album TEXT, year TEXT, category TEXT, played REAL, length REAL, "
                         "player TEXT, stream INTEGER DEFAULT 0);") &&
                    exec("CREATE INDEX IF NOT EXISTS history_started ON history(started);") &&
                    exec("COMMIT;");
    if (!ok) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
        exec("ROLLBACK;");
        return reason;
    }
    exec("PRAGMA journal_mode=WAL;");
    return std::nullopt;
}

// The names the query answers in its first column, in lower case: SQLite's names are
// case-insensitive ("Title" already is the title column).
QSet<QByteArray> TrackDatabase::lowerCaseNames(const char* sql) {
    QSet<QByteArray> names;
    if (sqlite3_stmt* statement = prepare(sql, false)) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                names.insert(QByteArray(name).toLower());
        sqlite3_finalize(statement);
    }
    return names;
}

bool TrackDatabase::schemaIsCurrent() {
    const QSet<QByteArray> objects = lowerCaseNames("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')");
    for (const char* name : {"tracks", "folders", "history", "tracks_filename", "tracks_category", "history_started"})
        if (!objects.contains(name)) return false;
    const QSet<QByteArray> columns = lowerCaseNames("SELECT name FROM pragma_table_info('tracks')");
    return std::all_of(std::begin(trackColumns), std::end(trackColumns),
                       [&](const char* definition) { return columns.contains(columnName(definition)); });
}

bool TrackDatabase::addMissingColumns() {
    const QSet<QByteArray> present = lowerCaseNames("SELECT name FROM pragma_table_info('tracks')");
    for (const char* definition : trackColumns)
        if (!present.contains(columnName(definition)) &&
            !exec(QByteArray("ALTER TABLE tracks ADD COLUMN ") + definition))
            return false;
    return true;
}

// MARK: - Statements

sqlite3_stmt* TrackDatabase::prepare(const char* sql, bool logFailure) {
    if (!db) return nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK || !statement) {
        if (logFailure) logSQLError();
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void TrackDatabase::logSQLError() {
    systemLog(QStringLiteral("Vorn SQL-fout: ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

bool TrackDatabase::exec(const char* sql, const QList<Bind>& binds) {
    sqlite3_stmt* statement = prepare(sql, true);
    if (!statement) return false;
    bind(statement, binds);
    const int status = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return status == SQLITE_ROW || status == SQLITE_DONE;
}

bool TrackDatabase::exec(const QByteArray& sql, const QList<Bind>& binds) {
    return exec(sql.constData(), binds);
}

void TrackDatabase::bind(sqlite3_stmt* statement, const QList<Bind>& binds) {
    int position = 1;
    const auto bindText = [&](const QString& value, bool compose) {
        const QByteArray bytes = (compose ? value.normalized(QString::NormalizationForm_C) : value).toUtf8();
        // SQLITE_TRANSIENT: SQLite copies the text, so the bytes may go out of scope.
        sqlite3_bind_text(statement, position, bytes.constData(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    };
    for (const Bind& parameter : binds) {
        switch (parameter.kind) {
        case Bind::Kind::text:
            bindText(parameter.string.value_or(QString()), true);
            break;
        case Bind::Kind::optText:
            if (parameter.string && !parameter.string->isEmpty()) bindText(*parameter.string, true);
            else sqlite3_bind_null(statement, position);
            break;
        case Bind::Kind::nullableText:
            if (parameter.string) bindText(*parameter.string, true);
            else sqlite3_bind_null(statement, position);
            break;
        case Bind::Kind::rawText:
            bindText(parameter.string.value_or(QString()), false);
            break;
        case Bind::Kind::real:
            sqlite3_bind_double(statement, position, parameter.number.value_or(0));
            break;
        case Bind::Kind::optDouble:
            if (parameter.number) sqlite3_bind_double(statement, position, *parameter.number);
            else sqlite3_bind_null(statement, position);
            break;
        case Bind::Kind::integer:
            sqlite3_bind_int64(statement, position, parameter.whole);
            break;
        }
        ++position;
    }
}

// MARK: - Merge of duplicate paths

namespace {

// Whether a stored path already is in its merge form: absolute, ASCII (so
// composed), without "." or ".." components, doubled or trailing slashes. Such a
// path is its own key; as paths are unique, it can only meet a duplicate that is
// stored in another form. Checked on the bytes, without building a text.
bool isPlainPath(const char* bytes, int length) {
    if (length == 0 || bytes[0] != '/') return false;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Letters below U+0300 (the accented Latin ones of most file names) are
        // composed as they stand, and nothing before U+0300 combines with them.
        if (c >= 0x80) {
            if (c < 0xC2 || c > 0xCB || i + 1 == length) return false;
            const unsigned char next = static_cast<unsigned char>(bytes[i + 1]);
            if (next < 0x80 || next > 0xBF) return false;
            ++i;
            continue;
        }
        if (c == '/' && (i + 1 == length ? length > 1 : bytes[i + 1] == '/' || bytes[i + 1] == '.'))
            return false;
    }
    return true;
}

// The form a stored path is merged under: "." and ".." resolved, composed (NFC).
QString mergeKey(const QString& stored) {
    return QDir::cleanPath(stored).normalized(QString::NormalizationForm_C);
}

} // namespace

void TrackDatabase::mergeDuplicatePaths() {
    if (!db) return;
    struct Row {
        qint64 id;
        QString stored;
        bool edited;
        double lastPlayed;
    };
    // Only rows stored in another form than their key can need work: collect those,
    // then add the row (if any) that already holds each key.
    QHash<QString, QList<Row>> groups;
    QStringList work;
    {
        // The paths alone come from their own index, a fraction of the table; the
        // rest of a row is read only for the few paths that need a look.
        sqlite3_stmt* statement = prepare("SELECT rowid, path FROM tracks", false);
        if (!statement) return;
        sqlite3_stmt* details =
            prepare("SELECT edited, IFNULL(last_played, 0) FROM tracks WHERE rowid = ?", false);
        if (!details) {
            sqlite3_finalize(statement);
            return;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            if (!bytes || isPlainPath(bytes, sqlite3_column_bytes(statement, 1))) continue;
            Row row{sqlite3_column_int64(statement, 0), text(statement, 1), false, 0};
            const QString key = mergeKey(row.stored);
            if (row.stored == key) continue; // composed and clean after all (non-ASCII text)
            sqlite3_reset(details);
            sqlite3_bind_int64(details, 1, row.id);
            if (sqlite3_step(details) == SQLITE_ROW) {
                row.edited = flag(details, 0);
                row.lastPlayed = real(details, 1);
            }
            auto group = groups.find(key);
            if (group == groups.end()) {
                work.append(key);
                group = groups.insert(key, {});
            }
            group->append(std::move(row));
        }
        sqlite3_finalize(details);
        sqlite3_finalize(statement);
    }
    if (work.isEmpty()) return;
    if (sqlite3_stmt* holder =
            prepare("SELECT rowid, path, edited, IFNULL(last_played, 0) FROM tracks WHERE path = ?", false)) {
        for (const QString& key : std::as_const(work)) {
            sqlite3_reset(holder);
            bind(holder, {Bind::rawText(key)});
            if (sqlite3_step(holder) == SQLITE_ROW)
                groups[key].append(
                    {sqlite3_column_int64(holder, 0), text(holder, 1), flag(holder, 2), real(holder, 3)});
        }
        sqlite3_finalize(holder);
    }

    // The whole merge is one transaction taken with the write lock up front: when any
    // step fails (or the program stops half-way) the file stays as it was. Each
    // statement is prepared once; the history, which has no index on its paths, is
    // rewritten by one statement over a mapping of every old form to its key.
    if (!exec("BEGIN IMMEDIATE;")) return;
    bool ok = exec("CREATE TEMP TABLE IF NOT EXISTS merge_paths (old TEXT PRIMARY KEY, key TEXT);") &&
              exec("DELETE FROM temp.merge_paths;");
    int merged = 0;
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        ~Prepared() { sqlite3_finalize(statement); }
    };
    Prepared combine, remove, unzero, rename, map;
    const auto ready = [&](Prepared& prepared, const char* sql) {
        prepared.statement = prepare(sql, true);
        return prepared.statement != nullptr;
    };
    ok = ok &&
         ready(combine,
               "UPDATE tracks SET "
               "loudness = IFNULL(tracks.loudness, o.loudness), "
               "bpm = IFNULL(tracks.bpm, o.bpm), "
               "bpm_source = IFNULL(tracks.bpm_source, o.bpm_source), "
               "info = IFNULL(tracks.info, o.info), "
               "info_fetched = IFNULL(tracks.info_fetched, o.info_fetched), "
               "category = CASE WHEN tracks.category IS NULL OR tracks.category = '' THEN o.category "
               "ELSE tracks.category END, "
               "notes = CASE WHEN tracks.notes IS NULL OR tracks.notes = '' THEN o.notes ELSE tracks.notes "
               "END, "
               "last_played = max(IFNULL(tracks.last_played, 0), IFNULL(o.last_played, 0)), "
               "play_count = max(IFNULL(tracks.play_count, 0), IFNULL(o.play_count, 0)), "
               "added = CASE WHEN tracks.added IS NULL THEN o.added WHEN o.added IS NULL THEN tracks.added "
               "ELSE min(tracks.added, o.added) END "
               "FROM (SELECT * FROM tracks WHERE rowid = ?2) AS o WHERE tracks.rowid = ?1;") &&
         ready(remove, "DELETE FROM tracks WHERE rowid = ?;") &&
         ready(unzero, "UPDATE tracks SET last_played = NULL WHERE rowid = ? AND last_played = 0;") &&
         ready(rename, "UPDATE tracks SET path = ?, filename = ? WHERE rowid = ?;") &&
         ready(map, "INSERT OR IGNORE INTO temp.merge_paths (old, key) VALUES (?, ?);");
    const auto step = [&](Prepared& prepared, const QList<Bind>& binds) {
        if (!ok) return;
        sqlite3_reset(prepared.statement);
        bind(prepared.statement, binds);
        const int status = sqlite3_step(prepared.statement);
        if (status != SQLITE_DONE && status != SQLITE_ROW) ok = false;
    };
    for (const QString& key : std::as_const(work)) {
        if (!ok) break;
        QList<Row> group = groups[key];
        std::stable_sort(group.begin(), group.end(), [](const Row& a, const Row& b) {
            if (a.edited != b.edited) return a.edited;
            if (a.lastPlayed != b.lastPlayed) return a.lastPlayed > b.lastPlayed;
            return a.id < b.id;
        });
        const Row& kept = group.first();
        for (qsizetype i = 1; i < group.size(); ++i) {
            step(combine, {Bind::integer(kept.id), Bind::integer(group[i].id)});
            step(remove, {Bind::integer(group[i].id)});
        }
        step(unzero, {Bind::integer(kept.id)});
        step(rename, {Bind::text(key), Bind::text(lastPathComponent(key)), Bind::integer(kept.id)});
        // History rows are found by the exact bytes of the old form.
        for (const Row& row : std::as_const(group))
            if (row.stored != key) step(map, {Bind::rawText(row.stored), Bind::text(key)});
        merged += static_cast<int>(group.size() - 1);
    }
    // One pass over the history, each path looked up in the mapping's own index.
    ok = ok &&
         exec("UPDATE history SET path = (SELECT key FROM temp.merge_paths WHERE old = history.path) "
              "WHERE path IN (SELECT old FROM temp.merge_paths);") &&
         exec("DELETE FROM temp.merge_paths;");
    if (ok && exec("COMMIT;")) {
        if (merged > 0)
            systemLog(QStringLiteral("Vorn: %1 dubbele nummers in de bibliotheek samengevoegd").arg(merged));
        return;
    }
    const QString reason = QString::fromUtf8(sqlite3_errmsg(db));
    exec("ROLLBACK;");
    systemLog(QStringLiteral("Vorn SQL-fout: samenvoegen van dubbele nummers teruggedraaid (") + reason +
              QLatin1Char(')'));
}

} // namespace vorn
