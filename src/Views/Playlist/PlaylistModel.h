#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Views/Playlist/PlaylistRow.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

class BacktimeStore;
class Station;

// The running playlist as the list shows it: one row per item (or per matching item while
// a search runs), each with its place in the whole playlist. It follows the station and
// the backtime store on the next turn of the event loop after they signal. The rows are
// made again only when the playlist itself changed; a row whose six values are unchanged
// is not touched, and the list is only rebuilt when the items or their order change.
// When the station knows which items it replaced in place since, only those rows (and
// the rows after them, which show their link) are compared. A
// new projected start reaches a row when the row is read through row(), so a second of
// the clock costs only the rows on screen. Rows drag out as their files and are moved
// within the list; files dropped between rows go to the station. Main thread only.
class PlaylistModel : public QAbstractListModel {
    Q_OBJECT
public:
    static inline const QString rowsFormat = QStringLiteral("application/x-vorn-playlist-rows");

    PlaylistModel(Station& station, BacktimeStore& backtime, QObject* parent = nullptr);

    // The rows for these values: every item, or while searching those that match, each
    // with its offset in the whole playlist.
    static std::vector<PlaylistRow> rowsFor(const QList<PlaylistItem>& playlist,
                                            const std::optional<QUuid>& heldByA,
                                            const std::optional<QUuid>& heldByB,
                                            const QHash<QUuid, QString>& starts, double scale,
                                            const QString& query);
    // A search runs when the query holds more than blanks and tabs.
    static bool isSearch(const QString& query);
    // "A" or "B" for an item one of the main players holds (A first), else none.
    static std::optional<QString> playerName(const Station& station, const PlaylistItem& item);

    void setQuery(const QString& query);
    const QString& query() const { return search; }
    bool searching() const { return isSearch(search); }
    void setScale(double scale);
    double scale() const { return rowScale; }
    // Takes the station's state now (the signals are followed by themselves).
    void refresh();
    // The first and last row on screen, for a view that shows only some: new starts are
    // compared and signalled for those alone. Without it, for every row.
    void setRowsOnScreen(std::function<std::pair<int, int>()> range);

    // Every row; their starts as of the last time each was read through row().
    const std::vector<PlaylistRow>& rows() const { return shown; }
    // One row with its start up to date.
    const PlaylistRow& row(int at) const;
    std::optional<int> rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // After the list was rebuilt: the view selects its rows again.
    void rebuilt();

private:
    void rebuild(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB);
    // Follows the items the station replaced in place since the rows were made, when it
    // knows them and they are few; false: the whole playlist is compared.
    bool followReplacedItems(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB);
    // Takes the item at `place` into the row at `at` when one of its values changed.
    bool renew(size_t at, qsizetype place, const QList<PlaylistItem>& playlist, const std::optional<QUuid>& onA,
               const std::optional<QUuid>& onB);
    void markPlayers(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB);
    QByteArray ownToken() const;
    std::optional<QSet<int>> ownRows(const QMimeData* data) const;

    Station& station;
    BacktimeStore& backtime;
    QString search;
    double rowScale = 1.0;
    mutable std::vector<PlaylistRow> shown;
    // The station's count of playlist changes the rows were made at; none: made again.
    std::optional<quint64> madeAt;
    std::optional<QUuid> heldByA, heldByB;
    // The backtime's texts change every second: rows take theirs when they are read.
    quint64 startsGeneration = 0;
    quint64 startsAnnounced = 0;
    mutable std::vector<quint64> startRead; // per row: the generation its start is of
    static constexpr quint64 unread = std::numeric_limits<quint64>::max();
    std::function<std::pair<int, int>()> onScreen;
    OncePerPass refreshes{this, [this] { refresh(); }};
};

} // namespace vorn
