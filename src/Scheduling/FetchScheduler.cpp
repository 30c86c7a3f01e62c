#include "Scheduling/FetchScheduler.h"

namespace vorn {

FetchScheduler& FetchScheduler::shared() {
    static FetchScheduler* instance = new FetchScheduler; // lives for the whole run
    return *instance;
}

FetchScheduler::FetchScheduler()
    : file(fileName, {}, &StoredList::document<FetchJob>, &StoredList::fromDocument<FetchJob>) {
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

void FetchScheduler::setJobs(QList<FetchJob> jobs) {
    if (file.set(std::move(jobs))) emit jobsChanged();
}

} // namespace vorn
