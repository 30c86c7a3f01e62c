#pragma once

// Shared by the track database tests: a real database file in the test's HOME,
// the sqlite3 program to look at it from outside, and the system log captured.

#include "Core/Settings.h"
#include "Library/TrackDatabase.h"
#include "support/FaultMount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace vorn::test {

// Runs the sqlite3 program on a file: the file seen exactly as another tool sees it.
inline QString sqliteCLI(const QString& file, const QString& sql, int* exitCode = nullptr) {
    QProcess process;
    // The program under test may be writing: wait for its lock as a reader would, rather
    // than read nothing.
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file});
    process.waitForStarted();
    process.write(sql.toUtf8());
    process.write("\n");
    process.closeWriteChannel();
    process.waitForFinished(30000);
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Every column of `tracks`, in the order a new file has them.
inline const QStringList trackColumns{
    "path",     "filename", "title",      "artist",   "album",       "genre",      "year",     "duration",
    "cue_in",   "cue_out",  "fade_in",    "intro_end", "start_next", "fade_out",   "edited",   "added",
    "updated",  "gain_db",  "speed",      "fade_shape", "loudness",  "bpm",        "bpm_source", "category",
    "last_played", "play_count", "notes", "info",     "info_fetched"};

// The columns of a table of the file, comma-separated in their order.
inline QString columnsOf(const QString& file, const char* table) {
    return sqliteCLI(file, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1');").arg(table));
}

// The first column of the first row a query gives on an open connection, as text;
// "<no row>" and "<null>" where there is none.
inline QString sqliteText(sqlite3* connection, const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
    QString value = QStringLiteral("<no row>");
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = raw ? QString::fromUtf8(raw) : QStringLiteral("<null>");
    }
    sqlite3_finalize(statement);
    return value;
}

// Captures what the database writes to the system log while it lives.
class SystemLogCapture {
public:
    SystemLogCapture() {
        lines().clear();
        previous = qInstallMessageHandler(&SystemLogCapture::handle);
    }
    ~SystemLogCapture() { qInstallMessageHandler(previous); }
    static QStringList taken() {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex());
        lines().append(text);
    }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous = nullptr;
};

// Another program (the sqlite3 shell) that holds a lock on the file while it lives.
class LockingProcess {
public:
    LockingProcess(const QString& file, const char* begin) {
        // The program under test may be writing: wait for its lock as a reader would, rather
    // than read nothing.
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file});
        process.waitForStarted();
        process.write(begin);
        process.write(";\nINSERT INTO folders (path, added) VALUES ('/held', 1);\nSELECT 'holding';\n");
        while (!process.readAllStandardOutput().contains("holding") && process.waitForReadyRead(10000)) {
        }
    }
    ~LockingProcess() {
        process.write("ROLLBACK;\n.quit\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
    }

private:
    QProcess process;
};

// Every case starts on no database file, an empty music folder and no maintenance date, as in
// a process of its own: the cases of one run share the home folder and the settings.
class TrackDatabaseFile : public ::testing::Test {
public:
    TrackDatabaseFile() {
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
            QFile::remove(path + companion);
            QDir(path + companion).removeRecursively(); // a case may leave a folder in its place
        }
        QDir(QDir::homePath() + QStringLiteral("/Music")).removeRecursively();
        Settings::remove(TrackDatabase::maintenanceSettingsKey); // a new file was never maintained
    }

    QString path = TrackDatabase::filePath();
    std::unique_ptr<TrackDatabase> database;

    TrackDatabase& open() {
        database.reset();
        database = TrackDatabase::openSeparate(path);
        return *database;
    }
    void close() { database.reset(); }
    QString cli(const QString& sql) { return sqliteCLI(path, sql); }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static PlaylistItem item(const QString& file, const QString& title = QStringLiteral("Titel"),
                             const QString& artist = QStringLiteral("Artiest"), double duration = 180) {
        return PlaylistItem(QUrl::fromLocalFile(file), title, artist, duration);
    }
};

} // namespace vorn::test
