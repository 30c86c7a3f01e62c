// The history rows of aired items, kept in the saved state as owed until the track
// database holds them. Written to the database only after the state that owes them is
// on disk, and looked for there before they are written again, so a kill at any moment
// loses no row and doubles none.
#include "Playout/Station/Station.h"

#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/SerialQueue.h"
#include "Library/TrackDatabase.h"

#include <algorithm>

namespace vorn {

namespace {

// The row as the database stores it: its start to the millisecond, the path (a
// stream's full address) and the player.
bool holds(TrackDatabase& database, const OwedHistoryRow& row) {
    const QString path =
        row.item.isStream() ? row.item.url.toString(QUrl::FullyEncoded) : row.item.url.toLocalFile();
    const QList<TrackDatabase::HistoryEntry> found = database.history(row.started, row.started.addMSecs(1));
    return std::any_of(found.begin(), found.end(), [&](const TrackDatabase::HistoryEntry& entry) {
        return entry.path == path && entry.player == row.player;
    });
}

} // namespace

// Apart from the save queue: a database that is slow or locked holds up no state write.
SerialQueue& Station::historyQueue() {
    static SerialQueue queue(Product::bundleIdentifier + QStringLiteral(".history"));
    return queue;
}

void Station::flushHistory() { historyQueue().sync([] {}); }

void Station::oweHistory(OwedHistoryRow row) {
    owedHistory.append(row);
    std::weak_ptr<bool> living = alive;
    saveAtOnce([this, living, row] {
        historyQueue().async([this, living, row] {
            TrackDatabase& database = TrackDatabase::shared();
            database.markPlayed(row.item.url.path());
            database.addHistory(row.item, row.started, row.played, row.player);
            // Found only once it is written: a write the database keeps for a retry
            // stays owed, and a later start looks for it before writing it again.
            if (!holds(database, row)) return;
            MainThread::post([this, living, id = row.id] {
                if (!living.expired()) historyWritten(id);
            });
        });
    });
}

void Station::settleOwedHistory(const QList<OwedHistoryRow>& rows) {
    owedHistory = rows;
    std::weak_ptr<bool> living = alive;
    for (const OwedHistoryRow& row : rows)
        historyQueue().async([this, living, row] {
            TrackDatabase& database = TrackDatabase::shared();
            if (!holds(database, row)) {
                database.markPlayed(row.item.url.path());
                database.addHistory(row.item, row.started, row.played, row.player);
                if (!holds(database, row)) return;
            }
            MainThread::post([this, living, id = row.id] {
                if (!living.expired()) historyWritten(id);
            });
        });
}

void Station::historyWritten(const QUuid& rowID) {
    const auto row = std::find_if(owedHistory.begin(), owedHistory.end(),
                                  [&](const OwedHistoryRow& owed) { return owed.id == rowID; });
    if (row == owedHistory.end()) return;
    owedHistory.erase(row);
    // Until this save lands the state still owes the row; a start in between finds
    // it in the database and only drops it.
    scheduleSave();
}

} // namespace vorn
