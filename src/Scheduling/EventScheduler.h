#pragma once

#include "Scheduling/ScheduledEvent.h"
#include "Scheduling/StoreFile.h"

#include <QList>
#include <QObject>

namespace vorn {

// Runs the timed events; holds them in "events.json". Main thread only.
class EventScheduler : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("events.json");

    static EventScheduler& shared();
    // Loads the file; one that does not decode leaves no events. The program uses the
    // shared scheduler; tests make their own.
    EventScheduler();

    const QList<ScheduledEvent>& events() const { return file.value(); }
    // Writes the file when the list differs from the one held.
    void setEvents(QList<ScheduledEvent> events);

signals:
    void eventsChanged();

private:
    StoreFile<QList<ScheduledEvent>> file;
};

} // namespace vorn
