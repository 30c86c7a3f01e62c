/*
 * Keeps list rows in step with the station's playlist at little cost. Signals only request a
 * refresh, which compares the playlist's change count with madeAt and then renews the replaced
 * items, rebuilds the rows or just moves the player marks. Start texts go their own way: each new
 * set raises a generation number, and row fetches a text when a row is read under a generation it
 * hasn't seen. Drags carry urls together with the rows' places, so that a drop can become a move
 * within this list or an insert from elsewhere.
 */
#include "Views/Playlist/PlaylistModel.h"

#include "Core/TextTools.h"
#include "Playout/Backtime.h"
#include "Playout/Station/Station.h"

#include <QCoreApplication>
#include <QMimeData>
#include <algorithm>

namespace vorn {

namespace {

// Empty for a deck without an item, which then equals no item's id and marks no row.
std::optional<QUuid> heldBy(const DeckPlayer& deck) {
    return deck.item() ? std::optional<QUuid>(deck.item()->id) : std::nullopt;
}

} // namespace

PlaylistModel::PlaylistModel(Station& hub, BacktimeStore& store, QObject* parent)
    : QAbstractListModel(parent), station(hub), backtime(store) {
    // The station signals before it changes: what changed is read on the next turn.
    const auto later = [this] { refreshes.request(); };
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.playerA(), &DeckPlayer::itemChanged, this, later);
    connect(&station.playerB(), &DeckPlayer::itemChanged, this, later);
    connect(&backtime, &BacktimeStore::startTextsChanged, this, [this] {
        // Raising the number makes the start text of every row out of date at once, without
        // touching the rows.
        ++startsGeneration;
        refreshes.request();
    });
    rebuild(heldBy(station.playerA()), heldBy(station.playerB()));
}

// A query of only blanks and tabs is no search: the list then shows every item and still takes
// drops.
bool PlaylistModel::isSearch(const QString& query) { return !TextTools::trimBlanksAndTabs(query).isEmpty(); }

std::optional<QString> PlaylistModel::playerName(const Station& station, const PlaylistItem& item) {
    for (const DeckPlayer* deck : {&station.playerA(), &station.playerB()})
        if (deck->item() && deck->item()->id == item.id) return deck->name();
    return std::nullopt;
}

// Makes all rows anew. The index and the link to the previous item refer to the whole playlist,
// also while filtering: if only places 2 and 5 match, the rows get index 2 and 5, and the second
// row's prevLinked depends on place 4, not on the row above it.
std::vector<PlaylistRow> PlaylistModel::rowsFor(const QList<PlaylistItem>& playlist,
                                                const std::optional<QUuid>& heldByA,
                                                const std::optional<QUuid>& heldByB,
                                                const QHash<QUuid, QString>& starts, double scale,
                                                const QString& query) {
    const bool filtering = isSearch(query);
    std::vector<PlaylistRow> rows;
    rows.reserve(size_t(playlist.size()));
    for (qsizetype i = 0; i < playlist.size(); ++i) {
        const PlaylistItem& item = playlist[i];
        if (filtering && !item.matches(query)) continue;
        PlaylistRow row;
        row.index = i;
        row.item = item;
        if (heldByA == item.id) row.playerName = QStringLiteral("A");
        else if (heldByB == item.id) row.playerName = QStringLiteral("B");
        if (const auto start = starts.constFind(item.id); start != starts.cend()) row.start = *start;
        row.prevLinked = i > 0 && playlist[i - 1].linkNext == true;
        row.scale = scale;
        rows.push_back(std::move(row));
    }
    return rows;
}

void PlaylistModel::setQuery(const QString& query) {
    if (query == search) return;
    search = query;
    // An empty madeAt differs from every count and makes followReplacedItems decline, so refresh
    // is sure to rebuild.
    madeAt.reset(); // the rows are made again
    refresh();
}

void PlaylistModel::setScale(double scale) {
    if (scale == rowScale) return;
    rowScale = scale;
    // If the order is unchanged, the rebuild finds each row's scale different and renews it in
    // place, so the view needs no reset.
    madeAt.reset();
    refresh();
}

void PlaylistModel::refresh() {
    const std::optional<QUuid> onA = heldBy(station.playerA()), onB = heldBy(station.playerB());
    // The station signals every change of its list, before it makes it: by now it is made.
    if (madeAt != station.playlistChanges().count() && !followReplacedItems(onA, onB)) rebuild(onA, onB);
    else if (onA != heldByA || onB != heldByB) markPlayers(onA, onB);
    // New starts: compared for the rows on screen; the others take theirs when read.
    if (startsAnnounced == startsGeneration || shown.empty()) return;
    startsAnnounced = startsGeneration;
    // Without a range function all rows are compared. The bounds are inclusive and clamped to the
    // rows there are; a range of -1 to -1 runs the loop not even once.
    const auto [first, last] = onScreen ? onScreen() : std::pair<int, int>(0, int(shown.size()) - 1);
    for (int at = std::max(first, 0); at <= std::min(last, int(shown.size()) - 1); ++at) {
        if (startRead[size_t(at)] == startsGeneration) continue;
        // Copied before the call, because row overwrites the text in the same place.
        const std::optional<QString> before = shown[size_t(at)].start;
        if (row(at).start != before) emit dataChanged(index(at), index(at));
    }
}

void PlaylistModel::setRowsOnScreen(std::function<std::pair<int, int>()> range) { onScreen = std::move(range); }

// Visits the former holders as well as the new ones, so that a mark also leaves the row it was on.
// An item going from A to B comes up twice, but the second time its name already fits and no
// signal follows.
void PlaylistModel::markPlayers(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB) {
    for (const std::optional<QUuid>& id : {heldByA, heldByB, onA, onB}) {
        if (!id) continue;
        const std::optional<int> at = rowOf(*id);
        // An item on a player has no row when the search hides it or the playlist doesn't hold it.
        if (!at) continue;
        PlaylistRow& row = shown[size_t(*at)];
        const std::optional<QString> name = onA == id   ? std::optional<QString>(QStringLiteral("A"))
                                            : onB == id ? std::optional<QString>(QStringLiteral("B"))
                                                        : std::nullopt;
        if (row.playerName == name) continue;
        row.playerName = name;
        emit dataChanged(index(*at), index(*at));
    }
    heldByA = onA;
    heldByB = onB;
}

// Reading changes the stored row: its start text is looked up once per generation, so rows nobody
// reads cost nothing. The caller must pass an existing row, since there is no check here.
const PlaylistRow& PlaylistModel::row(int at) const {
    PlaylistRow& shownRow = shown[size_t(at)];
    quint64& read = startRead[size_t(at)];
    if (read != startsGeneration) {
        shownRow.start = backtime.startText(shownRow.item.id);
        read = startsGeneration;
    }
    return shownRow;
}

void PlaylistModel::rebuild(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB) {
    const QList<PlaylistItem>& playlist = station.playlist();
    // Noted together with the rows, so that the next refresh measures changes from this state.
    madeAt = station.playlistChanges().count();
    heldByA = onA;
    heldByB = onB;
    // The rows the playlist gives, as places in it: the same rows in the same order are
    // compared in place, and only a changed one is made again.
    const bool filtering = isSearch(search);
    std::vector<qsizetype> places;
    places.reserve(size_t(playlist.size()));
    for (qsizetype i = 0; i < playlist.size(); ++i)
        if (!filtering || playlist[i].matches(search)) places.push_back(i);
    // The sizes go first, because std::equal would otherwise read past the end of shown. The place
    // counts besides the id: while searching, an item inserted higher up leaves the same rows but
    // shifts their places, and renew doesn't update a row's index.
    const bool sameOrder =
        places.size() == shown.size() &&
        std::equal(places.begin(), places.end(), shown.begin(), [&](qsizetype place, const PlaylistRow& row) {
            return row.index == place && row.item.id == playlist[place].id;
        });
    if (!sameOrder) {
        beginResetModel();
        // Their starts are made as they are read: those on screen.
        shown = rowsFor(playlist, onA, onB, {}, rowScale, search);
        // One entry for each row, in step with shown; row relies on both having the same length.
        startRead.assign(shown.size(), unread);
        // The new rows hold no earlier texts, so there is nothing left to compare or announce.
        startsAnnounced = startsGeneration;
        endResetModel();
        emit rebuilt();
        return;
    }
    // One signal for all the changed rows: a re-read changes thousands in a turn.
    std::optional<int> firstChanged, lastChanged;
    for (size_t k = 0; k < places.size(); ++k) {
        if (!renew(k, places[k], playlist, onA, onB)) continue;
        if (!firstChanged) firstChanged = int(k);
        lastChanged = int(k);
    }
    // The range may take in unchanged rows: changes at 3 and 900 are signalled as 3 to 900.
    if (firstChanged) emit dataChanged(index(*firstChanged), index(*lastChanged));
}

// Renews only the rows of replaced items and their successors. A false result leaves the rows and
// madeAt as they were, so the caller can still rebuild from them.
bool PlaylistModel::followReplacedItems(const std::optional<QUuid>& onA, const std::optional<QUuid>& onB) {
    // While searching a replaced item may come into the rows or leave them.
    if (!madeAt || searching()) return false;
    const QList<PlaylistItem>& playlist = station.playlist();
    if (size_t(playlist.size()) != shown.size()) return false;
    const auto replaced = station.playlistChanges().itemsChangedSince(*madeAt);
    // Beyond half the rows, comparing them all in order is the quicker way.
    if (!replaced || replaced->size() > shown.size() / 2) return false;
    // Every item shows, so a row is the item's place; the next row shows whether this
    // item links to it.
    std::vector<qsizetype> touched;
    touched.reserve(2 * replaced->size());
    for (const PlaylistChanges::Replaced& item : *replaced) {
        // An item that isn't at its reported place, in the playlist or in the rows, means the
        // order has changed, which only a rebuild can follow.
        if (item.place >= playlist.size() || playlist[item.place].id != item.id ||
            shown[size_t(item.place)].item.id != item.id)
            return false;
        touched.push_back(item.place);
        if (item.place + 1 < playlist.size()) touched.push_back(item.place + 1);
    }
    // Neighbours name a place twice: items 4 and 5 give 4, 5, 5, 6, which becomes 4, 5, 6. The
    // ascending order also makes the first and last changed rows the ends of the signalled range.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    madeAt = station.playlistChanges().count();
    std::optional<int> firstChanged, lastChanged;
    for (const qsizetype place : touched) {
        if (!renew(size_t(place), place, playlist, onA, onB)) continue;
        if (!firstChanged) firstChanged = int(place);
        lastChanged = int(place);
    }
    if (firstChanged) emit dataChanged(index(*firstChanged), index(*lastChanged));
    return true;
}

// Updates one row and tells whether it differed; signalling is left to the caller, who can join
// many rows in one signal. The row and the item's place are passed separately because they differ
// while searching.
bool PlaylistModel::renew(size_t at, qsizetype place, const QList<PlaylistItem>& playlist,
                          const std::optional<QUuid>& onA, const std::optional<QUuid>& onB) {
    const PlaylistItem& item = playlist[place];
    PlaylistRow& row = shown[at];
    const std::optional<QString> player = onA == item.id   ? std::optional<QString>(QStringLiteral("A"))
                                          : onB == item.id ? std::optional<QString>(QStringLiteral("B"))
                                                           : std::nullopt;
    const bool prevLinked = place > 0 && playlist[place - 1].linkNext == true;
    if (row.item == item && row.playerName == player && row.prevLinked == prevLinked && row.scale == rowScale)
        return false;
    row.item = item;
    row.playerName = player;
    row.prevLinked = prevLinked;
    row.scale = rowScale;
    // The renewed row looks up its start text again the next time it is read.
    startRead[at] = unread;
    return true;
}

std::optional<int> PlaylistModel::rowOf(const QUuid& id) const {
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].item.id == id) return int(i);
    return std::nullopt;
}

// A valid parent is itself a row, and rows in a flat list have no children.
int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown.size());
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(shown.size())) return {};
    const PlaylistRow& row = this->row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.item.title;
    case Qt::AccessibleTextRole: {
        QStringList parts{row.number(), row.start.value_or(QString()), row.item.title, row.secondLine(),
                          row.lengthText()};
        // Leaves out missing parts, so that a row without a start or second line gives no stray
        // commas to a screen reader.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

// Rows are dropped between, never onto: only the list itself takes drops.
Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the list itself. While searching it refuses drops, because a
    // gap between two found rows is no definite place in the playlist.
    if (!index.isValid()) return searching() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList PlaylistModel::mimeTypes() const { return {QStringLiteral("text/uri-list"), rowsFormat}; }

Qt::DropActions PlaylistModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions PlaylistModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

// The process id and this model's address tell its drags from those of another list or another
// running copy of the program.
QByteArray PlaylistModel::ownToken() const {
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(this));
}

// The station's drag data of each row (a stream's is empty), with the rows' places for a
// move within this list.
QMimeData* PlaylistModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < int(shown.size())) rows.append(index.row());
    if (rows.isEmpty()) return nullptr;
    // A selection may come in any order and with repeats: rows 7, 2, 7 become 2, 7, so the urls
    // follow the playlist's order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUrl> urls;
    QByteArrayList offsets;
    for (const int row : rows) {
        const PlaylistRow& shownRow = shown[size_t(row)];
        QMimeData* provided = station.dragProvider(shownRow.item);
        urls.append(provided->urls());
        // The station's data is needed only for its urls, which are taken over before it is
        // deleted.
        delete provided;
        // The item's place in the playlist, not its row, so a drag begun while searching still
        // names the right items.
        offsets.append(QByteArray::number(shownRow.index));
    }
    auto* data = new QMimeData;
    if (!urls.isEmpty()) data->setUrls(urls);
    data->setData(rowsFormat, ownToken() + '\n' + offsets.join(','));
    return data;
}

// Empty for a drag from elsewhere, otherwise the playlist places it carries. The token has to
// match exactly, and a part that isn't a number is left out.
std::optional<QSet<int>> PlaylistModel::ownRows(const QMimeData* data) const {
    if (!data || !data->hasFormat(rowsFormat)) return std::nullopt;
    const QList<QByteArray> parts = data->data(rowsFormat).split('\n');
    if (parts.size() != 2 || parts[0] != ownToken()) return std::nullopt;
    QSet<int> offsets;
    for (const QByteArray& number : parts[1].split(',')) {
        bool ok = false;
        const int offset = number.toInt(&ok);
        if (ok) offsets.insert(offset);
    }
    return offsets;
}

bool PlaylistModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                    const QModelIndex&) const {
    return !searching() && data && (ownRows(data) || data->hasUrls());
}

bool PlaylistModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                 const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    // Shown rows are the whole playlist here (nothing drops while searching).
    int at = row >= 0 ? row : parent.isValid() ? parent.row() : int(shown.size());
    // A row of -1 means the drop hit no gap: it then goes before the parent's row, or to the end
    // without a parent, so place 8 in a list of 8.
    at = std::clamp(at, 0, int(shown.size()));
    // Asked first, because a drag from this list can carry urls too and would otherwise be
    // inserted a second time instead of moved.
    if (const auto offsets = ownRows(data)) {
        station.move(*offsets, at);
        return true;
    }
    station.insert(*data, at);
    return true;
}

} // namespace vorn
