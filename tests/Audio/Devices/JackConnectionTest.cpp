// A JACK server whose process is stopped takes connections and answers nothing. The
// calls that wait for it are given up after the limit, say so once, cost nothing while
// one is still out, and what comes back late is closed again.
#include "Audio/Devices/JackConnection.h"

#include "Audio/Buses/OutputBus.h"
#include "Audio/Devices/AudioDeviceManager.h"
#include "Audio/Devices/HardwareOutputUnit.h"
#include "Audio/JackTestClient.h"
#include "Core/AppLog.h"
#include "support/JackServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using namespace std::chrono_literals;

namespace {

class FrozenServer : public ::testing::Test {
protected:
    void SetUp() override {
        server.start();
        server.select();
    }
    void TearDown() override { server.stop(); }

    static int notAnsweringLines() {
        int count = 0;
        for (const AppLog::Line& line : AppLog::shared().lines())
            if (line.kind == AppLog::Kind::error && line.text == "JACK-server reageert niet") ++count;
        return count;
    }
    // The server's ports as `jack_lsp` lists them (it talks to the server itself).
    QStringList ports() const {
        QProcess lsp;
        lsp.start("jack_lsp", {"-s", server.name()});
        if (!lsp.waitForFinished(10000)) return {"jack_lsp did not finish"};
        return QString::fromUtf8(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    static uint32_t systemOutput() { return AudioDeviceManager::defaultOutputDeviceID().value_or(0); }
    static bool waitUntilAnswering() {
        return QTest::qWaitFor([] { return JackConnection::answering(); }, 10000);
    }
    static void render(void*, float* left, float* right, uint32_t frames) noexcept {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
    }

    test::JackServer server{"vorn-frozen", 48000, 8, 8};
    const QString frozenLeft = "Vorn Playout:frozen out_left";
    const QString backgroundLeft = "Vorn Playout:background out_left";
};

// A server that goes away while libjack writes to it must not end the process. libjack
// only blocks SIGPIPE on some of its threads, and a blocked one stays pending until the
// mask is lifted. Once a client is open, a write into a closed socket fails on any thread
// instead (whatever else in the process, as a D-Bus connection, may have set before).
TEST_F(FrozenServer, ABrokenPipeToTheServerNeverEndsTheProcess) {
    std::signal(SIGPIPE, SIG_DFL);
    test::JackTestClient client("vorn-test-pipe");
    ASSERT_NE(client.jack, nullptr);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]); // the far end is gone, as a killed server's is
    ssize_t written = 0;
    int error = 0;
    std::thread writer([&] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
        const char request = 1;
        written = ::write(pair[0], &request, 1);
        error = errno;
    });
    writer.join();
    EXPECT_EQ(written, -1);
    EXPECT_EQ(error, EPIPE);
    ::close(pair[0]);
}

TEST_F(FrozenServer, ACallIsGivenUpAtTheLimitAndTheNextCostsNothingUntilTheFirstComesBack) {
    const uint32_t system = systemOutput();
    ASSERT_NE(system, 0u);
    server.pause();

    HardwareOutputUnit unit;
    unit.setName("frozen");
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(unit.start(system, 8, 0, &render, nullptr), "Geen audio-uitgang beschikbaar");
    EXPECT_GE(waited.elapsed(), std::chrono::milliseconds(JackConnection::answerLimit).count() - 50);
    EXPECT_LT(waited.elapsed(), std::chrono::milliseconds(JackConnection::answerLimit).count() + 1500);
    EXPECT_FALSE(unit.running());
    EXPECT_FALSE(JackConnection::answering());
    QTest::qWait(50); // the line reaches the in-memory log through the main queue
    EXPECT_EQ(notAnsweringLines(), 1);

    // While that call is out, the next ones are refused at once and say nothing more.
    waited.restart();
    bool ran = false;
    EXPECT_FALSE(JackConnection::call([&ran] { ran = true; }));
    EXPECT_EQ(unit.start(system, 8, 0, &render, nullptr), "Geen audio-uitgang beschikbaar");
    EXPECT_LT(waited.elapsed(), 500);
    EXPECT_FALSE(ran);
    QTest::qWait(50);
    EXPECT_EQ(notAnsweringLines(), 1);

    // Once the server goes on, the late start closes what it opened, and starts work again.
    server.resume();
    ASSERT_TRUE(waitUntilAnswering());
    EXPECT_TRUE(test::waitUntil([&] { return !ports().contains(frozenLeft); }, 5000))
        << ports().join(", ").toStdString();
    EXPECT_FALSE(unit.start(system, 8, 0, &render, nullptr));
    EXPECT_TRUE(unit.running());
    EXPECT_EQ(unit.portNames().value(0), frozenLeft);
    EXPECT_TRUE(ports().contains(frozenLeft));

    // Stopping while the server is stopped holds the caller no longer than the limit
    // (a second episode); the close comes once the server answers.
    server.pause();
    waited.restart();
    unit.stop();
    EXPECT_LT(waited.elapsed(), std::chrono::milliseconds(JackConnection::answerLimit).count() + 1500);
    EXPECT_FALSE(unit.running());
    server.resume();
    EXPECT_TRUE(test::waitUntil([&] { return !ports().contains(frozenLeft); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(notAnsweringLines(), 2);
}

// A start in the background holds nobody up: its answer comes after the limit,
// once, and what it opened late is closed again.
TEST_F(FrozenServer, AStartInTheBackgroundIsAnsweredAfterTheLimit) {
    const uint32_t system = systemOutput();
    ASSERT_NE(system, 0u);
    server.pause();
    HardwareOutputUnit unit;
    unit.setName("background");
    std::optional<std::optional<AudioMessage>> answer;
    QElapsedTimer waited;
    waited.start();
    unit.startInBackground(system, 8, 0, &render, nullptr, [&](std::optional<AudioMessage> failure) {
        answer = std::move(failure);
    });
    EXPECT_LT(waited.elapsed(), 200);
    EXPECT_TRUE(unit.starting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_GE(waited.elapsed(), std::chrono::milliseconds(JackConnection::answerLimit).count() - 50);
    EXPECT_EQ(*answer, "Geen audio-uitgang beschikbaar");
    EXPECT_FALSE(unit.starting());
    EXPECT_FALSE(unit.running());
    QTest::qWait(50);
    EXPECT_EQ(notAnsweringLines(), 1);

    server.resume();
    ASSERT_TRUE(waitUntilAnswering());
    EXPECT_TRUE(test::waitUntil([&] { return !ports().contains(backgroundLeft); }, 5000))
        << ports().join(", ").toStdString();
    answer.reset();
    unit.startInBackground(system, 8, 0, &render, nullptr, [&](std::optional<AudioMessage> failure) {
        answer = std::move(failure);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(unit.running());
    EXPECT_TRUE(ports().contains(backgroundLeft));
}

TEST_F(FrozenServer, ABusWithoutAnAnsweringServerSaysSoAndPlaysOnceAppliedAgain) {
    server.pause();
    OutputBus bus(BusID::cart2);
    bus.apply(BusRoute{std::nullopt, 0});
    EXPECT_EQ(bus.lastError(), QString("JACK niet beschikbaar"));
    EXPECT_TRUE(bus.waitsForServer());
    EXPECT_FALSE(bus.hal());
    EXPECT_EQ(bus.activeDeviceName(), "-");

    server.resume();
    ASSERT_TRUE(waitUntilAnswering());
    bus.applyAgain();
    EXPECT_FALSE(bus.lastError());
    EXPECT_FALSE(bus.waitsForServer());
    ASSERT_TRUE(bus.hal());
    EXPECT_TRUE(bus.hal()->running());
    EXPECT_EQ(bus.activeDeviceName(), "system");
}

} // namespace

namespace {

// A server stopped under a running unit answers nothing and runs no period, also when
// nobody asks it anything: that is said once for each time it stops.
TEST_F(FrozenServer, AServerStoppedUnderPlayIsLoggedOncePerEpisode) {
    struct Counter {
        std::atomic<uint64_t> periods{0};
        static void render(void* context, float* left, float* right, uint32_t frames) noexcept {
            std::fill(left, left + frames, 0.0f);
            std::fill(right, right + frames, 0.0f);
            static_cast<Counter*>(context)->periods.fetch_add(1);
        }
    } counter;
    HardwareOutputUnit unit;
    ASSERT_FALSE(unit.start(systemOutput(), 8, 0, &Counter::render, &counter));
    for (int episode = 1; episode <= 2; ++episode) {
        SCOPED_TRACE("episode " + std::to_string(episode));
        ASSERT_TRUE(test::waitUntil([&] { return counter.periods.load() > 100; }));
        server.pause();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notAnsweringLines() == episode; }, 10000));
        QTest::qWait(3000); // longer than the limit once more: the episode is said once
        EXPECT_EQ(notAnsweringLines(), episode);
        server.resume();
        counter.periods.store(0);
        ASSERT_TRUE(test::waitUntil([&] { return counter.periods.load() > 100; }));
        QTest::qWait(500); // the watch looks four times a second
        EXPECT_EQ(notAnsweringLines(), episode);
        EXPECT_TRUE(unit.running());
    }
}

} // namespace
