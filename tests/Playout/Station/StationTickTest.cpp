#include "Playout/Station/Station.h"

#include "Core/Settings.h"
#include "Playout/StationTestRig.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

struct StationTick : ::testing::Test {
    void SetUp() override { test::clearStationSettings(); }

    // A on air with `first`, B loaded with `second`, automatic mode; A started.
    void startA(StationRig& rig, PlaylistItem first, PlaylistItem second) {
        rig.station->setPlaylist({first, second});
        ASSERT_TRUE(rig.ready(rig.station->playerA()));
        ASSERT_TRUE(rig.ready(rig.station->playerB()));
        rig.station->setAutoMode(true);
        rig.station->start(rig.station->playerA(), false, 0);
        ASSERT_EQ(rig.station->playerA().state(), DeckPlayer::State::playing);
        rig.letReadersFill();
    }
};

PlaylistItem withMarkers(PlaylistItem item, std::optional<double> speed, std::optional<double> startNext,
                         std::optional<double> cueOut = {}) {
    item.speed = speed;
    item.startNext = startNext;
    item.cueOut = cueOut;
    return item;
}

TEST_F(StationTick, TransitionPoints) {
    const PlaylistItem base(QUrl::fromLocalFile(QStringLiteral("/x.wav")), QStringLiteral("x"), {}, 10);
    PlaylistItem two = base, six = base, twenty = base, cued = base;
    two.duration = 2;
    six.duration = 6;
    twenty.duration = 20;
    cued.duration = 2;
    cued.cueIn = 0.5;
    struct Case {
        const char* what;
        PlaylistItem item;
        double crossfade;
        double point;
    };
    const Case cases[] = {
        {"crossfade 0: the shortest crossfade", base, 0, 9.95},
        {"crossfade 3 at speed 2", withMarkers(twenty, 2, {}), 3, 14},
        // Items shorter than twice the crossfade are held at the middle of what sounds.
        {"2 s, crossfade 3", two, 3, 1},
        {"6 s, crossfade 3", six, 3, 3},
        {"20 s, crossfade 3", twenty, 3, 17},
        {"2 s from cue-in 0.5, crossfade 3", cued, 3, 1.25},
        {"10 s at speed 2, crossfade 3: 5 s on the wall", withMarkers(base, 2, {}), 3, 5},
        {"speed below 0.5 counts 0.5", withMarkers(base, 0.1, {}), 2, 9},
        {"cue-out is the end", withMarkers(base, {}, {}, 8), 1, 7},
        {"start-next before the end", withMarkers(base, {}, 7.5), 3, 7.5},
        {"start-next 0.004 past the end", withMarkers(base, {}, 10.004), 3, 10},
        {"start-next 0.006 past the end: a gap", withMarkers(base, {}, 10.006), 3, 10},
    };
    for (const Case& c : cases) EXPECT_NEAR(Station::transitionPoint(c.item, c.crossfade), c.point, 1e-9) << c.what;
}

// The incoming deck is timed against the audio the outgoing one really rendered,
// and brought forward by the extra plug-in latency of its bus.
TEST_F(StationTick, CrossfadeZeroStartsOnTheFrameAndCompensatesPluginLatency) {
    struct Case {
        double latencyB;
        const char* figure;
    };
    for (const Case c : {Case{0, "0.0"}, Case{0.020, "20.0"}}) {
        StationRig rig;
        rig.station->bus(BusID::playerB).setPluginLatency(c.latencyB);
        startA(rig, rig.item(QStringLiteral("een"), 3), rig.item(QStringLiteral("twee"), 2));
        ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }, 4));
        rig.render(0.3);
        const int64_t a = StationRig::firstSound(rig.outA);
        const int64_t b = StationRig::firstSound(rig.outB);
        ASSERT_GE(a, 0) << a;
        ASSERT_EQ(StationRig::underruns(rig.station->playerA()) + StationRig::underruns(rig.station->playerB()), 0u);
        ASSERT_GE(b, 0);
        EXPECT_NEAR(double(b - a), (3 - 0.05 - c.latencyB) * StationRig::rate, 1.0) << c.figure;
        // No fade at crossfade 0: A sounds at full level to its last frame.
        EXPECT_FLOAT_EQ(rig.outA[size_t(a + int64_t(2.99 * StationRig::rate))], 0.5f);
        const auto line = test::lastLogContaining(QStringLiteral("Overgang A → B"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->kind, AppLog::Kind::info);
        EXPECT_TRUE(line->text.startsWith(QStringLiteral("Overgang A → B: algemene crossfade, B start over ")));
        EXPECT_TRUE(line->text.endsWith(QStringLiteral("plugin-compensatie %1 ms)").arg(QLatin1String(c.figure))))
            << line->text.toStdString();
        EXPECT_TRUE(rig.station->autoTriggered().isEmpty() == false);
    }
}

TEST_F(StationTick, CrossfadeAtDoubleSpeedFadesOverWallClockSeconds) {
    StationRig rig;
    rig.station->setCrossfade(3);
    startA(rig, withMarkers(rig.item(QStringLiteral("snel"), 14), 2, {}), rig.item(QStringLiteral("daarna"), 10));
    // The point lies 6 file seconds before the end: 8 s into the file, 4 s on the wall.
    ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }, 5));
    rig.render(0.2);
    const int64_t a = StationRig::firstSound(rig.outA);
    const int64_t b = StationRig::firstSound(rig.outB);
    EXPECT_NEAR(double(b - a) / StationRig::rate, 4.0, 0.03);
    EXPECT_TRUE(rig.station->playerA().isFading());
    // The deck's fade falls as (1 − t/T)² over T = 3 wall seconds.
    rig.render(2.7);
    for (const double t : {1.5, 2.5}) {
        ASSERT_GT(rig.outA.size(), size_t(b + int64_t(t * StationRig::rate)));
        EXPECT_NEAR(rig.outA[size_t(b + int64_t(t * StationRig::rate))], 0.5 * std::pow(1 - t / 3, 2), 0.01) << t;
    }
    ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerA().state() != DeckPlayer::State::playing; }, 0.5));
}

// A jingle shorter than the crossfade is heard up to its middle before the next
// item comes in, and fades out over what is left of it.
TEST_F(StationTick, AShortItemIsHeardToItsMiddleBeforeTheNextComesIn) {
    StationRig rig;
    rig.station->setCrossfade(3);
    startA(rig, rig.item(QStringLiteral("jingle"), 2), rig.item(QStringLiteral("lied"), 10));
    ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }, 2));
    rig.render(1.2);
    const int64_t a = StationRig::firstSound(rig.outA);
    const int64_t b = StationRig::firstSound(rig.outB);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NEAR(double(b - a) / StationRig::rate, 1.0, 0.03);
    // The fade runs in steps of 30 ms: within a step or two of (1 − t/T)² over T = 1 s.
    EXPECT_NEAR(rig.outA[size_t(b + int64_t(0.5 * StationRig::rate))], 0.5 * std::pow(1 - 0.5, 2), 0.03);
    EXPECT_LT(rig.outA[size_t(b + int64_t(0.95 * StationRig::rate))], 0.02) << "all but faded out at its end";
    EXPECT_NE(rig.station->playerA().state(), DeckPlayer::State::playing);
}

TEST_F(StationTick, StartNextMarkersPastTheEnd) {
    struct Case {
        double past;
        double startsAfter; // seconds after A's first frame
        bool transitionLine;
    };
    for (const Case c : {Case{0.004, 3.0, true}, Case{0.5, 3.5, false}}) {
        StationRig rig;
        const qsizetype before = AppLog::shared().lines().size();
        startA(rig, withMarkers(rig.item(QStringLiteral("een"), 3), {}, 3 + c.past), rig.item(QStringLiteral("twee"), 2));
        ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }, 5));
        rig.render(0.2);
        const int64_t a = StationRig::firstSound(rig.outA);
        const int64_t b = StationRig::firstSound(rig.outB);
        EXPECT_NEAR(double(b - a) / StationRig::rate, c.startsAfter, c.transitionLine ? 1.0 / StationRig::rate : 0.015)
            << c.past;
        bool logged = false;
        for (qsizetype i = before; i < AppLog::shared().lines().size(); ++i)
            if (AppLog::shared().lines()[i].text.startsWith(QStringLiteral("Overgang A → B: eigen overgang"))) logged = true;
        EXPECT_EQ(logged, c.transitionLine) << c.past;
    }
}

// The start-next point is met on the audio A really rendered, also when its clock
// estimate runs ahead of it (the render stalled while the wall clock went on).
TEST_F(StationTick, StartNextIsTimedOnTheRenderedAudioNotTheClock) {
    StationRig rig;
    startA(rig, withMarkers(rig.item(QStringLiteral("een"), 4), {}, 2.5), rig.item(QStringLiteral("twee"), 2));
    rig.render(1.5);
    rig.clock.advance(0.1); // 0.1 s of wall time in which nothing was rendered
    ASSERT_TRUE(rig.renderUntil([&] { return rig.station->playerB().state() == DeckPlayer::State::playing; }, 2));
    rig.render(0.3);
    const int64_t a = StationRig::firstSound(rig.outA);
    const int64_t b = StationRig::firstSound(rig.outB);
    EXPECT_NEAR(double(b - a), 2.5 * StationRig::rate, 1.0);
    const auto line = test::lastLogContaining(QStringLiteral("Overgang A → B: eigen overgang"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->text.contains(QStringLiteral("(klokafwijking A 100 ms, "))) << line->text.toStdString();
    // A went on to the marker unfaded: full level up to its last frame before B.
    EXPECT_FLOAT_EQ(rig.outA[size_t(b - 10)], 0.5f);
}

// A fade the tick scheduled acts only on the deck that still holds that item.
TEST_F(StationTick, DelayedFadeSparesADeckThatGotAnotherItem) {
    StationRig rig;
    rig.station->setCrossfade(1);
    rig.station->bus(BusID::playerB).setPluginLatency(0.5); // the fade then waits about 0.65 s
    const PlaylistItem first = rig.item(QStringLiteral("een"), 12); // aired when the fade is set
    const PlaylistItem second = rig.item(QStringLiteral("twee"), 3);
    const PlaylistItem third = rig.item(QStringLiteral("drie"), 6);
    rig.station->setPlaylist({first, second, third});
    ASSERT_TRUE(rig.ready(rig.station->playerA()));
    ASSERT_TRUE(rig.ready(rig.station->playerB()));
    rig.station->setAutoMode(true);
    DeckPlayer& a = rig.station->playerA();
    rig.station->start(a, false, 0);
    ASSERT_TRUE(rig.renderUntil([&] { return rig.station->autoTriggered().contains(first.id); }, 12));
    // Before the fade is due, A is stopped and given the next item, which is started.
    rig.station->stopAndEject(a);
    ASSERT_TRUE(rig.ready(a));
    ASSERT_EQ(a.item()->id, third.id);
    rig.station->start(a, false, 0);
    rig.render(1.5);
    EXPECT_EQ(a.state(), DeckPlayer::State::playing);
    EXPECT_FALSE(a.isFading());
    EXPECT_FLOAT_EQ(rig.outA.back(), 0.5f);
}

TEST_F(StationTick, VoiceTrackDucksTheOtherDeckAndLetsGo) {
    for (const double dB : {-8.0, -20.0}) {
        StationRig rig;
        if (dB != -8.0) Settings::setNumber(QStringLiteral("vt.duckDB"), dB);
        PlaylistItem music = rig.item(QStringLiteral("muziek"), 5);
        PlaylistItem voice = rig.item(QStringLiteral("stem"), 1);
        voice.voiceTrack = true;
        rig.station->setPlaylist({music, voice});
        ASSERT_TRUE(rig.ready(rig.station->playerA()));
        ASSERT_TRUE(rig.ready(rig.station->playerB()));
        DeckPlayer& a = rig.station->playerA();
        DeckPlayer& b = rig.station->playerB();
        rig.station->start(a, false, 0);
        rig.render(0.2);
        rig.station->start(b, false, 0);
        const float level = float(std::pow(10.0, dB / 20.0));
        rig.render(0.1);
        EXPECT_EQ(a.duckTarget(), level);
        const float during = a.fader().outputVolume();
        EXPECT_LT(during, 1.0f);
        EXPECT_GT(during, level) << "a ramp, not a jump";
        rig.render(0.45);
        EXPECT_NEAR(a.fader().outputVolume(), level, 1e-6) << dB;
        EXPECT_NEAR(rig.outA.back(), 0.5f * level, 1e-4) << "ducked to the level, never to silence";
        EXPECT_EQ(b.fader().outputVolume(), 1.0f);
        // The voice track ends after 1 s: the music comes back up in 0.4 s.
        ASSERT_TRUE(rig.renderUntil([&] { return b.state() != DeckPlayer::State::playing; }, 1.5));
        rig.render(0.5);
        EXPECT_NEAR(a.fader().outputVolume(), 1.0f, 1e-6);
        Settings::remove(QStringLiteral("vt.duckDB"));
    }
}

TEST_F(StationTick, DuckLevelAboveZeroDecibelsNeverRaisesTheMusic) {
    StationRig rig;
    Settings::setNumber(QStringLiteral("vt.duckDB"), 6);
    PlaylistItem music = rig.item(QStringLiteral("muziek"), 5);
    PlaylistItem voice = rig.item(QStringLiteral("stem"), 1);
    voice.voiceTrack = true;
    rig.station->setPlaylist({music, voice});
    ASSERT_TRUE(rig.ready(rig.station->playerA()));
    ASSERT_TRUE(rig.ready(rig.station->playerB()));
    rig.station->start(rig.station->playerA(), false, 0);
    rig.render(0.2);
    rig.station->start(rig.station->playerB(), false, 0);
    rig.render(0.5);
    EXPECT_EQ(rig.station->playerA().duckTarget(), 1.0f);
    EXPECT_EQ(rig.station->playerA().fader().outputVolume(), 1.0f);
    Settings::remove(QStringLiteral("vt.duckDB"));
}

// A file that cannot be played never leaves dead air in automatic mode: it is
// marked and the next item follows at the transition point.
TEST_F(StationTick, BrokenFileIsSkippedWithoutDeadAir) {
    StationRig rig;
    const QString notAudio = test::TestEnvironment::home() + QStringLiteral("/kapot.wav");
    {
        QFile f(notAudio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF, maar geen geluid");
    }
    const PlaylistItem first = rig.item(QStringLiteral("een"), 3);
    const PlaylistItem broken(QUrl::fromLocalFile(notAudio), QStringLiteral("kapot"), {}, 3);
    const PlaylistItem after = rig.item(QStringLiteral("daarna"), 3);
    Station& s = *rig.station;
    s.setPlaylist({first, broken, after});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.settleUntil([&] { return s.playerB().item() && s.playerB().item()->id == after.id; }));
    ASSERT_TRUE(rig.ready(s.playerB()));
    EXPECT_EQ(s.playlist()[1].status, PlaylistItem::Status::error);
    s.setAutoMode(true);
    s.start(s.playerA(), false, 0);
    rig.letReadersFill();
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerB().state() == DeckPlayer::State::playing; }, 4));
    rig.render(0.3);
    EXPECT_NEAR(double(StationRig::firstSound(rig.outB) - StationRig::firstSound(rig.outA)), 2.95 * StationRig::rate, 1);
}

// Live mode: only an item linked in the playlist transitions; the deck's own copy
// of the flag does not count. The count-down target follows the same rule.
TEST_F(StationTick, LiveModeTransitionsOnlyLinkedItems) {
    for (const bool linkedInPlaylist : {true, false}) {
        StationRig rig;
        Station& s = *rig.station;
        PlaylistItem first = rig.item(QStringLiteral("een"), 2);
        if (linkedInPlaylist) first.linkNext = true;
        const PlaylistItem second = rig.item(QStringLiteral("twee"), 2);
        s.setPlaylist({first, second});
        ASSERT_TRUE(rig.ready(s.playerA()));
        ASSERT_TRUE(rig.ready(s.playerB()));
        if (!linkedInPlaylist) {
            PlaylistItem deckCopy = *s.playerA().item();
            deckCopy.linkNext = true;
            s.playerA().updateMarkers(deckCopy);
            ASSERT_TRUE(rig.ready(s.playerA()));
        }
        s.start(s.playerA(), false, 0);
        rig.render(0.1);
        if (linkedInPlaylist) EXPECT_NEAR(*s.playerA().transitionTarget(), 1.95, 1e-9);
        else EXPECT_FALSE(s.playerA().transitionTarget());
        rig.render(2.2);
        EXPECT_EQ(s.playerB().state(), linkedInPlaylist ? DeckPlayer::State::playing : DeckPlayer::State::ready)
            << linkedInPlaylist;
    }
}

TEST_F(StationTick, TransitionPreviewStartsTheSecondPreviewDeckAtItsPoint) {
    StationRig rig;
    Station& s = *rig.station;
    ASSERT_FALSE(s.preview().load(rig.item(QStringLiteral("uit"), 4)));
    ASSERT_FALSE(s.previewNext().load(rig.item(QStringLiteral("in"), 4)));
    ASSERT_TRUE(rig.ready(s.preview()));
    ASSERT_TRUE(rig.ready(s.previewNext()));
    s.setPreviewTransitionAt(2.0);
    s.preview().play(0);
    rig.letReadersFill();
    const qsizetype lines = AppLog::shared().lines().size();
    ASSERT_TRUE(rig.renderUntil([&] { return s.previewNext().state() == DeckPlayer::State::playing; }, 3));
    EXPECT_FALSE(s.previewTransitionAt());
    EXPECT_NEAR(s.preview().livePosition(), 2.0, 0.16);
    EXPECT_EQ(AppLog::shared().lines().size(), lines) << "no log line";
}

TEST_F(StationTick, NextReadyPlayerFollowsThePlaylistOrder) {
    StationRig rig;
    const PlaylistItem first = rig.item(QStringLiteral("een"), 2);
    const PlaylistItem second = rig.item(QStringLiteral("twee"), 2);
    rig.station->setPlaylist({first, second});
    ASSERT_TRUE(rig.ready(rig.station->playerA()));
    ASSERT_TRUE(rig.ready(rig.station->playerB()));
    EXPECT_EQ(rig.station->nextReadyPlayer(), &rig.station->playerA());
    // B holds the earlier entry once the playlist is reversed.
    rig.station->setPlaylist({second, first});
    EXPECT_EQ(rig.station->nextReadyPlayer(), &rig.station->playerB());
    QSignalSpy status(&rig.station->statusChanges(), &ChangeNotifier::changed);
    rig.render(0.05);
    EXPECT_EQ(rig.station->nextPlayerName(), QStringLiteral("B"));
    EXPECT_EQ(status.count(), 1);
    rig.render(0.1);
    EXPECT_EQ(status.count(), 1) << "sent only when the name changes";
}

} // namespace
