#pragma once

#include "Scheduling/EventScheduler.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>
#include <optional>

namespace vorn {

// The scheduler's timed events as list rows in display order: by time of day, then by
// name in code-point order, else as stored. It holds only the order, never a copy of an
// event, and follows every publication of the list. The row's switch writes `enabled`.
class EventListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EventListModel(EventScheduler& scheduler, QObject* parent = nullptr);

    // Positions in `events`, in display order (a stable sort).
    static QList<int> displayOrder(const QList<ScheduledEvent>& events);
    // "%02d:%02d:%02d" of whole hours, minutes and seconds.
    static QString timeText(int time);
    // The name as typed, else the kind's label.
    static QString title(const ScheduledEvent& event);
    static QString subtitle(const ScheduledEvent& event);

    std::optional<QUuid> id(int row) const;
    int row(const QUuid& id) const; // -1 when the list does not hold it

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void reload();

    EventScheduler& scheduler;
    QList<int> order;
};

} // namespace vorn
