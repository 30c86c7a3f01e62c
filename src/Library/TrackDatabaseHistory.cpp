/*
 * Records what has aired and reads it back. Marking a play, adding a history row and clearing
 * last-played times each build their bound values on the calling thread, then go through enqueue
 * and return without waiting for the disk. Reading the history runs inside queue.sync, so it waits
 * its turn and sees the writes queued before it. Times are stored as seconds since the epoch in
 * UTC, with milliseconds as the fraction.
 */
#include "Library/TrackDatabase.h"

#include "Library/TrackDatabaseSQL.h"

#include <QTimeZone>
#include <cmath>
#include <sqlite3.h>

namespace vorn {

using namespace TrackDatabaseSQL;

namespace {
double seconds(const QDateTime& moment) { return static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0; }
// Rounds instead of truncating: a stored 12.345 may multiply to just under 12345, and a plain cast
// would then lose a millisecond.
QDateTime moment(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}
} // namespace

// Playout's writes: everything the statement needs is taken on the caller's thread,
// the statement itself waits its turn on the queue.

void TrackDatabase::markPlayed(const QString& path) {
    // The time is taken here, so a write that has to wait or be retried still stores the moment of
    // the call.
    QList<Bind> binds{Bind::real(nowSeconds()), Bind::text(path)};
    enqueue(QStringLiteral("speeltelling van ") + path,
            "UPDATE tracks SET last_played = ?, play_count = IFNULL(play_count, 0) + 1 WHERE path = ?;",
            std::move(binds));
}

void TrackDatabase::addHistory(const PlaylistItem& item, const QDateTime& started, double played,
                               const QString& player) {
    const bool stream = item.isStream();
    const QString path = stream ? item.url.toString(QUrl::FullyEncoded) : item.url.toLocalFile();
    // Voice tracks carry this artist text; without a track row they still file under it.
    const QString fallback =
        item.artist == QLatin1String("Voice track") ? QStringLiteral("Voice track") : QString();
    // The order must match ?1 to ?11 in the statement. ?2 is used twice, for the path column and
    // for the category lookup, yet is bound once. That lookup runs when the row is written, and
    // the fallback is used both when no track has this path and when its category is NULL.
    QList<Bind> binds{Bind::real(seconds(started)),
                      Bind::text(path),
                      Bind::text(item.title),
                      Bind::text(item.artist),
                      Bind::text(item.album.value_or(QString())),
                      Bind::text(item.year.value_or(QString())),
                      Bind::text(fallback),
                      Bind::real(played),
                      Bind::real(item.airLength()),
                      Bind::text(player),
                      Bind::integer(stream ? 1 : 0)};
    enqueue(QStringLiteral("speelgeschiedenis van ") + path,
            "INSERT INTO history (started, path, title, artist, album, year, category, played, length, "
            "player, "
            "stream) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
            "IFNULL((SELECT category FROM tracks WHERE path = ?2), ?7), ?8, ?9, ?10, ?11);",
            std::move(binds));
}

// The range is half open: an item started exactly at `to` is left out, so adjoining ranges never
// return it twice.
QList<TrackDatabase::HistoryEntry> TrackDatabase::history(const QDateTime& from, const QDateTime& to) {
    QList<HistoryEntry> entries;
    queue.sync([&] {
        sqlite3_stmt* statement = prepare(
            "SELECT started, path, title, artist, album, year, category, played, length, player, stream "
            "FROM history WHERE started >= ? AND started < ? ORDER BY started",
            false);
        if (!statement) return;
        bind(statement, {Bind::real(seconds(from)), Bind::real(seconds(to))});
        while (sqlite3_step(statement) == SQLITE_ROW) {
            HistoryEntry entry;
            entry.started = moment(real(statement, 0));
            entry.path = text(statement, 1);
            entry.title = text(statement, 2);
            entry.artist = text(statement, 3);
            entry.album = text(statement, 4);
            entry.year = text(statement, 5);
            entry.category = text(statement, 6);
            entry.played = real(statement, 7);
            entry.length = real(statement, 8);
            entry.player = text(statement, 9);
            entry.isStream = flag(statement, 10);
            entries.append(std::move(entry));
        }
        sqlite3_finalize(statement);
    });
    return entries;
}

// No list clears every track, while an empty list queues nothing. Play counts stay as they are.
void TrackDatabase::resetLastPlayed(const std::optional<QStringList>& paths) {
    if (!paths) {
        enqueue(QStringLiteral("wissen van laatst gespeeld"), "UPDATE tracks SET last_played = NULL;", {});
        return;
    }
    Write write{QStringLiteral("wissen van laatst gespeeld voor %1 nummers").arg(paths->size()), {}};
    for (const QString& path : *paths)
        write.statements.append({"UPDATE tracks SET last_played = NULL WHERE path = ?;", {Bind::text(path)}});
    if (!write.statements.isEmpty()) enqueue(std::move(write));
}

} // namespace vorn
