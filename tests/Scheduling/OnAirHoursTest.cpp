// Two hours of a station on air on the simulated clock, as it would run unattended: the
// week plan tops the playlist up (its 13:00 hour has a clock whose music rule finds
// nothing), hard-start events come every quarter of an hour in pairs 30 s apart, and
// the file waiting in the idle player is cut short now and then. What goes out of the
// two main players is followed sample by sample.
#include "Audio/Engine/StreamingFileSource.h"
#include "Core/AppLog.h"
#include "Core/OnAir.h"
#include "Playout/StationTestRig.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/WeekPlanStore.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <unistd.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QDateTime tuesday(int h, int m, int s = 0) { return QDateTime(QDate(2026, 6, 2), QTime(h, m, s)); }

// Where each output holds one constant level for 10 ms: the start of a file of that
// level, told apart from fades, which change every sample.
class LevelStarts {
public:
    explicit LevelStarts(float level) : level(level) {}
    void feed(float sample, int64_t index) {
        if (std::fabs(sample - current) > 1e-5f) {
            current = sample;
            runStart = index;
        }
        if (index - runStart == 479 && std::fabs(current - level) < 0.15f * level) starts.push_back(runStart);
    }
    std::vector<int64_t> starts;

private:
    const float level;
    float current = 0;
    int64_t runStart = 0;
};

} // namespace

class OnAirHours : public SchedulingFolder {};

TEST_F(OnAirHours, TwoHoursHoldTheirStartsAndNeverFallSilent) {
    clearStationSettings();
    OnAir::shared().setIsOn(true);
    Settings::setNumber(GeneratorSettings::artistSepKey, 0);
    Settings::setNumber(GeneratorSettings::titleSepKey, 0);
    StationRig air;
    air.block = 2400;
    air.readerPause = 0; // the loop below waits for the readers before each block
    Station& station = *air.station;
    station.setCrossfade(2);
    air.clock.set(tuesday(11, 59, 50));

    // Songs at 0.5, jingles at 0.4, the news at 0.25 and the weather at 0.125.
    const auto write = [&](const QString& name, double seconds, float level) {
        const QString path = FreshStationCase::folder() + QLatin1Char('/') + name + QStringLiteral(".wav");
        writeConstantWav(path, int(StationRig::rate), std::llround(seconds * StationRig::rate), level, level);
        return path;
    };
    // Songs must be longer than 30 s to count as music. Eight files under four names
    // each: the generator plans no path twice ahead, the disk holds only the eight.
    QList<LibraryTrack> library;
    for (int i = 0; i < 8; ++i) {
        const QString file = write(QStringLiteral("lied-%1").arg(i), 32, 0.5f);
        for (int name = 0; name < 4; ++name) {
            LibraryTrack song =
                track({QStringLiteral("Lied %1-%2").arg(i).arg(name), {}, QStringLiteral("Pop"), "1985", 32});
            const QString path = file.chopped(4) + QStringLiteral("-%1.wav").arg(name);
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(path).constData()), 0);
            song.setPath(path);
            library.append(song);
        }
    }
    for (int i = 0; i < 3; ++i) {
        LibraryTrack sting = jingle(QStringLiteral("Tune %1").arg(i), "Jingle", 4);
        sting.setPath(write(QStringLiteral("tune-%1").arg(i), 4, 0.4f));
        library.append(sting);
    }
    ClockStore clocks;
    const ProgramClock pop = clockOf({categorySlot(), musicSlot(3)}, "Pop");
    const ProgramClock empty = clockOf({categorySlot(), musicSlot(1, {"Bestaat niet"})}, "Leeg");
    clocks.setClocks({pop, empty});
    WeekPlanStore::Options planOptions;
    planOptions.clocks = &clocks;
    planOptions.station = &station;
    planOptions.library = [&] { return library; };
    std::function<void()> topUp;
    planOptions.timers = [&](int, std::function<void()> check) {
        topUp = std::move(check);
        return std::make_unique<QObject>();
    };
    planOptions.random = PlaylistGenerator::RandomSource(11);
    WeekPlanStore plan(planOptions);
    WeekPlan week;
    week.defaultClock = pop.id;
    week.cells[1][13] = empty.id;
    week.autoFill = true;
    week.leadMinutes = 5;
    plan.setPlan(week);
    plan.start();

    EventScheduler::Options eventOptions;
    eventOptions.station = &station;
    std::function<void()> eventTick;
    eventOptions.timers = [&](int, std::function<void()> tick) {
        eventTick = std::move(tick);
        return std::make_unique<QObject>();
    };
    EventScheduler events(eventOptions);
    const QString newsFile = write("nieuws", 40, 0.25f);
    const QString weatherFile = write("weer", 20, 0.125f);
    QList<ScheduledEvent> list;
    std::vector<QDateTime> newsAt, weatherAt;
    for (int quarter = 0; quarter < 8; ++quarter) {
        const int time = 12 * 3600 + 5 * 60 + quarter * 15 * 60;
        ScheduledEvent news;
        news.name = QStringLiteral("Nieuws");
        news.kind = ScheduledEvent::Kind::file;
        news.path = newsFile;
        news.time = time;
        ScheduledEvent weather = news;
        weather.id = QUuid::createUuid();
        weather.name = QStringLiteral("Weer");
        weather.path = weatherFile;
        weather.time = time + 30;
        list << news << weather;
        newsAt.push_back(QDateTime(tuesday(0, 0).date(), QTime(0, 0)).addSecs(time));
        weatherAt.push_back(newsAt.back().addSecs(30));
    }
    events.setEvents(list);
    events.start();
    // A hard start's items are made on a worker thread from 40 s ahead, which real time
    // gives them; the simulated clock waits for them from 39 s ahead.
    QSet<QString> preparedFor;
    QObject logWatch;
    QObject::connect(&AppLog::shared(), &AppLog::linesChanged, &logWatch, [&] {
        const QString& text = AppLog::shared().lines().last().text;
        if (text.contains(QStringLiteral("klaargezet voor"))) preparedFor.insert(text.section(' ', -1));
    });
    const auto preparing = [&] {
        const QDateTime now = Clock::now();
        for (const auto* moments : {&newsAt, &weatherAt})
            for (const QDateTime& moment : *moments)
                if (now < moment && now.secsTo(moment) < 39 && !preparedFor.contains(moment.toString("HH:mm:ss")))
                    return true;
        return false;
    };
    station.setAutoMode(true);

    // One watch per level and player.
    LevelStarts newsOnA(0.25f), newsOnB(0.25f), weatherOnA(0.125f), weatherOnB(0.125f);
    const QDateTime t0 = Clock::now();
    int64_t index = 0, silent = 0, longestSilence = 0;
    QDateTime longestSilenceEnd;
    bool sounded = false;
    int cuts = 0, blocks = 0;
    QSet<QString> cutFiles;
    QDateTime nextCut = tuesday(12, 3);
    QDateTime nextTopUp = t0;
    const QDateTime end = tuesday(14, 0);
    while (Clock::now() < end) {
        if (Clock::now() >= nextTopUp) {
            topUp();
            nextTopUp = nextTopUp.addSecs(20);
        }
        // The song waiting in the idle player is cut to half, as `dd` over it would. A
        // moment when no player holds one (it is still opening, or holds a jingle) is
        // tried again for a minute.
        if (Clock::now() >= nextCut) {
            bool cut = false;
            for (DeckPlayer* deck : {&station.playerA(), &station.playerB()}) {
                if (deck->state() != DeckPlayer::State::ready || deck->isLoading() || !deck->item() ||
                    !deck->item()->url.path().contains("/lied-"))
                    continue;
                const QString path = deck->item()->url.toLocalFile();
                const QString file = path.left(path.lastIndexOf(QLatin1Char('-')));
                if (cutFiles.contains(file)) continue; // the four names of a file are one file
                ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
                cutFiles.insert(file);
                ++cuts;
                cut = true;
                break;
            }
            if (cut || Clock::now() >= nextCut.addSecs(60)) nextCut = nextCut.addSecs(7 * 60);
        }
        // Simulated time must not outrun the files, the plan or the events: a top-up or
        // a hard start's items at work, a player opening a file, or one whose reader has
        // fallen behind, is waited for (a slow machine, a sanitizer build).
        // One block at a time: the station's timers between two blocks may start a player.
        // Near its end a player needs only what is left, and nothing once the reader
        // met the end of a file cut short; the last 0.1 s is not waited for, as the
        // estimate of what is left may run a little behind what was rendered.
        air.settleUntil(
            [&] {
                if (plan.busy() || preparing()) return false; // both are made on threads of their own
                for (DeckPlayer* deck : {&station.playerA(), &station.playerB()}) {
                    if (deck->isLoading()) return false;
                    const double wanted = std::min(4800.0, (deck->remaining() - 0.1) * StationRig::rate);
                    if (deck->state() == DeckPlayer::State::playing && !deck->node().decodedAllScheduled() &&
                        double(deck->node().streamedAheadFrames()) < wanted) {
                        // The readers look for room on their own only every 80 ms of
                        // real time, which this loop would otherwise wait out.
                        FileReaderPool::wake(false);
                        return false;
                    }
                }
                return true;
            },
            10000);
        air.render(double(air.block) / StationRig::rate);
        if (++blocks % 2 == 0) eventTick(); // its timer's 100 ms
        for (size_t i = 0; i < air.outA.size(); ++i, ++index) {
            const float a = air.outA[i], b = air.outB[i];
            const bool quiet = std::fabs(a) < 1e-6f && std::fabs(b) < 1e-6f;
            sounded = sounded || !quiet;
            silent = quiet && sounded ? silent + 1 : 0;
            if (silent > longestSilence) {
                longestSilence = silent;
                longestSilenceEnd = Clock::now();
            }
            newsOnA.feed(a, index);
            weatherOnA.feed(a, index);
            newsOnB.feed(b, index);
            weatherOnB.feed(b, index);
        }
        air.outA.clear();
        air.outB.clear();
    }

    EXPECT_LE(double(longestSilence) / StationRig::rate, 0.3)
        << "dead air, in the block before " << longestSilenceEnd.toString("HH:mm:ss.zzz").toStdString();
    // Every hard start on its second: each moment has a start of its file within 50 ms.
    const auto startedOnTime = [&](const std::vector<int64_t>& starts, const QDateTime& moment) {
        int64_t nearest = std::numeric_limits<int64_t>::max();
        for (const int64_t start : starts) {
            const int64_t off = t0.addMSecs(std::llround(double(start) * 1000.0 / StationRig::rate)).msecsTo(moment);
            if (std::abs(off) < std::abs(nearest)) nearest = off;
        }
        return ::testing::AssertionResult(std::abs(nearest) <= 50)
               << "the nearest start was " << -nearest << " ms from it";
    };
    std::vector<int64_t> newsStarts = newsOnA.starts, weatherStarts = weatherOnA.starts;
    newsStarts.insert(newsStarts.end(), newsOnB.starts.begin(), newsOnB.starts.end());
    weatherStarts.insert(weatherStarts.end(), weatherOnB.starts.begin(), weatherOnB.starts.end());
    for (size_t q = 0; q < newsAt.size(); ++q) {
        EXPECT_TRUE(startedOnTime(newsStarts, newsAt[q])) << newsAt[q].toString("HH:mm:ss").toStdString();
        EXPECT_TRUE(startedOnTime(weatherStarts, weatherAt[q])) << weatherAt[q].toString("HH:mm:ss").toStdString();
    }
    // No jingle loop: one pass of jingles at most for each of the hours 12, 13 and 14
    // (a pass of an hour whose songs ran out, the 13:00 clock's, the next hour's first).
    int run = 0, longestRun = 0;
    for (const PlaylistItem& item : station.playlist()) {
        run = item.url.path().contains("/tune-") ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    EXPECT_LE(longestRun, 3);

    int noMusic = 0, endedEarly = 0, bothBusy = 0, nothingToAdd = 0;
    for (const AppLog::Line& line : caseLog()) {
        noMusic += line.text.startsWith("Geen nummer gevonden voor: ") && line.text.contains("Bestaat niet");
        endedEarly += line.text.contains("bestand eindigt eerder dan verwacht");
        bothBusy += line.text.contains("beide players bezig");
        nothingToAdd += line.text.startsWith("Weekplanning: niets om aan te vullen");
    }
    EXPECT_EQ(noMusic, 1) << "the 13:00 clock's warning, once";
    EXPECT_GE(cuts, 4);
    EXPECT_GE(endedEarly, cuts / 2) << "a cut song replaced before it played is read whole at its next load";
    EXPECT_LE(endedEarly, 2 * cuts) << "once per episode: a cut file may sound in both players";
    EXPECT_EQ(bothBusy, 0);
    EXPECT_EQ(nothingToAdd, 0);
    std::printf("2 h on air: %d songs cut short, %d ended early; longest silence %.3f s\n", cuts, endedEarly,
                double(longestSilence) / StationRig::rate);
}
