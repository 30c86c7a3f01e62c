#pragma once

#include "Audio/RepeatingTimer.h"

#include <QObject>
#include <memory>
#include <vector>

namespace vorn::test {

// Repeating timers the test fires by hand, by interval; a dropped handle never fires again.
class HandTimers {
public:
    RepeatingTimer::Factory factory() {
        return [this](int interval, std::function<void()> tick) {
            auto handle = std::make_unique<QObject>();
            auto entry = std::make_shared<Entry>(Entry{interval, std::move(tick), true});
            QObject::connect(handle.get(), &QObject::destroyed, [entry] { entry->live = false; });
            entries.push_back(entry);
            return handle;
        };
    }
    int live(int interval = 0) const {
        int count = 0;
        for (const auto& entry : entries)
            count += entry->live && (interval == 0 || entry->interval == interval);
        return count;
    }
    int lastInterval() const { return entries.empty() ? 0 : entries.back()->interval; }
    // Every live timer of that interval (0: all) ticks once.
    void fire(int interval = 0) {
        for (const auto& entry : std::vector(entries))
            if (entry->live && (interval == 0 || entry->interval == interval)) entry->tick();
    }

private:
    struct Entry {
        int interval;
        std::function<void()> tick;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries;
};

} // namespace vorn::test
