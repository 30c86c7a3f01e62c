#pragma once

#include "Scheduling/EventScheduler.h"
#include "Scheduling/FetchScheduler.h"

#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

namespace vorn {

// A two-way binding to one record of a store's list, found by its id at every read and
// write: the views keep no copy of a record. Writing replaces that record and assigns
// the whole list back to the store (which saves it when it changed); a write for an id
// no longer in the list is dropped, so nothing is created or brought back by it.
template <typename Record> class ListBinding {
public:
    using Read = std::function<const QList<Record>&()>;
    using Assign = std::function<void(QList<Record>)>;

    ListBinding(Read read, Assign assign, QUuid id = {})
        : list(std::move(read)), assign(std::move(assign)), recordID(id) {}

    const QUuid& id() const { return recordID; }
    void rebind(const QUuid& id) { recordID = id; }

    // The record, or nothing when the list no longer holds it.
    std::optional<Record> current() const {
        for (const Record& record : list())
            if (record.id == recordID) return record;
        return std::nullopt;
    }
    // The record, or a fresh one with the record's defaults.
    Record read() const { return current().value_or(Record()); }

    void write(const Record& value) const {
        QList<Record> records = list();
        for (Record& record : records)
            if (record.id == recordID) {
                record = value;
                assign(std::move(records));
                return;
            }
    }
    // Reads the record, lets `edit` change it and writes it back; nothing when it is gone.
    template <typename Edit> void change(Edit&& edit) const {
        std::optional<Record> record = current();
        if (!record) return;
        edit(*record);
        write(*record);
    }

private:
    Read list;
    Assign assign;
    QUuid recordID;
};

inline ListBinding<ScheduledEvent> eventBinding(EventScheduler& scheduler, const QUuid& id = {}) {
    return {[&scheduler]() -> const QList<ScheduledEvent>& { return scheduler.events(); },
            [&scheduler](QList<ScheduledEvent> events) { scheduler.setEvents(std::move(events)); }, id};
}

inline ListBinding<FetchJob> jobBinding(FetchScheduler& scheduler, const QUuid& id = {}) {
    return {[&scheduler]() -> const QList<FetchJob>& { return scheduler.jobs(); },
            [&scheduler](QList<FetchJob> jobs) { scheduler.setJobs(std::move(jobs)); }, id};
}

} // namespace vorn
