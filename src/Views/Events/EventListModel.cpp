/*
 * Turns the scheduler's events into list rows through a vector of positions, so a row number is
 * first looked up in `order` and then in the scheduler's list. Both must therefore describe the
 * same list: `reload` sorts the positions again whenever the scheduler reports a change. Edits go
 * the other way, from the row's switch through a binding into the scheduler, and come back to the
 * view by that same reload.
 */
#include "Views/Events/EventListModel.h"

#include "Core/AppLanguage.h"
#include "Views/Events/ListBinding.h"
#include "Views/Events/SwitchRowDelegate.h"

#include <algorithm>
#include <numeric>

namespace vorn {

EventListModel::EventListModel(EventScheduler& scheduler, QObject* parent)
    : QAbstractListModel(parent), scheduler(scheduler), order(displayOrder(scheduler.events())) {
    connect(&scheduler, &EventScheduler::eventsChanged, this, &EventListModel::reload);
}

// Sorts indexes and leaves the events where they are. With times 7200, 3600, 3600 and names
// "Show", "news", "News" the result is 2, 1, 0: the two earlier events come first, and the capital
// N wins between them.
QList<int> EventListModel::displayOrder(const QList<ScheduledEvent>& events) {
    QList<int> positions(events.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&events](int a, int b) {
        const ScheduledEvent &x = events[a], &y = events[b];
        if (x.time != y.time) return x.time < y.time;
        // Plain UTF-16 order: capitals first, never the locale's collation.
        return QString::compare(x.name, y.name, Qt::CaseSensitive) < 0;
    });
    return positions;
}

// Takes seconds since midnight: 50523 gives 14 hours, 842 - 840 = 2 minutes and 3 seconds, so
// "14:02:03".
QString EventListModel::timeText(int time) {
    const int hours = time / 3600;
    const int minutes = time / 60 - hours * 60;
    const int seconds = time % 60;
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

QString EventListModel::title(const ScheduledEvent& event) {
    return event.name.isEmpty() ? ScheduledEvent::label(event.kind) : event.name;
}

QString EventListModel::subtitle(const ScheduledEvent& event) {
    return L("%1 · %2").arg(event.daysText(), event.summary());
}

std::optional<QUuid> EventListModel::id(int row) const {
    if (row < 0 || row >= order.size()) return std::nullopt;
    return scheduler.events()[order[row]].id;
}

// Compares ids in display order, so the answer holds only until the next reload; keep the id, not
// the row.
int EventListModel::row(const QUuid& id) const {
    for (int row = 0; row < order.size(); ++row)
        if (scheduler.events()[order[row]].id == id) return row;
    return -1;
}

int EventListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order.size()); }

QVariant EventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= order.size()) return {};
    const ScheduledEvent& event = scheduler.events()[order[index.row()]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(event);
    case SwitchRowDelegate::timeRole:
        return timeText(event.time);
    case SwitchRowDelegate::subtitleRole:
        return subtitle(event);
    case Qt::CheckStateRole:
        return event.enabled ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

Qt::ItemFlags EventListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

// An invalid index has row -1, for which `id` gives nothing, so it is refused along with other
// roles. No dataChanged is emitted here.
bool EventListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const auto eventID = id(index.row());
    if (role != Qt::CheckStateRole || !eventID) return false;
    eventBinding(scheduler, *eventID).change([&value](ScheduledEvent& event) { event.enabled = value.toInt() == Qt::Checked; });
    return true;
}

// A new name or time can move a row anywhere, hence a full reset. Views drop their selection on it
// and have to restore it by id.
void EventListModel::reload() {
    beginResetModel();
    order = displayOrder(scheduler.events());
    endResetModel();
}

} // namespace vorn
