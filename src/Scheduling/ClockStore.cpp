/*
 * Keeps the list of hour clocks in memory and in its file, and never starts out with an empty one.
 * The constructor reads the file through the StoredList converters and falls back on example();
 * after that setClocks() takes each new list, and clocksChanged() goes out when the store reports
 * a change.
 */
#include "Scheduling/ClockStore.h"

#include "Core/AppLanguage.h"

namespace vorn {

ClockStore& ClockStore::shared() {
    static ClockStore* instance = new ClockStore; // lives for the whole run
    return *instance;
}

ClockStore::ClockStore()
    : file(fileName, {}, &StoredList::document<ProgramClock>, &StoredList::fromDocument<ProgramClock>) {
    auto loaded = file.read();
    // A readable file with an empty list is treated like one without clocks: the example takes its
    // place and is written.
    if (loaded && !loaded->isEmpty()) {
        file.hold(std::move(*loaded));
        file.write(); // back at once in the store's own form
        return;
    }
    file.hold({example()});
    // An unreadable file stays as it is (and aside) until the first change.
    if (!file.foundUnreadable()) file.write();
}

void ClockStore::setClocks(QList<ProgramClock> clocks) {
    if (file.set(std::move(clocks))) emit clocksChanged();
}

ProgramClock ClockStore::example() {
    const auto category = [] {
        ClockSlot slot;
        slot.kind = ClockSlot::Kind::category;
        return slot;
    };
    // Either year may be left empty: the last slot below passes 1990 and no upper year.
    const auto music = [](int count, QStringList genres, std::optional<int> from, std::optional<int> to,
                          TempoClass tempo) {
        ClockSlot slot;
        slot.count = count;
        slot.genres = std::move(genres);
        slot.yearFrom = from;
        slot.yearTo = to;
        slot.tempo = tempo;
        return slot;
    };
    ProgramClock clock;
    clock.name = L("Voorbeeld");
    clock.clockSlots = {
        category(),
        music(2, {QStringLiteral("Pop"), QStringLiteral("Country")}, 1960, 1979, TempoClass::slow),
        category(),
        music(4, {QStringLiteral("Pop")}, 1980, 1989, TempoClass::up),
        category(),
        music(3, {}, 1990, std::nullopt, TempoClass::medium)};
    return clock;
}

} // namespace vorn
