/*
 * Two fixtures build on each other: the first fixes the scheduling folder, settings and number
 * format, and the second adds a station and empties the shared library. Set-up runs from base to
 * derived and tear-down the other way, so the station is gone before the settings and folder under
 * it. Library changes go through the shared track database and become visible only after a reload,
 * which reloadUntil waits for.
 */
#pragma once

// The scheduling views on an offline station, with the shared library over the test's
// own track database: each case starts with an empty library, the generator's settings
// unset and Dutch numbers.
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/SchedulingTestSupport.h"
#include "Scheduling/WeekPlanStore.h"
#include "Views/Generator/GeneratorPreferences.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace vorn::test {

// Removes the keys instead of writing defaults, so code that reads them sees them as unset. It
// runs before and after each case, so nothing is inherited or left behind.
inline void clearGeneratorSettings() {
    for (const QString& key :
         {GeneratorPreferences::modeKey, GeneratorPreferences::hoursKey, GeneratorPreferences::fillHourKey,
          GeneratorPreferences::replaceKey, GeneratorSettings::artistSepKey, GeneratorSettings::titleSepKey,
          Tempo::slowBelowKey, Tempo::upFromKey})
        Settings::remove(key);
}

class GeneratorSettingsCase : public SchedulingFolder {
protected:
    void SetUp() override {
        SchedulingFolder::SetUp();
        clearGeneratorSettings();
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    }
    void TearDown() override {
        clearGeneratorSettings();
        // The default locale belongs to the whole process; without this, later cases would format
        // numbers the Dutch way.
        QLocale::setDefault(QLocale::c());
        SchedulingFolder::TearDown();
    }
};

class GeneratorViewRig : public GeneratorSettingsCase {
protected:
    void SetUp() override {
        GeneratorSettingsCase::SetUp();
        clearStationSettings();
        TrackDatabase& database = TrackDatabase::shared();
        ASSERT_TRUE(database.isOpen());
        database.deleteTracks(database.knownPaths().values());
        Library::shared().setImportStatus(std::nullopt);
        reloadUntil([] { return Library::shared().tracks().isEmpty(); });
        rig = std::make_unique<StationRig>();
    }
    void TearDown() override {
        rig.reset();
        GeneratorSettingsCase::TearDown();
    }

    // Waits up to ten seconds for the reload to show, then lets the thread pool finish and
    // delivers queued events, so late results do not land in the middle of the next step. On a
    // timeout the test is marked failed but goes on.
    static void reloadUntil(const std::function<bool()>& done) {
        Library::shared().reload();
        EXPECT_TRUE(QTest::qWaitFor(done, 10000));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Songs in the library: short files that claim a radio song's length.
    void addSongs(int count, double seconds = 200) {
        for (int i = 0; i < count; ++i) {
            PlaylistItem made =
                rig->item(QStringLiteral("Lied %1").arg(i), 0.2, QStringLiteral("Artiest %1").arg(i));
            made.duration = seconds;
            TrackDatabase::shared().registerItem(made);
        }
        // Relies on tracks() still giving the number from before the reload: with 3 songs present
        // and 2 added it waits for 5.
        const int total = int(Library::shared().tracks().size()) + count;
        reloadUntil([total] { return Library::shared().tracks().size() == total; });
    }
    Station& station() { return *rig->station; }
    // The week plan over this case's clocks and station, its randomness seeded.
    std::unique_ptr<WeekPlanStore> makeWeekPlan() {
        WeekPlanStore::Options options;
        options.clocks = &clocks;
        options.station = rig->station.get();
        options.random = PlaylistGenerator::RandomSource(11);
        return std::make_unique<WeekPlanStore>(std::move(options));
    }
    QStringList playlistTitles() {
        QStringList titles;
        for (const PlaylistItem& item : station().playlist()) titles << item.title;
        return titles;
    }

    std::unique_ptr<StationRig> rig;
    ClockStore clocks;
};

} // namespace vorn::test
