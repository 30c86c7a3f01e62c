/*
 * Drives the silence monitor by hand through its whole cycle: level in, episode counted, alarm
 * raised, action run, sound back. The fixture advances a simulated clock and then fires the
 * monitor's timer, so hours of silence pass without waiting. Results are read from the monitor,
 * from the log lines added since a mark, and from the recorded screen warnings. Settings, the log,
 * the on-air state and the clocks are shared by the whole process, so setup and teardown put back
 * what a test may have changed.
 */
#include "Playout/SilenceMonitor.h"

#include "Audio/Engine/HostClock.h"
#include "Audio/Programme/ProgramMeter.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

using namespace vorn;
using vorn::test::StationRig;
using Action = SilenceMonitor::Action;

namespace {

// Host time in nanoseconds for the meter test. It moves only when a test adds to it, and it lives
// outside the fixture because the plain function below can capture nothing.
std::atomic<uint64_t> hostNanos{50'000'000'000};
uint64_t hostNow() noexcept { return hostNanos.load(); }

// The monitor on a station rendered offline, checked by hand every 0.25 s of the
// rig's clock. `level` is what the programme input reads (nothing: it is not running).
struct SilenceMonitorTest : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        for (const QString& key : {SilenceMonitor::Keys::enabled, SilenceMonitor::Keys::threshold,
                                   SilenceMonitor::Keys::seconds, SilenceMonitor::Keys::action})
            Settings::remove(key);
        OnAir::shared().setIsOn(true);
        screen.clear();
        level = -20;
        // The rig comes before the monitor, which gets a bare pointer to the rig's station.
        rig = std::make_unique<StationRig>();
        SilenceMonitor::Options options;
        options.station = rig->station.get();
        options.programLevel = [this] { return level; };
        options.timer = timers.factory();
        monitor = std::make_unique<SilenceMonitor>(options);
        // The hook records each screen warning going on or off, so a test can check both the order
        // and the number of calls.
        monitor->setHooks({[this](bool on) { screen.push_back(on); }});
        monitor->start();
        // Marking comes last, so lines logged during setup are not counted as the test's own.
        markNow();
    }
    // Remembers the id of the last log line, or a null id when the log is empty.
    void markNow() { mark = AppLog::shared().lines().isEmpty() ? QUuid() : AppLog::shared().lines().last().id; }
    void TearDown() override {
        // The monitor goes first, as it still points to the station that the rig owns.
        monitor.reset();
        rig.reset();
        OnAir::shared().setIsOn(true);
        HostClock::setSource(nullptr);
    }

    // `checks` checks of the monitor, 0.25 s apart.
    void run(int checks) {
        // The clock moves before the timer fires, so the check sees the new time. A silence that
        // begins at the first check has therefore lasted (checks - 1) × 0.25 s after the last one.
        for (int i = 0; i < checks; ++i) {
            rig->clock.advance(0.25);
            timers.pass(0.25);
            timers.fire();
        }
    }
    // Four checks make a second: 30 s is 120 checks.
    void runSeconds(double seconds) { run(int(std::lround(seconds * 4))); }

    // The log lines written since the test began.
    std::vector<AppLog::Line> newLines() const {
        std::vector<AppLog::Line> found;
        const auto& lines = AppLog::shared().lines();
        qsizetype from = 0;
        // Searches from the end, where the mark is nearest. If the mark is not found, `from` stays
        // 0 and the whole log counts as new.
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (lines[i].id == mark) {
                from = i + 1;
                break;
            }
        for (qsizetype i = from; i < lines.size(); ++i) found.push_back(lines[i]);
        return found;
    }
    int linesContaining(const QString& part) const {
        int n = 0;
        // Adds 1 for a line that contains the text, however often it occurs in that line.
        for (const auto& line : newLines()) n += line.text.contains(part);
        return n;
    }

    std::optional<double> level = -20;
    std::unique_ptr<StationRig> rig;
    test::SimulatedTimers timers;
    std::unique_ptr<SilenceMonitor> monitor;
    std::vector<bool> screen;
    QUuid mark;
};

TEST(SilenceMonitorStoredForm, ActionsKeysAndDefaults) {
    struct Case {
        Action action;
        const char* raw;
        const char* label;
    };
    const std::vector<Case> cases{
        {Action::warn, "warn", "Alleen waarschuwen"},
        {Action::startNext, "startNext", "Waarschuwen en volgende player starten"},
        {Action::automation, "automation", "Waarschuwen en naar automatisch (start volgende)"},
    };
    // Stops the test on a different size, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(SilenceMonitor::allActions().size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(SilenceMonitor::allActions()[qsizetype(i)], cases[i].action);
        EXPECT_EQ(SilenceMonitor::toString(cases[i].action), cases[i].raw);
        EXPECT_EQ(SilenceMonitor::actionFromString(cases[i].raw), cases[i].action);
        EXPECT_EQ(SilenceMonitor::label(cases[i].action), cases[i].label);
    }
    // Stored names are case-sensitive.
    EXPECT_FALSE(SilenceMonitor::actionFromString("Warn"));
    EXPECT_EQ(SilenceMonitor::Keys::enabled, "silence.enabled");
    EXPECT_EQ(SilenceMonitor::Keys::threshold, "silence.threshold");
    EXPECT_EQ(SilenceMonitor::Keys::seconds, "silence.seconds");
    EXPECT_EQ(SilenceMonitor::Keys::action, "silence.action");
    EXPECT_EQ(SilenceMonitor::outputsSource(), "uitgangen van Vorn Playout");

    // Missing, then stored as another type: the defaults.
    for (const QString& key : {SilenceMonitor::Keys::enabled, SilenceMonitor::Keys::threshold,
                               SilenceMonitor::Keys::seconds, SilenceMonitor::Keys::action})
        Settings::remove(key);
    // The first round reads missing keys. It ends by storing unusable text under each key, which
    // the second round reads and must also answer with the defaults.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(SilenceMonitor::enabled());
        EXPECT_EQ(SilenceMonitor::threshold(), -45);
        EXPECT_EQ(SilenceMonitor::seconds(), 10);
        EXPECT_EQ(SilenceMonitor::action(), Action::warn);
        Settings::setText(SilenceMonitor::Keys::enabled, "ja");
        Settings::setText(SilenceMonitor::Keys::threshold, "-45 dB");
        Settings::setText(SilenceMonitor::Keys::seconds, "nan");
        Settings::setText(SilenceMonitor::Keys::action, "alarm");
    }
    Settings::setText(SilenceMonitor::Keys::action, "automation");
    EXPECT_EQ(SilenceMonitor::action(), Action::automation);
    for (const QString& key : {SilenceMonitor::Keys::enabled, SilenceMonitor::Keys::threshold,
                               SilenceMonitor::Keys::seconds, SilenceMonitor::Keys::action})
        Settings::remove(key);
}

TEST_F(SilenceMonitorTest, ExactlyTheThresholdIsSilence) {
    struct Case {
        double level;
        bool silent;
    };
    // The threshold itself counts as silent: -45.0 does, -44.999 does not. Three checks are run
    // because the first silent one only starts the count at 0; the third gives 0.5 s. The loud
    // check after each case ends the episode, so no count carries over.
    for (const Case c : {Case{-45.0, true}, Case{-44.999, false}, Case{-90, true}, Case{-20, false}}) {
        level = c.level;
        run(3);
        EXPECT_EQ(monitor->silentFor() > 0, c.silent) << c.level;
        level = -20;
        run(1);
        EXPECT_EQ(monitor->silentFor(), 0);
    }
    EXPECT_EQ(monitor->source(), "program-ingang");
    EXPECT_TRUE(newLines().empty());
}

TEST_F(SilenceMonitorTest, ShortSilenceRaisesNothing) {
    level = -60;
    run(40); // the first check starts the episode: 9.75 s counted
    EXPECT_DOUBLE_EQ(monitor->silentFor(), 9.75);
    EXPECT_FALSE(monitor->alarm());
    // The next check would have been the 41st silent one and reached 10 s. A single loud check
    // before that drops the episode without a trace in the log or on the screen.
    level = -10;
    run(1);
    EXPECT_EQ(monitor->silentFor(), 0);
    EXPECT_TRUE(newLines().empty());
    EXPECT_TRUE(screen.empty());
}

TEST_F(SilenceMonitorTest, OneAlarmPerEpisodeAndTheLineWhenSoundReturns) {
    QSignalSpy alarms(monitor.get(), &SilenceMonitor::alarmChanged);
    level = -70;
    run(40);
    EXPECT_FALSE(monitor->alarm());
    run(1); // 10 s since the first silent check
    EXPECT_TRUE(monitor->alarm());
    auto lines = newLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, AppLog::Kind::warning);
    EXPECT_EQ(AppLog::label(lines[0].kind), "LET OP");
    EXPECT_EQ(lines[0].text, "STILTE: 10 s onder -45 dBFS (program-ingang)");
    EXPECT_EQ(screen, std::vector<bool>{true});

    // 3600 s is 14400 more checks, each of them silent. Together with the 10 s before the alarm
    // they give the 3610 s expected below.
    runSeconds(3600); // an hour more: still one alarm, one action, one screen warning
    EXPECT_EQ(linesContaining("STILTE"), 1);
    EXPECT_EQ(screen, std::vector<bool>{true});
    EXPECT_EQ(alarms.count(), 1);
    EXPECT_DOUBLE_EQ(monitor->silentFor(), 3610);

    level = -30;
    run(1);
    EXPECT_FALSE(monitor->alarm());
    EXPECT_EQ(monitor->silentFor(), 0);
    lines = newLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kind, AppLog::Kind::info);
    EXPECT_EQ(lines[1].text, "Weer geluid (3610 s stilte)");
    EXPECT_EQ(screen, (std::vector<bool>{true, false}));
}

TEST_F(SilenceMonitorTest, ThresholdAndSecondsAreTruncatedInTheLines) {
    // The level equals the threshold, so it is silent. The line shows -45 because the fraction is
    // cut off; rounding would give -46.
    Settings::setNumber(SilenceMonitor::Keys::threshold, -45.7);
    level = -45.7;
    run(52); // 12.75 s silent since the first of these checks
    EXPECT_EQ(linesContaining("STILTE: 10 s onder -45 dBFS (program-ingang)"), 1);
    // Just above the threshold, so sound is back. This check comes 13 s after the first silent
    // one, yet the line says 12 s: the length is the 12.75 s counted at the last silent check, cut
    // to whole seconds.
    level = -45.69;
    run(1);
    EXPECT_EQ(linesContaining("Weer geluid (12 s stilte)"), 1);
}

TEST_F(SilenceMonitorTest, AnAcknowledgedAlarmStaysQuietUntilSoundReturns) {
    level = -80;
    run(41);
    ASSERT_TRUE(monitor->alarm());
    monitor->setAlarm(false); // the banner or the remote control
    // Clearing the alarm does not end the episode. The count goes on from 10 s to 40 s, which is
    // the length logged when sound returns, and the alarm is not raised again in the meantime.
    runSeconds(30);
    EXPECT_FALSE(monitor->alarm());
    EXPECT_EQ(linesContaining("STILTE"), 1);
    EXPECT_EQ(screen, std::vector<bool>{true}) << "the screen warning stays until the episode ends";
    level = -10;
    run(1);
    EXPECT_EQ(linesContaining("Weer geluid (40 s stilte)"), 1);
    EXPECT_EQ(screen, (std::vector<bool>{true, false}));
}

TEST_F(SilenceMonitorTest, OffAirOrDisabledEndsTheEpisodeWithoutALine) {
    level = -80;
    run(41);
    ASSERT_TRUE(monitor->alarm());
    OnAir::shared().setIsOn(false);
    EXPECT_FALSE(monitor->alarm()) << "going OFF AIR clears the alarm at once";
    // The alarm clears with the switch itself, but the screen warning is taken away only at the
    // next check, where the episode ends.
    EXPECT_EQ(screen, std::vector<bool>{true});
    run(1);
    EXPECT_EQ(monitor->silentFor(), 0);
    EXPECT_EQ(screen, (std::vector<bool>{true, false}));
    runSeconds(20);
    EXPECT_FALSE(monitor->alarm());
    EXPECT_EQ(linesContaining("STILTE"), 1);
    EXPECT_EQ(linesContaining("Weer geluid"), 0);

    OnAir::shared().setIsOn(true);
    // Back on air with the level still silent, a new episode starts from zero: ten checks give
    // nine steps of 0.25 s, or 2.25 s.
    run(10);
    EXPECT_DOUBLE_EQ(monitor->silentFor(), 2.25);
    Settings::setFlag(SilenceMonitor::Keys::enabled, false);
    run(1);
    EXPECT_EQ(monitor->silentFor(), 0);
    runSeconds(20);
    EXPECT_FALSE(monitor->alarm());
    EXPECT_EQ(linesContaining("STILTE"), 1);
    Settings::remove(SilenceMonitor::Keys::enabled);
}

// An NTP step moves the wall clock, never the time silence has lasted.
TEST_F(SilenceMonitorTest, SilenceIsTimedOnTheMonotonicClock) {
    double elapsed = 1000;
    QDateTime wall(QDate(2026, 6, 1), QTime(12, 0));
    // These sources replace the rig's clock, so the loop below moves `elapsed` itself instead of
    // calling run(). Both lambdas refer to local variables and must be uninstalled before the test
    // returns.
    Clock::install({[&] { return wall; }, [&] { return elapsed; }});
    level = -80;
    for (int i = 0; i < 41; ++i) {
        if (i == 10) wall = wall.addSecs(-3600);
        if (i == 20) wall = wall.addSecs(7200);
        elapsed += 0.25;
        timers.pass(0.25);
        timers.fire();
        // Check 0 starts the episode, so check 40 is the first at 40 × 0.25 = 10 s. The alarm must
        // come there exactly, although the wall clock has gone back an hour and then forward two.
        EXPECT_EQ(monitor->alarm(), i == 40) << i;
    }
    EXPECT_EQ(linesContaining("STILTE: 10 s"), 1);
    Clock::reset(); // the sources above end with this test
}

// The programme meter while its unit runs; when it stops, the loudest output bus.
TEST_F(SilenceMonitorTest, LevelsFromTheProgrammeMeterElseTheLoudestBus) {
    HostClock::setSource(hostNow);
    auto host = [](double seconds) { hostNanos += uint64_t(seconds * 1e9); };
    ProgramMeter meter;
    meter.startUnit(48000, 20);
    // The fixture's monitor reads `level`; this test needs one that reads a real meter, timed by
    // the host clock. The new one has no screen hook, so `screen` says nothing here.
    monitor.reset();
    SilenceMonitor::Options options;
    options.station = rig->station.get();
    options.programLevel = [&meter] { return meter.levelNow(HostClock::mediaTime()); };
    options.timer = timers.factory();
    monitor = std::make_unique<SilenceMonitor>(options);
    monitor->start();
    QSignalSpy sources(monitor.get(), &SilenceMonitor::sourceChanged);

    // 4800 samples at 48000 a second are 0.1 s of tone.
    const std::vector<float> tone(4800, 0.1f); // -20 dBFS
    meter.feed(tone.data(), tone.data(), int(tone.size()));
    run(1);
    EXPECT_EQ(monitor->source(), "program-ingang");
    EXPECT_EQ(monitor->silentFor(), 0);
    // No more blocks: the meter falls 20 dB a second, below -45 after 1.3 s.
    for (int i = 0; i < 4; ++i) {
        // Two clocks run side by side: host time makes the meter fall, and the rig's clock, moved
        // by run(), times the silence. After these four steps the meter is at about -40 dBFS,
        // still above the threshold.
        host(0.25);
        run(1);
        EXPECT_EQ(monitor->silentFor(), 0) << i;
    }
    // In total 1.3 s without blocks brings the meter to about -46 dBFS. The first check then
    // starts the episode and the second counts 0.25 s, without the host clock moving again.
    host(0.3);
    run(1);
    run(1);
    EXPECT_DOUBLE_EQ(monitor->silentFor(), 0.25);

    // The input stops: the station's buses are measured, A plays a 0.5 constant (-6 dBFS).
    meter.stopUnit();
    Station& s = *rig->station;
    s.setPlaylist({rig->item("song", 20)});
    ASSERT_TRUE(rig->ready(s.playerA()));
    s.start(s.playerA(), false, 0);
    // The readers need audio ready before the render, otherwise the bus would have nothing to
    // measure.
    rig->letReadersFill();
    rig->render(0.2);
    run(1);
    EXPECT_EQ(monitor->source(), "uitgangen van Vorn Playout");
    // One change to the programme input at the first check, and one to the station's outputs after
    // the unit stopped.
    EXPECT_EQ(sources.count(), 2);
    EXPECT_EQ(monitor->silentFor(), 0) << "the bus of A is loud";
    s.stopAndEject(s.playerA());
    rig->render(0.1); // silent blocks: the bus meter falls from here on
    // Stops at the first check that has counted some silence, with 12 steps, or 3 s of host time,
    // as the limit. Silent blocks are still rendered in each step, so the bus is measured as
    // running and quiet.
    for (int i = 0; i < 12 && monitor->silentFor() == 0; ++i) {
        host(0.25);
        rig->render(0.02);
        run(1);
    }
    EXPECT_GT(monitor->silentFor(), 0) << "every bus at or below -45 dBFS";
    EXPECT_EQ(sources.count(), 2);
}

// What the alarm does besides warning, by "silence.action".
TEST_F(SilenceMonitorTest, TheActionRunsOnceAtTheAlarm) {
    struct Case {
        const char* action;
        bool automaticBefore;
        bool nextKnown;
        bool startsA;
        bool automaticAfter;
        const char* line; // the control line of the action, or none
        bool nextCannotSound = false;
    };
    // "wekker" is no known action and behaves like "warn". Automation switches over and logs its
    // line even when there is no next player to start, or when the station was automatic already.
    const std::vector<Case> cases{
        {"warn", false, true, false, false, nullptr},
        {"wekker", false, true, false, false, nullptr},
        {"startNext", false, false, false, false, nullptr},
        {"startNext", false, true, true, false, "Stiltedetectie: volgende player gestart"},
        // The next item fails to sound and nothing else starts (live mode): no line.
        {"startNext", false, true, false, false, nullptr, true},
        {"automation", false, true, true, true, "Stiltedetectie: naar automatisch"},
        {"automation", true, true, true, true, "Stiltedetectie: naar automatisch"},
        {"automation", false, false, false, true, "Stiltedetectie: naar automatisch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.automaticBefore ? " automatic" : "") +
                     (c.nextKnown ? " next known" : "") + (c.nextCannotSound ? " cannot sound" : ""));
        // Each row gets a fresh station and monitor. The calls stay balanced with those of the
        // test framework: the first TearDown() ends its setup, and its own teardown ends the last
        // SetUp().
        TearDown();
        SetUp();
        Station& s = *rig->station;
        if (c.nextKnown) {
            PlaylistItem first = rig->item("een", 20);
            // The cue-in is put at 20, the same number the item is made with, which is how this
            // row gets an item that loads but cannot sound.
            if (c.nextCannotSound) first.cueIn = 20;
            s.setPlaylist({first, rig->item("twee", 20)});
            ASSERT_TRUE(rig->ready(s.playerA()));
            ASSERT_TRUE(rig->ready(s.playerB()));
        }
        s.setAutoMode(c.automaticBefore);
        rig->render(0.05); // a tick: the next player is known
        ASSERT_EQ(s.nextPlayerName().has_value(), c.nextKnown);
        // Marks again, so lines logged while preparing the station, such as by setAutoMode(), stay
        // out of the counts.
        markNow();
        // Set after SetUp(), which removes this key.
        Settings::setText(SilenceMonitor::Keys::action, QString::fromLatin1(c.action));
        level = -90;
        run(41);
        ASSERT_TRUE(monitor->alarm());
        // Another 10 s of silence, as long as it took to raise the alarm, shows that neither the
        // action nor the warning is repeated.
        run(40);
        EXPECT_EQ(s.playerA().state() == DeckPlayer::State::playing, c.startsA);
        EXPECT_EQ(s.autoMode(), c.automaticAfter);
        // The station's own line about going automatic appears only when the mode really changed.
        EXPECT_EQ(linesContaining("Naar automatisch"), c.automaticAfter && !c.automaticBefore ? 1 : 0);
        EXPECT_EQ(linesContaining("Stiltedetectie"), c.line ? 1 : 0);
        if (c.line) {
            EXPECT_EQ(linesContaining(QString::fromUtf8(c.line)), 1);
        }
        EXPECT_EQ(linesContaining("STILTE"), 1);
        EXPECT_EQ(screen, std::vector<bool>{true});
        // Leaves the station idle and in live mode before the next row takes it down.
        if (c.startsA) s.stopAndEject(s.playerA());
        s.setAutoMode(false);
    }
    Settings::remove(SilenceMonitor::Keys::action);
}

} // namespace
