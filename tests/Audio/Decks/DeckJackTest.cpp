// Decks on a real bus, pulled by the JACK dummy server in real time.
#include "Audio/Decks/DeckPlayer.h"

#include "Audio/DeckTestRig.h"
#include "Audio/JackTestClient.h"
#include "support/JackServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>

using namespace vorn;
using vorn::test::JackTestClient;
using vorn::test::waitUntil;

namespace {

struct DeckJack : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(vorn::test::JackServer::shared().running());
        bus.apply(BusRoute{QStringLiteral("system"), 0});
        ASSERT_FALSE(bus.lastError()) << bus.lastError()->toStdString();
        ASSERT_TRUE(bus.hal());
    }
    // Settles the main thread until the condition holds: loads and completions come
    // back through it.
    template <typename Condition> bool settleUntil(Condition condition, int milliseconds = 5000) {
        return waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            milliseconds);
    }
    QString file(const QString& name, float left, float right, int rate = 48000) {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(test::writeConstantWav(p, rate, 4 * rate, left, right));
        return p;
    }
    static int64_t onset(const std::vector<float>& channel) {
        for (size_t k = 0; k < channel.size(); ++k)
            if (channel[k] != 0) return int64_t(k);
        return -1;
    }

    QTemporaryDir dir;
    OutputBus bus{BusID::playerA};
};

} // namespace

TEST_F(DeckJack, ADelayedStartSoundsExactlyItsDelayAfterTheOtherDeck) {
    DeckPlayer a(QStringLiteral("A"), bus), b(QStringLiteral("B"), bus);
    ASSERT_FALSE(a.load(PlaylistItem(QUrl::fromLocalFile(file("a.wav", 0.5f, 0)), "A", "", 4)));
    ASSERT_FALSE(b.load(PlaylistItem(QUrl::fromLocalFile(file("b.wav", 0, 0.5f)), "B", "", 4)));
    ASSERT_TRUE(settleUntil([&] { return !a.isLoading() && !b.isLoading(); }));

    JackTestClient recorder(QStringLiteral("vorn-deck-recorder"));
    recorder.recorder(3 * 48000);
    const QStringList ports = bus.hal()->portNames();
    ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-deck-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(ports.value(1), "vorn-deck-recorder:in_right"));
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() > 4800; }));

    // Both lead in, so neither waits for its reader at the start: what is measured
    // is the delay alone. The two starts may reach different renders; each
    // player's clock says in which.
    a.play(0.1);
    b.play(0.35);
    EXPECT_EQ(a.state(), DeckPlayer::State::playing);
    EXPECT_EQ(b.state(), DeckPlayer::State::playing);
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() >= recorder.left.size(); }, 8000));
    recorder.close();
    // The bus time at which each player began, from its sample clock.
    auto origin = [](const DeckPlayer& deck) {
        const auto time = deck.node().playerTimeAtLastRender();
        return time ? time->nodeSampleTime - time->playerSampleTime : INT64_MIN;
    };
    const int64_t originA = origin(a), originB = origin(b);
    ASSERT_NE(originA, INT64_MIN);
    ASSERT_NE(originB, INT64_MIN);
    EXPECT_LE(std::llabs(originB - originA), 1024); // called one after the other

    const int64_t startA = onset(recorder.left), startB = onset(recorder.right);
    ASSERT_GE(startA, 0);
    ASSERT_GE(startB, 0);
    // A cycle the server could not finish (a loaded machine, a sanitizer build) moves
    // what the recorder hears; the delay is exact on a server that kept its time.
    if (recorder.xruns.load() > 0) GTEST_SKIP() << recorder.xruns.load() << " overloads of the server while recording";
    EXPECT_EQ(startB - startA, 12000 + (originB - originA));
    EXPECT_EQ(a.node().underruns().frames, 0u);
    EXPECT_EQ(b.node().underruns().frames, 0u);
    // Once started both sound without a gap.
    for (int64_t k = startB; k < int64_t(recorder.right.size()); ++k) {
        ASSERT_EQ(recorder.left[size_t(k)], 0.5f) << k;
        ASSERT_EQ(recorder.right[size_t(k)], 0.5f) << k;
    }
}

TEST_F(DeckJack, TheClockAndTheRenderAgreeWhileAHardwareUnitPulls) {
    DeckPlayer deck(QStringLiteral("A"), bus);
    bool finished = false;
    deck.onFinished = [&](DeckPlayer& d) { finished = d.finishedAtEnd(); };
    PlaylistItem item(QUrl::fromLocalFile(file("a.wav", 0.5f, 0.5f)), "A", "", 4);
    item.cueIn = 2.5;
    ASSERT_FALSE(deck.load(item));
    ASSERT_TRUE(settleUntil([&] { return !deck.isLoading(); }));
    deck.play();
    // The station's tick, every 0.04 s.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { deck.updatePosition(); });
    tick.start(40);
    ASSERT_TRUE(settleUntil([&] { return deck.renderedFilePosition().has_value(); }));
    ASSERT_TRUE(settleUntil([&] { return deck.livePosition() > 3.0; }));
    ASSERT_TRUE(deck.renderedFilePosition());
    EXPECT_NEAR(*deck.renderedFilePosition(), deck.livePosition(), 0.05);
    // The last segment's completion ends the item at its end.
    ASSERT_TRUE(settleUntil([&] { return finished; }, 4000));
    EXPECT_EQ(deck.state(), DeckPlayer::State::ready);
    EXPECT_DOUBLE_EQ(deck.position(), 2.5);
}

TEST_F(DeckJack, LoadingOneDeckNeverSilencesAnotherOnTheSameBus) {
    // The jingle and preview buses carry several decks: one loads while another airs.
    DeckPlayer airing(QStringLiteral("Jingle 1"), bus), loading(QStringLiteral("Jingle 2"), bus);
    ASSERT_FALSE(airing.load(PlaylistItem(QUrl::fromLocalFile(file("a.wav", 0.5f, 0.5f)), "A", "", 4)));
    ASSERT_TRUE(settleUntil([&] { return !airing.isLoading(); }));
    // Files of two rates: every load connects the deck's chain anew.
    const PlaylistItem files[] = {PlaylistItem(QUrl::fromLocalFile(file("b.wav", 0, 0)), "B", "", 4),
                                  PlaylistItem(QUrl::fromLocalFile(file("c.wav", 0, 0, 44100)), "C", "", 4)};

    JackTestClient recorder(QStringLiteral("vorn-deck-recorder"));
    recorder.recorder(3 * 48000);
    const QStringList ports = bus.hal()->portNames();
    ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-deck-recorder:in_left"));
    airing.play();
    ASSERT_TRUE(waitUntil([&] {
        return onset(std::vector<float>(recorder.left.begin(),
                                        recorder.left.begin() + long(recorder.recorded.load()))) >= 0;
    }));
    const int64_t from = int64_t(recorder.recorded.load());
    for (int i = 0; i < 300 && recorder.recorded.load() < recorder.left.size(); ++i) {
        ASSERT_FALSE(loading.load(files[i % 2]));
        ASSERT_TRUE(settleUntil([&] { return !loading.isLoading(); }));
        loading.play();
        loading.eject();
    }
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() >= recorder.left.size(); }, 8000));
    recorder.close();
    for (int64_t k = from; k < int64_t(recorder.left.size()); ++k) {
        if (recorder.left[size_t(k)] == 0.5f) continue;
        // A cycle the server itself could not finish in time is not the deck's gap.
        if (recorder.xruns.load() > 0) GTEST_SKIP() << recorder.xruns.load() << " overloads of the server while recording";
        FAIL() << "a gap at " << k;
    }
}

// The server is killed under a playing deck and a new one of the same name starts:
// the deck is heard again on the same ports, from the frame it had reached, and its
// remaining time stood still while nothing was heard.
TEST(DeckJackServerReturn, APlayingDeckGoesOnFromWhereItWas) {
    test::JackServer server(QStringLiteral("vorn-test-return"), 48000, 2, 2);
    server.select();
    server.start();
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.wav");
    ASSERT_TRUE(test::writeFrameIndexWav(path, 48000, 20 * 48000));
    OutputBus bus{BusID::playerA};
    bus.apply(BusRoute{QStringLiteral("system"), 0});
    ASSERT_TRUE(bus.hal()) << bus.lastError().value_or("").toStdString();
    const QStringList ports = bus.hal()->portNames();
    DeckPlayer deck(QStringLiteral("A"), bus);
    ASSERT_FALSE(deck.load(PlaylistItem(QUrl::fromLocalFile(path), "A", "", 20)));
    const auto settleUntil = [](auto condition, int milliseconds) {
        return waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            milliseconds);
    };
    ASSERT_TRUE(settleUntil([&] { return !deck.isLoading(); }, 5000));
    QTimer tick; // the station's tick
    QObject::connect(&tick, &QTimer::timeout, [&] { deck.updatePosition(); });
    tick.start(40);
    deck.play();
    ASSERT_TRUE(settleUntil([&] { return deck.renderedFilePosition().value_or(0) > 1.0; }, 5000));

    server.kill();
    ASSERT_TRUE(settleUntil([&] { return !bus.hal()->running(); }, 5000));
    QTest::qWait(100); // a period that was under way when the server went
    const double heardUntil = deck.renderedFilePosition().value_or(-1);
    const double remainingAtLoss = deck.remaining();
    QTest::qWait(1000); // the tick runs on meanwhile
    EXPECT_EQ(deck.renderedFilePosition().value_or(-1), heardUntil);
    EXPECT_NEAR(deck.remaining(), remainingAtLoss, 0.3); // within the clock's re-anchoring distance
    EXPECT_EQ(deck.state(), DeckPlayer::State::playing);

    server.start();
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(settleUntil([&] { return bus.hal()->running(); }, 5000));
    EXPECT_LT(since.elapsed(), 5000);
    QElapsedTimer sinceBack;
    sinceBack.start();
    EXPECT_EQ(bus.hal()->portNames(), ports);
    JackTestClient recorder(QStringLiteral("vorn-deck-recorder"));
    recorder.recorder(4800);
    ASSERT_TRUE(recorder.connect(ports.value(0), "vorn-deck-recorder:in_left"));
    ASSERT_TRUE(recorder.connect(ports.value(1), "vorn-deck-recorder:in_right"));
    const double connectedAfter = double(sinceBack.elapsed()) / 1000;
    ASSERT_TRUE(waitUntil([&] { return recorder.recorded.load() == recorder.left.size(); }, 5000));
    recorder.close();
    size_t first = 0;
    while (first < recorder.left.size() && recorder.right[first] == 0) ++first;
    ASSERT_LT(first, recorder.left.size()) << "nothing heard on the new server";
    // From the frame it had reached, on by no more than what played since it was back.
    const double heardAgain = double(test::sourceFrame(recorder.left[first], recorder.right[first])) / 48000;
    EXPECT_GE(heardAgain, heardUntil - 0.01);
    EXPECT_LE(heardAgain, heardUntil + connectedAfter + 0.1);
    ASSERT_TRUE(settleUntil([&] { return deck.remaining() < remainingAtLoss - 0.3; }, 5000));
    EXPECT_EQ(deck.state(), DeckPlayer::State::playing);
    tick.stop();
    deck.stop();
}
