// The stream deck against a real icecast2 on loopback, rendered offline.
#include "Audio/Decks/DeckPlayer.h"

#include "Audio/DeckTestRig.h"
#include "Core/AppLog.h"
#include "support/IcecastServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::DeckRig;
using vorn::test::IcecastServer;

namespace {

class DeckStream : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }
    IcecastServer server;
    DeckRig rig;

    PlaylistItem streamItem(const QString& mount, double plannedLength = 3600) {
        return PlaylistItem(server.url(mount), QStringLiteral("Radio"), QString(), plannedLength);
    }
    bool sounds(double seconds) {
        const size_t from = rig.left.size();
        rig.render(seconds);
        for (size_t k = from; k < rig.left.size(); ++k)
            if (rig.left[k] != 0) return true;
        return false;
    }
};

} // namespace

TEST_F(DeckStream, PlaysTheMountShowsItsTitleAndDetachesItsSourceWhenLoadedAgain) {
    // The bus rate, so what the ring holds is what the bus renders.
    server.startSource(QStringLiteral("/radio.mp3"), IcecastServer::Codec::mp3, 48000);
    auto deck = rig.deck(QStringLiteral("A"));
    ASSERT_FALSE(deck->load(streamItem(QStringLiteral("/radio.mp3"))));
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready); // at once: nothing opens until it plays
    EXPECT_FALSE(deck->isLoading());
    deck->play();
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);
    // The stream's source node joins the fader once its format is known.
    ASSERT_TRUE(rig.settleUntil([&] { return deck->fader().input(1) != nullptr; }));
    rig.settle(50);
    EXPECT_TRUE(sounds(0.5));

    ASSERT_TRUE(server.setTitle(QStringLiteral("/radio.mp3"), QStringLiteral("Artist - Song")));
    ASSERT_TRUE(rig.settleUntil([&] { return deck->streamTitle().has_value(); }, 10000));
    EXPECT_EQ(*deck->streamTitle(), QStringLiteral("Artist - Song"));
    EXPECT_FALSE(deck->streamError());

    // Loaded again with a file: the stream and its node are gone from the bus.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.wav"));
    ASSERT_TRUE(test::writeConstantWav(file, 48000, 48000, 0, 0.25f));
    ASSERT_FALSE(deck->load(PlaylistItem(QUrl::fromLocalFile(file), "Bestand", "", 1)));
    EXPECT_EQ(deck->fader().input(1), nullptr);
    ASSERT_TRUE(rig.settleUntil([&] { return !deck->isLoading(); }));
    deck->play();
    rig.settle(10);
    rig.left.clear();
    rig.right.clear();
    rig.render(0.3);
    for (size_t k = 0; k < rig.left.size(); ++k) ASSERT_EQ(rig.left[k], 0.0f) << "stream audio at " << k;
}

TEST_F(DeckStream, AMissingMountGivesTheStatusAndTheDeckPlaysOnUntilItsLength) {
    auto deck = rig.deck(QStringLiteral("A"));
    std::optional<double> finishedAt;
    deck->onFinished = [&](DeckPlayer& d) {
        finishedAt = rig.time();
        EXPECT_TRUE(d.finishedAtEnd());
    };
    ASSERT_FALSE(deck->load(streamItem(QStringLiteral("/nothing.mp3"), 2)));
    deck->play();
    ASSERT_TRUE(rig.settleUntil([&] { return deck->streamError().has_value(); }, 10000));
    EXPECT_EQ(*deck->streamError(), QStringLiteral("Stream gaf HTTP 404"));
    bool logged = false;
    for (const AppLog::Line& line : AppLog::shared().lines())
        logged |= line.kind == AppLog::Kind::error &&
                  line.text == QStringLiteral("Stream \u201cRadio\u201d: Stream gaf HTTP 404");
    EXPECT_TRUE(logged);
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);

    // Ended by the clock at its planned length: the first step at or after 1.98 s.
    rig.render(2.2);
    ASSERT_TRUE(finishedAt);
    EXPECT_GE(*finishedAt, 1.98);
    EXPECT_LE(*finishedAt, 2.02 + 0.001);
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
    EXPECT_DOUBLE_EQ(deck->position(), 0);
}

TEST_F(DeckStream, AnAacMountAtAnotherRateSoundsAtItsPitch) {
    server.startSource(QStringLiteral("/radio.aac"), IcecastServer::Codec::aac, 44100);
    auto deck = rig.deck(QStringLiteral("A"));
    ASSERT_FALSE(deck->load(streamItem(QStringLiteral("/radio.aac"))));
    deck->play();
    ASSERT_TRUE(rig.settleUntil([&] { return deck->fader().input(1) != nullptr; }));
    rig.settle(100);
    rig.render(1.0); // faster than the stream comes in: what the server sent at once
    size_t from = 0;
    while (from < rig.left.size() && rig.left[from] == 0) ++from;
    from += 4800; // past the decoder's start
    ASSERT_LE(from + 24000, rig.left.size());
    // The fixture's tone: 440 Hz on the left, 660 Hz on the right, at the bus rate.
    const auto frequency = [&](const std::vector<float>& channel) {
        int crossings = 0;
        for (size_t k = from + 1; k < from + 24000; ++k)
            crossings += (channel[k - 1] < 0) != (channel[k] < 0);
        return crossings / 2.0 / 0.5;
    };
    EXPECT_NEAR(frequency(rig.left), 440, 5);
    EXPECT_NEAR(frequency(rig.right), 660, 5);
}

TEST_F(DeckStream, PausingClosesTheConnectionAndPlayingMakesANewOneFromThePause) {
    server.startSource(QStringLiteral("/radio.mp3"), IcecastServer::Codec::mp3, 48000);
    auto deck = rig.deck(QStringLiteral("A"));
    ASSERT_FALSE(deck->load(streamItem(QStringLiteral("/radio.mp3"))));
    deck->play();
    ASSERT_TRUE(rig.settleUntil([&] { return deck->fader().input(1) != nullptr; }));
    rig.render(1.0);
    deck->pause();
    EXPECT_EQ(deck->state(), DeckPlayer::State::paused);
    EXPECT_EQ(deck->fader().input(1), nullptr);
    const double at = deck->position();
    EXPECT_NEAR(at, 1.0, 0.05);
    EXPECT_FALSE(sounds(0.2));

    deck->play();
    EXPECT_DOUBLE_EQ(deck->livePosition(), at);
    ASSERT_TRUE(rig.settleUntil([&] { return deck->fader().input(1) != nullptr; }));
    rig.settle(50);
    EXPECT_TRUE(sounds(0.5));
    EXPECT_NEAR(deck->livePosition(), at + 0.5, 0.05);
    // A stop ends the connection: no text of it reaches the deck afterwards.
    deck->stop();
    server.stopSource(QStringLiteral("/radio.mp3"));
    rig.settle(100);
    EXPECT_FALSE(deck->streamError());
}
