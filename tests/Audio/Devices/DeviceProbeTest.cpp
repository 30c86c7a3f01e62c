/*
 * Exercises the memory DeviceProbe keeps of which devices answer. responds() waits for an answer
 * up to a limit, while knownGood() replies at once from memory and leaves any probing to the
 * background. A good answer lasts until forget() drops it, a failed one until then or until thirty
 * seconds have passed. Some tests probe real JACK clients that come and go, others install a probe
 * function they control, and a manual clock moves the holding time along.
 */
#include "Audio/Devices/DeviceProbe.h"

#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/JackTestClient.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "support/JackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace vorn;
using test::JackTestClient;

namespace {

class Probe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::JackServer::shared().running());
        system = AudioDeviceManager::defaultOutputDeviceID().value_or(0);
        ASSERT_NE(system, 0u);
    }
    // The installed probes refer to locals of the test body, so none may stay in place after it
    // ends.
    void TearDown() override { DeviceProbe::setProbeForTesting({}); }

    // Gives 0 when no output has the uid, and the tests treat that as no device.
    static uint32_t idOf(const QString& uid) {
        for (const auto& device : AudioDeviceManager::outputDevices())
            if (device.uid == uid) return device.id;
        return 0;
    }

    uint32_t system = 0;
};

// Measures real elapsed time on a clock that never jumps, apart from the manual clock that drives
// the holds.
double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int linesContaining(const QString& text) {
    int count = 0;
    for (const auto& line : AppLog::shared().lines()) count += line.text.contains(text) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(Probe, AnAnsweringDeviceIsRememberedAsGood) {
    EXPECT_TRUE(DeviceProbe::responds(system));
    EXPECT_TRUE(DeviceProbe::knownGood(system));

    JackTestClient card("vorn-test-card");
    JackTestClient::card(card, 2, 0);
    const uint32_t id = idOf("vorn-test-card");
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(DeviceProbe::knownGood(id)); // no answer in memory yet: probes in the background
    EXPECT_TRUE(test::waitUntil([&] { return DeviceProbe::knownGood(id); }));
    EXPECT_EQ(linesContaining("antwoordt niet"), 0);
}

TEST_F(Probe, AGoneDeviceIsForgottenHeldBadAndProbedAgainWhenItReturns) {
    ManualClock clock(QDateTime::currentDateTime());
    auto card = std::make_unique<JackTestClient>("vorn-test-card");
    JackTestClient::card(*card, 2, 0);
    const uint32_t id = idOf("vorn-test-card");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(DeviceProbe::responds(id));

    card.reset();
    EXPECT_TRUE(DeviceProbe::responds(id)); // memory holds until the watch forgets it
    // The argument lists the devices that are present: answers for ids outside it are dropped,
    // those for ids in it are kept.
    DeviceProbe::forget({system});
    EXPECT_TRUE(DeviceProbe::responds(system)); // still in memory: it is present
    EXPECT_FALSE(DeviceProbe::responds(id));    // probed again: its ports are gone

    card = std::make_unique<JackTestClient>("vorn-test-card");
    JackTestClient::card(*card, 2, 0);
    // The kept answer goes with the id, so the steps below only mean something if the card gets
    // the same one back.
    ASSERT_EQ(idOf("vorn-test-card"), id);
    DeviceProbe::forget({system, id}); // the watch sees it present: the bad answer stays
    EXPECT_FALSE(DeviceProbe::responds(id));
    EXPECT_FALSE(DeviceProbe::knownGood(id));
    clock.advance(29);
    EXPECT_FALSE(DeviceProbe::responds(id));
    // 29 + 2 = 31 seconds, just past the hold of 30.
    clock.advance(2);
    EXPECT_TRUE(DeviceProbe::responds(id)); // the hold is over: probed and answering

    // A bad answer of a device that went away is dropped by the watch as well.
    card.reset();
    DeviceProbe::forget({system});
    EXPECT_FALSE(DeviceProbe::responds(id));
    card = std::make_unique<JackTestClient>("vorn-test-card");
    JackTestClient::card(*card, 2, 0);
    // Left out of the list although it is back, as if the watch had seen it gone. The clock has
    // not moved, so only this drop lets the card be probed again.
    DeviceProbe::forget({system});
    EXPECT_TRUE(DeviceProbe::responds(id));
    EXPECT_EQ(linesContaining("antwoordt niet"), 0); // failures that answered in time are not logged
}

TEST_F(Probe, AHangingDeviceIsSkippedAfterTheLimitAndAcceptedWhenItAnswersLate) {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<int> probes{0};
    // Runs on another thread than the test, hence the atomic counter and the mutex. It hangs until
    // released and then gives a good answer.
    DeviceProbe::setProbeForTesting([&](uint32_t) {
        ++probes;
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return released; });
        return true;
    });

    bool answer = true;
    const double waited = secondsOf([&] { answer = DeviceProbe::responds(system); });
    EXPECT_FALSE(answer);
    // The limit is 1.5 s; the bounds leave a little room below and more above for a busy machine.
    EXPECT_GE(waited, 1.4);
    EXPECT_LT(waited, 3.0);
    const QString warning =
        "Audio-uitgang " + QString::number(system) + " antwoordt niet (na 1,5 s) en wordt overgeslagen";
    EXPECT_EQ(linesContaining(warning), 1);
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::warning);

    // While the probe still hangs nobody waits for it again.
    EXPECT_LT(secondsOf([&] { answer = DeviceProbe::responds(system); }), 0.2);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(DeviceProbe::knownGood(system));
    // Neither call started a second probe while the first was still hanging.
    EXPECT_EQ(probes.load(), 1);
    EXPECT_EQ(linesContaining(warning), 1);

    {
        // Set under the mutex, so the change cannot fall between the waiting thread's check of the
        // flag and its sleep, which would lose the wake-up.
        std::lock_guard lock(mutex);
        released = true;
    }
    wake.notify_all();
    EXPECT_TRUE(test::waitUntil([&] { return DeviceProbe::knownGood(system); }));
    EXPECT_TRUE(DeviceProbe::responds(system));
    // Still one: the late answer of the first probe replaced the failure, without a new probe.
    EXPECT_EQ(probes.load(), 1);
}

TEST_F(Probe, AFailedProbeHoldsForThirtySeconds) {
    ManualClock clock(QDateTime::currentDateTime());
    std::atomic<int> probes{0};
    std::atomic<bool> answers{false};
    DeviceProbe::setProbeForTesting([&](uint32_t) {
        ++probes;
        return answers.load();
    });
    EXPECT_FALSE(DeviceProbe::responds(system));
    EXPECT_EQ(probes.load(), 1);
    // The device would answer from here on, so a false below can only come from memory, and the
    // unchanged count confirms it.
    answers = true;
    clock.advance(29.9);
    EXPECT_FALSE(DeviceProbe::responds(system));
    EXPECT_FALSE(DeviceProbe::knownGood(system));
    EXPECT_EQ(probes.load(), 1);
    // 29.9 + 0.2 = 30.1 seconds, so the held failure has expired.
    clock.advance(0.2);
    EXPECT_FALSE(DeviceProbe::knownGood(system)); // starts the probe, answers at once
    EXPECT_TRUE(test::waitUntil([&] { return DeviceProbe::knownGood(system); }));
    EXPECT_EQ(probes.load(), 2);
}
