#pragma once

// Helpers shared by the track database's source files: reading result columns by
// the database's conventions, the time stamps it stores, the system log.

#include <QString>
#include <optional>
#include <sqlite3.h>

namespace vorn::TrackDatabaseSQL {

// NULL reads as an empty text where the field is a plain text.
inline QString text(sqlite3_stmt* statement, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!bytes) return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

inline std::optional<QString> optText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return text(statement, column);
}

inline double real(sqlite3_stmt* statement, int column) { return sqlite3_column_double(statement, column); }

inline std::optional<double> optReal(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_double(statement, column);
}

inline bool flag(sqlite3_stmt* statement, int column) { return sqlite3_column_int64(statement, column) != 0; }

// A write lock held elsewhere (a maintenance tool, a backup run) is waited for this
// long before a statement gives up; writes that give up wait in the write queue.
constexpr int busyTimeoutMilliseconds = 3000;

// Seconds since 1970 of the injectable clock.
double nowSeconds();

// The database's own diagnostics go to the system log (stderr/journal), not to
// the station's log.
void systemLog(const QString& text);

// Whether a file exists at the path. Paths are stored composed; a file whose name
// is decomposed on disk (copied from elsewhere) counts as present too.
bool fileExists(const char* utf8Path, int length);
bool fileExists(const QString& path);

QString lastPathComponent(const QString& path);

} // namespace vorn::TrackDatabaseSQL
