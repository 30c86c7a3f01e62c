// The silence alarm on the programme input as it captures from a stand-in console
// on a JACK dummy server: the meter it reads falls in real time when the console
// goes quiet.
#include "Playout/SilenceMonitor.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Audio/Programme/StereoTool.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "support/JackServer.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

TEST(SilenceMonitorJack, TheProgrammeInputIsMeasuredWhileItRuns) {
    ASSERT_TRUE(JackServer::shared().running());
    clearStationSettings();
    // With these keys gone the defaults hold: enabled, -45 dBFS and warning only. The silence time
    // alone is shortened, from 10 s to 1 s, to keep the real waiting short.
    for (const QString& key : {SilenceMonitor::Keys::enabled, SilenceMonitor::Keys::threshold,
                               SilenceMonitor::Keys::action})
        Settings::remove(key);
    Settings::setNumber(SilenceMonitor::Keys::seconds, 1.0);
    OnAir::shared().setIsOn(true);

    ToneCard card("vorn-test-console", 2, 0.1); // -20 dBFS
    Settings::setFlag("pgm.enabled", true);
    Settings::setText("pgm.device", "vorn-test-console");
    StereoTool tool;
    ManualTimer stats, numbers;
    ProcessedOutput output(tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"});
    ProgramInput input(output, ProgramInput::Options{numbers.factory(), false});
    // Without a running unit the monitor would measure the station's outputs, so the test waits
    // for it before going on.
    ASSERT_TRUE(settle([&] { return input.hasUnit(); })) << input.status().toStdString();

    StationRig rig;
    SimulatedTimers timers;
    SilenceMonitor::Options options;
    options.station = rig.station.get();
    // The lambda holds a reference to `input`, which is declared before the monitor and so
    // outlives it.
    options.programLevel = [&input] { return input.levelNow(HostClock::mediaTime()); };
    options.timer = timers.factory();
    SilenceMonitor monitor(options);
    monitor.start();
    // Checks 0.25 s apart in real time, as the meter falls in real time.
    auto runUntil = [&](const std::function<bool()>& condition, double limit) {
        // Each step waits for real, so the meter can fall, and moves the rig's clock by the same
        // 0.25 s, so the monitor counts the silence. The condition is tried before each step and
        // once more after the last one.
        for (double t = 0; t < limit; t += 0.25) {
            if (condition()) return true;
            pause(250);
            rig.clock.advance(0.25);
            timers.pass(0.25);
            timers.fire();
        }
        return condition();
    };

    // A condition that is never true runs the full second, which is four checks.
    runUntil([] { return false; }, 1.0);
    EXPECT_EQ(monitor.source(), "program-ingang");
    EXPECT_EQ(monitor.silentFor(), 0);

    // At 20 dB a second the meter needs about 1.25 s from -20 to -45 dBFS, and then 1 s of silence
    // must pass. The limit of 5 s leaves room for that.
    card.level.store(0);
    ASSERT_TRUE(runUntil([&] { return monitor.alarm(); }, 5.0));
    EXPECT_TRUE(logHas(QStringLiteral("STILTE: 1 s onder -45 dBFS (program-ingang)")));

    card.level.store(0.1);
    ASSERT_TRUE(runUntil([&] { return !monitor.alarm(); }, 2.0));
    const auto back = lastLogContaining(QStringLiteral("Weer geluid ("));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, AppLog::Kind::info);
    EXPECT_EQ(monitor.silentFor(), 0);

    // The input stops: the station's own outputs are measured.
    input.setEnabled(false);
    ASSERT_TRUE(settle([&] { return !input.hasUnit(); }));
    // One step is enough: the source changes at the first check after the unit has gone.
    runUntil([] { return false; }, 0.25);
    EXPECT_EQ(monitor.source(), "uitgangen van Vorn Playout");
    // Settings outlive the test, so what it stored is removed for the tests that follow.
    Settings::remove(SilenceMonitor::Keys::seconds);
    Settings::remove("pgm.enabled");
    Settings::remove("pgm.device");
}

} // namespace
