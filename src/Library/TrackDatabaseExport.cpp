#include "Library/TrackDatabase.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/TrackDatabaseSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <cstdio>
#include <sqlite3.h>
#include <thread>

namespace vorn {

using namespace TrackDatabaseSQL;

namespace {

const char* const csvColumns[] = {
    "path",     "title",   "artist",    "album",       "genre",      "year",    "duration", "cue_in",
    "cue_out",  "fade_in", "intro_end", "start_next",  "fade_out",   "gain_db", "speed",    "fade_shape",
    "loudness", "bpm",     "category",  "last_played", "play_count", "notes",   "info",     "edited"};
constexpr int csvInfoColumn = 22;
constexpr double maintenancePeriod = 2592000; // 30 days
constexpr int maintenanceDelaySeconds = 20;

// A path as the file system names it, with the folder's links resolved, so two
// spellings of the same file compare equal even when the file does not exist yet.
// A link to a file is followed too: the atomic save writes through it to its target.
QString resolvedPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(QDir::cleanPath(info.symLinkTarget()));
    const QString folder = info.dir().canonicalPath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

QString TrackDatabase::suggestedCopyName(const QDate& day) {
    return L("Vorn Playout backup %1.sqlite").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString TrackDatabase::suggestedCSVName(const QDate& day) {
    return L("Vorn Playout bibliotheek %1.csv").arg(day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString TrackDatabase::exportStatus(bool written, const QString& path) {
    return written ? L("Geëxporteerd naar %1").arg(lastPathComponent(path)) : L("Exporteren mislukt");
}

QString TrackDatabase::maintenanceStatus(const MaintenanceResult& result) {
    // Sizes as a file browser shows them: decimal units, the interface language's number form.
    const QLocale locale(AppLanguage::locale());
    const auto size = [&](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    };
    const QString verdict =
        result.integrityOK ? L("Database in orde") : L("Let op: database-controle gaf fouten");
    return verdict + QStringLiteral(" · ") + size(result.before) + QStringLiteral(" → ") + size(result.after);
}

QString TrackDatabase::csvInfoText(const QString& info) {
    if (!info.startsWith(QChar(0x27E6))) return info;
    const qsizetype close = info.indexOf(QChar(0x27E7));
    if (close < 0) return info;
    QString rest = info.mid(close + 1);
    const auto isLineBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    qsizetype start = 0;
    qsizetype end = rest.size();
    while (start < end && isLineBreak(rest[start])) ++start;
    while (end > start && isLineBreak(rest[end - 1])) --end;
    return rest.mid(start, end - start);
}

QString TrackDatabase::csvField(const QString& text) {
    // A bare carriage return would end the record for most CSV readers, so it is
    // quoted like a line feed.
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quote) return text;
    QString doubled = text;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Writing an export over the live file (or its log or shared-memory companion) would
// destroy the database it is meant to save.
bool TrackDatabase::isLiveFile(const QString& path) const {
    const QString target = resolvedPath(path);
    const QString live = resolvedPath(databasePath);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (target == live + suffix) return true;
    return false;
}

bool TrackDatabase::exportCSV(const QString& path) {
    if (isLiveFile(path)) return false;
    QStringList header;
    for (const char* column : csvColumns) header.append(QString::fromLatin1(column));
    QString body = QChar(0xFEFF) + header.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    queue.sync([&] {
        const QByteArray sql =
            "SELECT " + header.join(QStringLiteral(", ")).toLatin1() + " FROM tracks ORDER BY artist, title";
        sqlite3_stmt* statement = prepare(sql.constData(), false);
        if (!statement) return;
        const int count = static_cast<int>(std::size(csvColumns));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < count; ++column) {
                if (column > 0) body += QLatin1Char(';');
                switch (sqlite3_column_type(statement, column)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    body += QString::number(sqlite3_column_int64(statement, column));
                    break;
                // QString::number never follows the process locale: always a point, three decimals.
                case SQLITE_FLOAT:
                    body += QString::number(sqlite3_column_double(statement, column), 'f', 3);
                    break;
                default: {
                    const QString value = text(statement, column);
                    body += csvField(column == csvInfoColumn ? csvInfoText(value) : value);
                }
                }
            }
            body += QStringLiteral("\r\n");
        }
        sqlite3_finalize(statement);
    });
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = body.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TrackDatabase::exportCopy(const QString& path) {
    if (isLiveFile(path) || !isOpen()) return false;
    const QString target = resolvedPath(path);

    // VACUUM INTO writes a new file only; it goes beside the target and replaces it
    // only once complete, so a failed copy leaves an earlier backup in place.
    const QString staging = target + QStringLiteral(".") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
    bool copied = false;
    queue.sync([&] {
        // A copy that was stopped half-way (the program killed during VACUUM INTO)
        // leaves its staging file, as large as the database; gone before the next.
        removeStagingFiles(QFileInfo(target).absolutePath());
        copied = exec("VACUUM INTO ?;", {Bind::rawText(staging)});
    });
    const QByteArray from = QFile::encodeName(staging);
    if (copied && std::rename(from.constData(), QFile::encodeName(target).constData()) == 0) return true;
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
        QFile::remove(staging + suffix);
    return false;
}

// The staging files of copies into a folder: "<target>.<uuid>.tmp" and SQLite's
// journal beside it.
void TrackDatabase::removeStagingFiles(const QString& folder) {
    static const QRegularExpression pattern(QStringLiteral(
        "\\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.tmp(-journal|-wal)?$"));
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (pattern.match(name).hasMatch()) dir.remove(name);
}

qint64 TrackDatabase::sizeOnDisk() const {
    return fileSize(databasePath) + fileSize(databasePath + QStringLiteral("-wal")) +
           fileSize(databasePath + QStringLiteral("-shm"));
}

TrackDatabase::MaintenanceResult TrackDatabase::maintenance() {
    MaintenanceResult result;
    // Only a check that ran and answered "ok" counts as a sound database.
    result.integrityOK = false;
    queue.sync([&] {
        // Measured on the queue: after the opening and every write queued before.
        result.before = sizeOnDisk();
        if (!db) return;
        if (sqlite3_stmt* statement = prepare("PRAGMA integrity_check", false)) {
            if (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                result.integrityOK = answer && qstrcmp(answer, "ok") == 0;
            }
            sqlite3_finalize(statement);
        }
        exec("PRAGMA wal_checkpoint(TRUNCATE);");
        exec("VACUUM;");
        exec("ANALYZE;");
        exec("PRAGMA optimize;");
        exec("PRAGMA wal_checkpoint(TRUNCATE);");
    });
    Settings::setText(maintenanceSettingsKey, Clock::now().toUTC().toString(Qt::ISODateWithMs));
    result.after = sizeOnDisk();
    return result;
}

bool TrackDatabase::maintenanceDue() const {
    const auto stored = Settings::text(maintenanceSettingsKey);
    const QDateTime last = stored ? QDateTime::fromString(*stored, Qt::ISODateWithMs) : QDateTime();
    if (!last.isValid()) return true;
    return static_cast<double>(last.msecsTo(Clock::now())) / 1000.0 > maintenancePeriod;
}

void TrackDatabase::maintenanceIfDue() {
    if (!maintenanceDue()) return;
    {
        std::lock_guard lock(scheduleMutex);
        if (closing || maintenanceCalledOff) return;
        ++scheduledRuns;
    }
    std::thread([this] {
        std::unique_lock lock(scheduleMutex);
        const bool calledOff = scheduleWake.wait_for(lock, std::chrono::seconds(maintenanceDelaySeconds),
                                                     [this] { return closing || maintenanceCalledOff; });
        lock.unlock();
        if (!calledOff) maintenance();
        lock.lock();
        --scheduledRuns;
        scheduleWake.notify_all();
    }).detach();
}

void TrackDatabase::callOffMaintenance() {
    std::unique_lock lock(scheduleMutex);
    maintenanceCalledOff = true;
    scheduleWake.notify_all();
    scheduleWake.wait(lock, [this] { return scheduledRuns == 0; });
}

} // namespace vorn
