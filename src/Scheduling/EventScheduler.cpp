#include "Scheduling/EventScheduler.h"

namespace vorn {

EventScheduler& EventScheduler::shared() {
    static EventScheduler* instance = new EventScheduler; // lives for the whole run
    return *instance;
}

EventScheduler::EventScheduler()
    : file(fileName, {}, &StoredList::document<ScheduledEvent>, &StoredList::fromDocument<ScheduledEvent>) {
    // Through the saving rule: a list with events is written back at once in the own form.
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

void EventScheduler::setEvents(QList<ScheduledEvent> events) {
    if (file.set(std::move(events))) emit eventsChanged();
}

} // namespace vorn
