#include "Scheduling/WeekPlanStore.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Station/Station.h"

#include <QSet>
#include <algorithm>

namespace vorn {

namespace {

// Seconds since the start of the wall-clock hour that holds the moment. Counted back
// from the moment itself, so the repeated hour of a clock change is its own hour.
double intoHour(const QDateTime& moment) {
    const QTime time = moment.toLocalTime().time();
    return time.minute() * 60 + time.second() + time.msec() / 1000.0;
}

QDateTime after(const QDateTime& moment, double seconds) {
    return moment.addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace

WeekPlanStore& WeekPlanStore::shared() {
    static WeekPlanStore* instance = new WeekPlanStore; // lives for the whole run
    return *instance;
}

WeekPlanStore::WeekPlanStore() : WeekPlanStore(Options()) {}

WeekPlanStore::WeekPlanStore(Options options)
    : options(std::move(options)), file(fileName, WeekPlan(), &WeekPlan::encode, &WeekPlan::decode),
      random(this->options.random ? *this->options.random : PlaylistGenerator::systemRandom()) {
    if (!this->options.library) this->options.library = [] { return Library::shared().tracks(); };
    if (!this->options.timers) this->options.timers = &RepeatingTimer::start;
    if (auto loaded = file.read()) file.set(std::move(*loaded));
}

ClockStore& WeekPlanStore::clockStore() const {
    return options.clocks ? *options.clocks : ClockStore::shared();
}

Station& WeekPlanStore::station() const { return options.station ? *options.station : Station::shared(); }

void WeekPlanStore::setPlan(WeekPlan plan) {
    if (file.set(std::move(plan))) emit planChanged();
}

std::optional<ProgramClock> WeekPlanStore::clock(const QDateTime& moment) const {
    const auto id = plan().clockID(moment);
    if (!id) return std::nullopt;
    for (const ProgramClock& clock : clockStore().clocks())
        if (clock.id == *id) return clock;
    return std::nullopt;
}

GeneratorResult WeekPlanStore::generate(const QDateTime& start, double hours,
                                        const QList<LibraryTrack>& library, const GeneratorSettings& settings,
                                        QList<ScheduledTrack> scheduled, double startOffset) {
    HourMemory memory;
    return generate(start, hours, library, settings, std::move(scheduled), startOffset, memory);
}

GeneratorResult WeekPlanStore::generate(const QDateTime& start, double hours,
                                        const QList<LibraryTrack>& library, const GeneratorSettings& settings,
                                        QList<ScheduledTrack> scheduled, double startOffset, HourMemory& memory) {
    GeneratorResult result;
    const double total = hours * 3600 - 30;
    if (!(total > 0)) return result;
    double elapsed = 0;
    int hourCounter = 0;
    QSet<QString> warnedHours;
    for (int pass = 0; pass < 400 && elapsed < total; ++pass) {
        const QDateTime t = after(start, elapsed).toLocalTime();
        const double into = intoHour(t);
        double advance = 3600 - into; // to the top of the next hour
        const auto clock = this->clock(t);
        if (!clock) {
            const int day = WeekPlan::dayIndex(t.date());
            const int hour = t.time().hour();
            const QString key = QStringLiteral("%1-%2").arg(day).arg(hour);
            if (!warnedHours.contains(key)) {
                warnedHours.insert(key);
                result.warnings.append(
                    L("%1 %2:00 heeft geen klok – overgeslagen.").arg(WeekPlan::dayNames()[day]).arg(hour));
            }
            elapsed += advance;
            continue;
        }
        // An hour that places no music, whether its clock has no music rule or the rule
        // finds nothing, gets one pass of its other slots; asked again (a later top-up),
        // it gives music or nothing, never another pass of jingles: they would follow
        // each other all hour.
        const qint64 hourStart = after(t, -into).toSecsSinceEpoch();
        GeneratorSettings hourSettings{1, settings.artistSep, settings.titleSep, true, into};
        const GeneratorResult block = PlaylistGenerator::generate(*clock, library, hourSettings, scheduled,
                                                                  elapsed + startOffset, random);
        for (const QString& warning : block.warnings) {
            if (!result.warnings.contains(warning)) result.warnings.append(warning);
            memory.warnings.append({hourStart, warning});
        }
        const bool withoutMusic = std::none_of(block.entries.begin(), block.entries.end(),
                                               [](const GeneratedEntry& entry) { return !entry.isCategory; });
        QList<GeneratedEntry> placed = block.entries;
        if (withoutMusic && memory.withoutMusic.contains(hourStart)) placed.clear();
        else if (withoutMusic && !placed.isEmpty()) memory.withoutMusic.insert(hourStart);
        else if (!placed.isEmpty()) ++memory.filledHours;
        if (!placed.isEmpty()) {
            for (const GeneratedEntry& made : placed) {
                GeneratedEntry entry = made;
                entry.id = QUuid::createUuid();
                entry.hour = hourCounter;
                entry.start = made.start + elapsed;
                entry.slot = clock->name + QStringLiteral(": ") + made.slot;
                scheduled.append({ScheduledTrack::filePath(made.track.path()), made.track.artist(),
                                  made.track.title(), entry.start + startOffset});
                result.entries.append(std::move(entry));
            }
            // Without music the rest of the hour stays empty.
            if (!withoutMusic) advance = block.duration();
            ++hourCounter;
        }
        elapsed += advance;
    }
    return result;
}

void WeekPlanStore::warnOnce(qint64 hour, const QString& text) {
    if (warned.contains({hour, text})) return;
    warned.insert({hour, text});
    AppLog::shared().log(AppLog::Kind::warning, text);
}

// A top-up never starts before the hour the playlist runs out in: what is known of
// earlier hours can go.
void WeekPlanStore::forgetHoursBefore(qint64 hour) {
    topUpHours.withoutMusic.removeIf([hour](qint64 known) { return known < hour; });
    warned.removeIf([hour](const QPair<qint64, QString>& known) { return known.first < hour; });
}

void WeekPlanStore::start() {
    timer = options.timers(checkMilliseconds, [this] { topUpIfNeeded(); });
}

void WeekPlanStore::topUpIfNeeded() {
    if (!plan().autoFill || !station().autoMode() || toppingUp) return;
    const Station::PlannedTracks planned = station().plannedTracks(true);
    if (!(planned.end < double(plan().leadMinutes) * 60)) return;
    const QList<LibraryTrack> library = options.library();
    if (library.isEmpty()) return;
    toppingUp = true;
    const QDateTime startDate = after(Clock::now(), planned.end);
    GeneratorSettings settings;
    settings.artistSep = Settings::number(GeneratorSettings::artistSepKey, 60);
    settings.titleSep = Settings::number(GeneratorSettings::titleSepKey, 24);
    // To the end of this wall-clock hour, or of the next when less than 20 minutes are left.
    const double remaining = 3600 - intoHour(startDate);
    const double hours = remaining >= 1200 ? remaining / 3600 : (remaining + 3600) / 3600;
    const qint64 startHour = after(startDate, -intoHour(startDate)).toSecsSinceEpoch();
    forgetHoursBefore(startHour);
    const auto attempt = [&](double length, HourMemory& memory) {
        memory = topUpHours;
        memory.warnings.clear();
        memory.filledHours = 0;
        return generate(startDate, length, library, settings, planned.tracks, planned.end, memory);
    };
    HourMemory memory;
    GeneratorResult result = attempt(hours, memory);
    if (memory.filledHours == 0) {
        // Nothing but an hour without music: the next wall-clock hour comes in early
        // rather than the silence waiting for it.
        HourMemory further;
        GeneratorResult longer = attempt(hours + 1, further);
        if (further.filledHours > 0) {
            result = std::move(longer);
            memory = std::move(further);
        }
    }
    topUpHours = std::move(memory);
    for (const auto& [hour, warning] : topUpHours.warnings) warnOnce(hour, warning);
    if (result.entries.isEmpty()) {
        toppingUp = false;
        // Checked every 20 s: said once for the hour the playlist runs out in.
        QString line = L("Weekplanning: niets om aan te vullen");
        if (!result.warnings.isEmpty())
            line += QStringLiteral(" (") + result.warnings.first() + QLatin1Char(')');
        warnOnce(startHour, line);
        return;
    }
    QList<QUrl> urls;
    for (const GeneratedEntry& entry : result.entries) urls.append(QUrl::fromLocalFile(entry.track.path()));
    urls = PlaylistItemFactory::expandAudioFiles(urls);
    if (urls.isEmpty()) {
        toppingUp = false;
    } else {
        // Busy until the station has made and placed the items: a check that runs
        // meanwhile sees the playlist without them and must not add a second block.
        std::weak_ptr<bool> living = alive;
        station().insert(urls, std::nullopt, [this, living](int) {
            if (!living.expired()) toppingUp = false;
        });
    }
    AppLog::shared().log(AppLog::Kind::info, L("Weekplanning: %1 items aangevuld vanaf %2")
                                                 .arg(result.entries.size())
                                                 .arg(TimeFormat::wallSeconds(startDate)));
}

} // namespace vorn
