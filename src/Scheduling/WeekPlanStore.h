#pragma once

#include "Scheduling/ClockStore.h"
#include "Scheduling/StoreFile.h"
#include "Scheduling/WeekPlan.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace vorn {

// The week plan, kept in "weekplan.json". Main thread only.
class WeekPlanStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("weekplan.json");

    static WeekPlanStore& shared();
    // Loads the file; a file that does not decode, or a grid that is not 7 × 24, leaves
    // the default plan. The program uses the shared store; tests make their own.
    explicit WeekPlanStore(ClockStore& clocks);

    const WeekPlan& plan() const { return file.value(); }
    void setPlan(WeekPlan plan);
    // The clock of the hour that holds the moment; none for an hour without a clock or
    // a cell that names a deleted clock.
    std::optional<ProgramClock> clock(const QDateTime& moment) const;

signals:
    void planChanged();

private:
    ClockStore& clocks;
    StoreFile<WeekPlan> file;
};

} // namespace vorn
