#include "Scheduling/WeekPlanStore.h"

namespace vorn {

WeekPlanStore& WeekPlanStore::shared() {
    static WeekPlanStore* instance = new WeekPlanStore(ClockStore::shared()); // lives for the whole run
    return *instance;
}

WeekPlanStore::WeekPlanStore(ClockStore& clocks)
    : clocks(clocks), file(fileName, WeekPlan(), &WeekPlan::encode, &WeekPlan::decode) {
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

void WeekPlanStore::setPlan(WeekPlan plan) {
    if (file.set(std::move(plan))) emit planChanged();
}

std::optional<ProgramClock> WeekPlanStore::clock(const QDateTime& moment) const {
    const auto id = plan().clockID(moment);
    if (!id) return std::nullopt;
    for (const ProgramClock& clock : clocks.clocks())
        if (clock.id == *id) return clock;
    return std::nullopt;
}

} // namespace vorn
