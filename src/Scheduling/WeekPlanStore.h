#pragma once

#include "Audio/RepeatingTimer.h"
#include "Library/LibraryTrack.h"
#include "Playout/ScheduledTrack.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/PlaylistGenerator.h"
#include "Scheduling/StoreFile.h"
#include "Scheduling/WeekPlan.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class Station;

// The week plan, kept in "weekplan.json": it fills blocks of playlist hour by hour with
// the clock of each wall-clock hour, and with automatic top-up on it appends a block to
// the station's playlist whenever what is planned runs out within the lead time.
// Main thread only.
class WeekPlanStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("weekplan.json");
    static constexpr int checkMilliseconds = 20000;

    // What the store works with; what is left empty is the program's shared one.
    struct Options {
        ClockStore* clocks = nullptr;
        Station* station = nullptr;
        std::function<QList<LibraryTrack>()> library; // the library's tracks now
        RepeatingTimer::Factory timers;
        std::optional<PlaylistGenerator::RandomSource> random;
    };

    static WeekPlanStore& shared();
    // Loads the file; a file that does not decode, or a grid that is not 7 × 24, leaves
    // the default plan. The program uses the shared store; tests make their own.
    WeekPlanStore();
    explicit WeekPlanStore(Options options);

    const WeekPlan& plan() const { return file.value(); }
    void setPlan(WeekPlan plan);
    // The clock of the hour that holds the moment; none for an hour without a clock or
    // a cell that names a deleted clock.
    std::optional<ProgramClock> clock(const QDateTime& moment) const;

    // A block of `hours` from the wall-clock moment `start`, each hour from its own
    // clock; `startOffset` is seconds from now to `start`. Only the separations of
    // `settings` are used.
    GeneratorResult generate(const QDateTime& start, double hours, const QList<LibraryTrack>& library,
                             const GeneratorSettings& settings, QList<ScheduledTrack> scheduled,
                             double startOffset);

    // Arms the 20 s top-up check (again, when it runs).
    void start();
    // True from a top-up's generation until the station has made its items.
    bool busy() const { return toppingUp; }

signals:
    void planChanged();

private:
    // What one generation learns about wall-clock hours, kept by the top-up from one
    // check to the next: the hours (their start, seconds since 1970) whose clock
    // placed no music and which had their one pass of other slots, and the
    // generator's warnings with the hour they came from.
    struct HourMemory {
        QSet<qint64> withoutMusic;
        QList<QPair<qint64, QString>> warnings;
        int filledHours = 0; // of the last generation: hours that placed music
    };
    GeneratorResult generate(const QDateTime& start, double hours, const QList<LibraryTrack>& library,
                             const GeneratorSettings& settings, QList<ScheduledTrack> scheduled,
                             double startOffset, HourMemory& memory);
    void topUpIfNeeded();
    // Logs a top-up warning once per hour it concerns.
    void warnOnce(qint64 hour, const QString& text);
    void forgetHoursBefore(qint64 hour);
    ClockStore& clockStore() const;
    Station& station() const;

    Options options;
    StoreFile<WeekPlan> file;
    PlaylistGenerator::RandomSource random;
    RepeatingTimer::Handle timer;
    bool toppingUp = false;
    HourMemory topUpHours;
    QSet<QPair<qint64, QString>> warned; // by the top-up, per hour
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
