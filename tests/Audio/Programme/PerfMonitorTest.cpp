// The performance monitor with its sampling timer ticked by the test and the
// application clock under the test's control; bus statistics from real buses on
// the JACK dummy server, dropouts from a real xrun.
#include "Audio/Programme/PerfMonitor.h"

#include "Audio/Buses/OutputBus.h"
#include "Core/Clock.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>
#include <time.h>

using namespace vorn;
using vorn::test::JackTestClient;
using vorn::test::waitUntil;

namespace {

// Fixture that feeds the monitor its buses, the real JACK overload listener and a timer factory
// that never starts a timer. The factory only keeps the step it is given, so after start() another
// sample is taken only when a test calls fire().
class PerfMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { useBuses({}); }

    // The list is copied into the hook but its pointers are not owned: the buses stay the test's.
    // The tests call this before start().
    void useBuses(std::vector<OutputBus*> buses) {
        monitor.setHooks({[buses] { return buses; }, PerfMonitor::jackOverloadListener,
                          [this](int ms, std::function<void()> step) {
                              interval = ms;
                              tick = std::move(step);
                              // A plain object takes the timer's place for the monitor to hold;
                              // the step itself lives on in `tick`.
                              return std::make_unique<QObject>();
                          }});
    }
    // The next timer firing, `seconds` after the previous one.
    void fire(double seconds = 0.25) {
        // The clock moves first, so the step sees the time that has passed. `tick` is empty until
        // the monitor has asked for a timer, and calling an empty std::function throws, so start()
        // comes before fire().
        clock.advance(seconds);
        tick();
    }
    // waitUntil only sleeps between its polls; without processEvents() here, whatever is queued to
    // this thread would never arrive while it waits.
    bool pumpUntil(const std::function<bool()>& condition) {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }

    // Declared before the monitor, so it exists first and is destroyed after it.
    ManualClock clock{QDateTime::fromString("2026-03-01T10:00:00", Qt::ISODate)};
    PerfMonitor monitor;
    std::function<void()> tick;
    int interval = 0;
};

} // namespace

TEST_F(PerfMonitorTest, FirstFiguresComeOnTheFourthSampleAndLagIsTheLargestOfTheSecond) {
    int memorySignals = 0;
    QObject::connect(&monitor, &PerfMonitor::memoryMBChanged, [&] { ++memorySignals; });
    monitor.start(); // the immediate sample is the first of four
    EXPECT_EQ(interval, 250);
    EXPECT_TRUE(monitor.sampling());
    fire();
    fire();
    EXPECT_EQ(monitor.memoryMB(), 0);
    EXPECT_EQ(memorySignals, 0);
    fire(); // 0.75 s after start()
    EXPECT_GT(monitor.memoryMB(), 1.0);
    EXPECT_LT(monitor.memoryMB(), 100000.0);
    EXPECT_EQ(memorySignals, 1);
    EXPECT_EQ(monitor.uiLagMS(), 0);

    // 0.40 s where 0.25 s was due makes 150 ms. This is the fifth sample; the figure appears with
    // the eighth, although the three after the late one were on time.
    fire(0.40); // 150 ms late
    fire();
    fire();
    EXPECT_EQ(monitor.uiLagMS(), 0) << "published once a second only";
    fire();
    EXPECT_NEAR(monitor.uiLagMS(), 150.0, 1e-6);
    // Four punctual samples bring it back to 0: the largest lag is kept per group of four, not for
    // the whole run.
    for (int i = 0; i < 4; ++i) fire();
    EXPECT_EQ(monitor.uiLagMS(), 0);
    EXPECT_EQ(monitor.dropouts(), 0);
    EXPECT_FALSE(monitor.lastDropout());
    EXPECT_TRUE(monitor.busLoads().isEmpty());
    EXPECT_EQ(monitor.audioLoad(), 0);
}

TEST_F(PerfMonitorTest, ProcessorLoadOfTheBusyThreads) {
    // Taken before start(), so the span is rather too long than too short and spinPercent errs on
    // the low side.
    const auto from = std::chrono::steady_clock::now();
    monitor.start();
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop) {
        }
    });
    // Real time has to pass here: advancing the manual clock gives the spinning thread no
    // processor time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fire();
    fire();
    // What the spinning thread got of a core so far, by its own clock: on a shared
    // machine that may be far less than all of it. The reading below covers at least that.
    clockid_t spinClock;
    // Needs the thread alive, so it comes before the join.
    ASSERT_EQ(pthread_getcpuclockid(busy.native_handle(), &spinClock), 0);
    timespec spun{};
    ASSERT_EQ(clock_gettime(spinClock, &spun), 0);
    const std::chrono::duration<double> span = std::chrono::steady_clock::now() - from;
    // For example, 0.24 s of processor time in a span of 0.30 s is 80 percent, and the reading
    // must then exceed 72.
    const double spinPercent = (double(spun.tv_sec) + double(spun.tv_nsec) / 1e9) / span.count() * 100.0;
    // The fourth sample, the one that publishes, is taken while the thread still spins and after
    // its clock was read.
    fire();
    stop = true;
    busy.join();
    EXPECT_GT(spinPercent, 0.0);
    EXPECT_GT(monitor.cpuOneCore(), 0.9 * spinPercent);
    EXPECT_LT(monitor.cpuOneCore(), 100.0 * std::thread::hardware_concurrency() + 10);
    const double cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    // The share of the whole machine, capped at 100: 200 percent of one core on 8 cores is 25.
    EXPECT_DOUBLE_EQ(monitor.cpu(), std::min(monitor.cpuOneCore() / cores, 100.0));
}

TEST_F(PerfMonitorTest, TwoDisplaysKeepSamplingUntilBothAreGone) {
    monitor.start();
    monitor.start();
    EXPECT_EQ(monitor.users(), 2);
    monitor.stop();
    EXPECT_TRUE(monitor.sampling());
    monitor.stop();
    EXPECT_FALSE(monitor.sampling());
    EXPECT_EQ(monitor.users(), 0);
    // One stop() too many leaves the count at 0, not at -1.
    monitor.stop();
    EXPECT_EQ(monitor.users(), 0);
}

TEST_F(PerfMonitorTest, BusLoadsAndFailedRendersOfRealBuses) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    // Only `routed` is given a route; the other never gets a device.
    OutputBus routed(BusID::cart2), unrouted(BusID::playerA);
    routed.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(routed.halContext()) << routed.lastError().value_or("").toStdString();
    ASSERT_TRUE(routed.activeDeviceID());
    useBuses({&routed, &unrouted});

    // The value is far above the later ones, so if it leaked into the first second the check for
    // less than 5.0 would fail.
    routed.halContext()->recordLoad(5.0, false); // before start(): thrown away
    monitor.start();
    for (int i = 0; i < 3; ++i) routed.halContext()->recordLoad(0.42, true);
    fire();
    EXPECT_EQ(monitor.dropouts(), 3);
    EXPECT_EQ(monitor.lastDropout(), Clock::now());
    fire();
    fire();
    ASSERT_EQ(monitor.busLoads().size(), 1) << "a bus without a device has no entry";
    const PerfMonitor::BusLoad load = monitor.busLoads().front();
    EXPECT_EQ(load.id, BusID::cart2);
    // At least, not exactly: the running bus may record loads of its own.
    EXPECT_GE(load.load, 0.42);
    EXPECT_LT(load.load, 5.0);
    EXPECT_EQ(load.device, routed.activeDeviceName());
    EXPECT_EQ(monitor.audioLoad(), load.load);
    EXPECT_EQ(monitor.listenedDevices(), QList<uint32_t>{*routed.activeDeviceID()});

    monitor.stop();
    EXPECT_TRUE(monitor.listenedDevices().isEmpty());
    EXPECT_EQ(monitor.dropouts(), 3) << "the count survives an idle period";

    // A user's reset: no dropouts and no last one, published once.
    int published = 0;
    QObject::connect(&monitor, &PerfMonitor::dropoutsChanged, [&] { ++published; });
    monitor.resetDropouts();
    // The second reset finds nothing to change, so it sends no signal.
    monitor.resetDropouts();
    EXPECT_EQ(monitor.dropouts(), 0);
    EXPECT_FALSE(monitor.lastDropout());
    EXPECT_EQ(published, 1);
}

TEST_F(PerfMonitorTest, AnXrunOnTheServerCountsAsADropout) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    OutputBus bus(BusID::playerB);
    bus.apply(BusRoute{std::nullopt, 0});
    ASSERT_TRUE(bus.activeDeviceID());
    useBuses({&bus});
    monitor.start();
    ASSERT_EQ(monitor.listenedDevices().size(), 1);

    // A client that blocks its callback well past one period once.
    JackTestClient blocker(QStringLiteral("vorn-test-blocker"));
    ASSERT_TRUE(blocker.jack);
    // Static, so the callback can use it without a capture; only a captureless lambda converts to
    // JACK's function pointer.
    static std::atomic<bool> block{false};
    jack_set_process_callback(
        blocker.jack,
        [](jack_nframes_t, void*) -> int {
            // The exchange disarms the flag as it reads it, so each arming blocks one callback.
            if (block.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(60));
            return 0;
        },
        nullptr);
    blocker.activate();
    block = true;
    EXPECT_TRUE(pumpUntil([&] { return monitor.dropouts() >= 1; }));
    EXPECT_TRUE(monitor.lastDropout());

    // Gone with the last display: no more counting.
    monitor.stop();
    const int counted = monitor.dropouts();
    block = true;
    // The flag drops when the callback begins its 60 ms sleep. The 200 ms after it and the event
    // round give a late report time to arrive; without them the count could match merely because
    // nothing had happened yet.
    EXPECT_TRUE(waitUntil([] { return !block.load(); }));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor.dropouts(), counted);
}

TEST_F(PerfMonitorTest, TheListenerMovesWithTheBusDevice) {
    ASSERT_TRUE(vorn::test::JackServer::shared().running());
    JackTestClient card(QStringLiteral("vorn-test-card"));
    JackTestClient::card(card, 2, 0);
    OutputBus bus(BusID::jingles);
    bus.apply(BusRoute{QStringLiteral("system"), 0});
    ASSERT_TRUE(bus.activeDeviceID());
    const uint32_t first = *bus.activeDeviceID();
    useBuses({&bus});
    monitor.start();
    EXPECT_EQ(monitor.listenedDevices(), QList<uint32_t>{first});

    bus.apply(BusRoute{QStringLiteral("vorn-test-card"), 0});
    ASSERT_TRUE(bus.activeDeviceID());
    // The two devices must differ, or the last check would also pass with a listener that had
    // stayed behind.
    ASSERT_NE(*bus.activeDeviceID(), first);
    // A single sample is enough for the listener to follow the bus; the monitor is not restarted.
    fire();
    EXPECT_EQ(monitor.listenedDevices(), QList<uint32_t>{*bus.activeDeviceID()});
}
