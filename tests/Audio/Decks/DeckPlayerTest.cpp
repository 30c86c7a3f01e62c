#include "Audio/Decks/DeckPlayer.h"

#include "Audio/DeckTestRig.h"
#include "Audio/Engine/EngineTestFiles.h"
#include "Core/FadeShape.h"
#include "Library/PlaylistItemFactory.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::DeckRig;

namespace {

// The engine's ramp adds its step sample by sample in single precision; at its last
// sample it lands on the goal, which can differ from the sum by some 1e-5 (−100 dB).
constexpr double rampRounding = 2e-5;

class DeckOffline : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DeckRig rig;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A 12 s frame-index file at the bus rate.
    QString indexFile() {
        const QString p = path("index.wav");
        if (!QFile::exists(p)) {
            EXPECT_TRUE(test::writeFrameIndexWav(p, 48000, 12 * 48000));
        }
        return p;
    }
    static PlaylistItem fileItem(const QString& p, double duration) {
        return PlaylistItem(QUrl::fromLocalFile(p), QFileInfo(p).baseName(), "Test", duration);
    }
    // Loads, waits until the file is open, and counts finishes.
    void loadReady(DeckPlayer& deck, const PlaylistItem& item) {
        ASSERT_FALSE(deck.load(item));
        ASSERT_TRUE(rig.settleUntil([&] { return !deck.isLoading(); }));
        ASSERT_EQ(deck.state(), DeckPlayer::State::ready);
    }
    // Starts and gives the file reader a moment to decode ahead of the render.
    void playAndSettle(DeckPlayer& deck, double delay = 0) {
        deck.play(delay);
        ASSERT_EQ(deck.state(), DeckPlayer::State::playing);
        rig.settle(10);
        // The reader decodes on a thread of its own, which a loaded machine may hold
        // back past the first blocks of the render.
        rig.settleUntil([&] {
            return deck.node().streamingMemory() == 0 || deck.node().streamedAheadFrames() >= 4 * rig.block;
        });
    }
    // A time-pitched start holds for its primed stretch only a few periods, which an
    // offline render passes at once: so that a slow build does not turn a primed start
    // into an unprimed one, each held period gives the primer the time a real period
    // would.
    void renderWhilePriming(DeckPlayer& deck) {
        for (int held = 0; deck.timePitch().startPriming() && held < 5; ++held) {
            rig.render(double(rig.block) / 48000);
            rig.settleUntil([&] { return !deck.timePitch().startPriming(); }, 2000);
        }
    }
    // The source frame of the first sample that sounds. A restart of a deck that was
    // playing may hold its first render while the reader replaces what it had read
    // ahead; what sounds then is still the frame the start asked for.
    int64_t firstSourceFrame() const {
        for (size_t k = 0; k < rig.right.size(); ++k)
            if (rig.right[k] != 0) return test::sourceFrame(rig.left[k], rig.right[k]);
        return -1;
    }
};

} // namespace

// ---- exact frames, fades ------------------------------------------------------------

TEST_F(DeckOffline, CueInAndCueOutLandOnExactFramesWithEachFadeShape) {
    struct Case {
        const char* name;
        std::optional<FadeShape> shape;
        std::optional<double> fadeIn;
    };
    const Case cases[] = {{"no fade", std::nullopt, std::nullopt},
                          {"S-curve (default)", std::nullopt, 2.0},
                          {"linear", FadeShape::linear, 2.0},
                          {"equal power", FadeShape::equalPower, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeckRig stage;
        auto deck = stage.deck("A");
        int finished = 0;
        deck->onFinished = [&](DeckPlayer&) { ++finished; };
        PlaylistItem item = fileItem(indexFile(), 12);
        item.cueIn = 1.5;
        item.cueOut = 10;
        item.fadeIn = c.fadeIn;
        item.fadeShape = c.shape;
        ASSERT_FALSE(deck->load(item));
        ASSERT_TRUE(stage.settleUntil([&] { return !deck->isLoading(); }));
        deck->play();
        stage.settle(10);
        stage.render(9.0);

        const int64_t stepFrames = 1920; // one 0.04 s tick per block
        const int64_t rampFrames = 240;  // the engine's gain ramp reaches its goal here
        const int64_t first = 72000, last = 10 * 48000 - 1, length = last - first + 1;
        // Every sample that sounds is the source frame its place says: the first is
        // 1.5 × rate, the last 10 × rate − 1, and nothing follows it.
        int64_t sounding = 0;
        for (int64_t k = 0; k < stage.frames(); ++k) {
            if (stage.right[size_t(k)] == 0) {
                if (k < length) {
                    ASSERT_TRUE(c.fadeIn && k < stepFrames) << "silent frame " << k;
                }
                continue;
            }
            ASSERT_LT(k, length) << "sounds past the cue-out";
            ASSERT_EQ(test::sourceFrame(stage.left[size_t(k)], stage.right[size_t(k)]), first + k) << k;
            ++sounding;
        }
        EXPECT_EQ(sounding, c.fadeIn ? length - stepFrames : length);
        if (!c.fadeIn) {
            EXPECT_EQ(test::sourceFrame(stage.left[0], stage.right[0]), first);
        }

        // The envelope in force in each 0.04 s step is the curve at the clock's
        // position; the engine glides from one step's level to the next in its short
        // ramp, so no two samples differ by more than a step spread over the ramp.
        const FadeShape shape = c.shape.value_or(FadeShape::sCurve);
        const auto level = [&](int64_t step) {
            const double x = c.fadeIn ? std::clamp(step * 0.04 / *c.fadeIn, 0.0, 1.0) : 1.0;
            return float(0.5 * curve(shape, x));
        };
        double largestStep = 0;
        for (int64_t step = 0; (step + 1) * stepFrames <= length; ++step) {
            const size_t k = size_t(step * stepFrames);
            ASSERT_NEAR(stage.right[k + rampFrames], level(step), 1e-6) << "step " << step;
            ASSERT_NEAR(stage.right[k + stepFrames - 1], level(step), 1e-6) << "step " << step;
            if (step > 0)
                largestStep = std::max(largestStep, double(std::fabs(level(step) - level(step - 1))));
        }
        for (int64_t k = 1; k < length; ++k)
            ASSERT_LE(std::fabs(stage.right[size_t(k)] - stage.right[size_t(k - 1)]),
                      largestStep / rampFrames + rampRounding)
                << "a step between samples " << k - 1 << " and " << k;
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(deck->finishedAtEnd());
        EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
        EXPECT_DOUBLE_EQ(deck->position(), 1.5);
        EXPECT_EQ(deck->node().underruns().frames, 0u);
    }
}

TEST_F(DeckOffline, AMarkerLandsOnTheSameSampleInAnMp3AndTheWavItWasMadeFrom) {
    const QString wav = path("signal.wav"), mp3 = path("signal.mp3");
    ASSERT_TRUE(test::makeSignalFile(wav, 48000, 6 * 48000));
    ASSERT_TRUE(test::runFfmpeg({"-i", wav, "-c:a", "libmp3lame", "-b:a", "256k", mp3}));

    const auto renderFrom = [&](const QString& p) {
        DeckRig stage;
        auto deck = stage.deck("A");
        PlaylistItem item = fileItem(p, 6);
        item.cueIn = 2.0;
        EXPECT_FALSE(deck->load(item));
        EXPECT_TRUE(stage.settleUntil([&] { return !deck->isLoading(); }));
        deck->play();
        stage.settle(10);
        stage.render(1.0);
        return stage.right; // the channel with the chirp: one lag fits it
    };
    const std::vector<float> fromWav = renderFrom(wav), fromMp3 = renderFrom(mp3);
    // The lag at which the two renders agree best: 0 when the encoder's delay and
    // padding are removed.
    int bestLag = 0;
    double best = -1;
    for (int lag = -3000; lag <= 3000; ++lag) {
        double sum = 0;
        for (size_t i = 4000; i < 40000; ++i) sum += double(fromWav[i]) * fromMp3[size_t(int(i) + lag)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 0);
    double error = 0, energy = 0;
    for (size_t i = 0; i < 40000; ++i) {
        error += std::pow(fromWav[i] - fromMp3[i], 2);
        energy += std::pow(fromWav[i], 2);
    }
    EXPECT_LT(error / energy, 0.01); // the same samples, up to the codec's own error
}

TEST_F(DeckOffline, AFadeOutOfNSecondsIsNSecondsOfItsCurveAndTheNextDeckStartsOnTheFrame) {
    // A sounds on the left, B on the right, so the render shows each on its own.
    const QString a = path("a.wav"), b = path("b.wav");
    ASSERT_TRUE(test::writeConstantWav(a, 48000, 10 * 48000, 0.5f, 0));
    ASSERT_TRUE(test::writeConstantWav(b, 48000, 10 * 48000, 0, 0.5f));
    rig.block = 240; // 5 ms: fine enough to time the fade's steps
    auto deckA = rig.deck("A"), deckB = rig.deck("B");
    bool aFinished = false;
    deckA->onFinished = [&](DeckPlayer& d) {
        aFinished = true;
        EXPECT_FALSE(d.finishedAtEnd());
    };
    loadReady(*deckA, fileItem(a, 10));
    loadReady(*deckB, fileItem(b, 10));
    playAndSettle(*deckA);
    rig.render(1.0);

    const double fadeSeconds = 3.0;
    const int64_t fadeStart = rig.frames();
    deckB->play(0.5);
    deckA->fadeOutAndFinish(fadeSeconds);
    EXPECT_TRUE(deckA->isFading());
    rig.settle(5);
    rig.render(4.0);
    EXPECT_TRUE(aFinished);

    // B: silent for exactly the delay, then at full level.
    int64_t firstB = -1;
    for (int64_t k = fadeStart; k < rig.frames() && firstB < 0; ++k)
        if (rig.right[size_t(k)] != 0) firstB = k;
    EXPECT_EQ(firstB - fadeStart, 24000);
    // A: the fade's curve (1 − step / steps)² step by step, silent after 3 s.
    const int steps = int(fadeSeconds / 0.03); // whole steps of about 0.03 s
    int64_t lastA = -1;
    for (int64_t k = fadeStart; k < rig.frames(); ++k)
        if (rig.left[size_t(k)] != 0) lastA = k;
    const double fadeLength = double(lastA + 1 - fadeStart) / 48000;
    EXPECT_GE(fadeLength, fadeSeconds - 0.03);
    EXPECT_LE(fadeLength, fadeSeconds + 0.006);
    for (size_t k = size_t(fadeStart) + 1; k < rig.left.size(); ++k)
        ASSERT_LE(std::fabs(rig.left[k] - rig.left[k - 1]), 0.5 * (2.0 / steps) / 240 + rampRounding) << k;
    for (int step : {0, 25, 50, 75, 98}) {
        const double x = 1.0 - double(step) / steps;
        // The middle of step n: its level was set when the step began.
        const int64_t k = fadeStart + int64_t((step + 0.5) * fadeSeconds / steps * 48000);
        EXPECT_NEAR(rig.left[size_t(k)], 0.5 * x * x, 0.5 * 0.03) << "step " << step;
    }
}

TEST_F(DeckOffline, FadeOutStepsAndTheirLimits) {
    auto deck = rig.deck("A");
    int finished = 0;
    deck->onFinished = [&](DeckPlayer&) { ++finished; };
    const PlaylistItem item = fileItem(indexFile(), 12);
    loadReady(*deck, item);

    // Not playing: nothing.
    deck->fadeOutAndFinish(2);
    EXPECT_FALSE(deck->isFading());
    playAndSettle(*deck);
    // 0.05 s or less finishes at once, without the end reached.
    deck->fadeOutAndFinish(0.05);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(deck->finishedAtEnd());
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);

    // 2 s: 66 steps; after 33 a quarter of the level; a second call is ignored.
    playAndSettle(*deck);
    deck->fadeOutAndFinish(2);
    deck->fadeOutAndFinish(0.5);
    rig.block = 240;
    rig.render(1.025); // the first 30 ms tick after step 33 fell due
    EXPECT_NEAR(deck->node().volume(), 0.25, 1e-3);
    EXPECT_EQ(finished, 1);
    // A stop during the fade: ready at cue-in, no finish, the level back.
    deck->stop();
    EXPECT_FALSE(deck->isFading());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
    EXPECT_FLOAT_EQ(deck->node().volume(), 1.0f);

    // A pause does not stop a fade: it finishes the item when its steps are done.
    playAndSettle(*deck);
    deck->fadeOutAndFinish(0.5);
    deck->pause();
    rig.render(0.6);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
}

// ---- ducking, level, live updates -----------------------------------------------------

TEST_F(DeckOffline, DuckingRampsInSixteenStepsOfTwentyFiveMilliseconds) {
    const QString p = path("constant.wav");
    ASSERT_TRUE(test::writeConstantWav(p, 48000, 10 * 48000, 0.5f, 0.5f));
    rig.block = 240;
    auto deck = rig.deck("A");
    loadReady(*deck, fileItem(p, 10));
    playAndSettle(*deck);
    rig.render(0.2);

    const int64_t from = rig.frames();
    deck->setDuck(0.4f);
    deck->setDuck(0.4f); // the same level again starts no second ramp
    rig.render(0.6);
    // Level after each 25 ms tick: 1 + (0.4 − 1) × n / 16, reached after 0.4 s.
    for (int n = 0; n <= 16; ++n) {
        const int64_t k = from + int64_t((n * 0.025 + 0.0125) * 48000);
        EXPECT_NEAR(rig.left[size_t(k)] / 0.5f, 1 + (0.4 - 1) * std::min(n, 16) / 16.0, 1e-5) << "tick " << n;
    }
    EXPECT_NEAR(rig.left.back() / 0.5f, 0.4, 1e-6);
    EXPECT_FLOAT_EQ(deck->fader().outputVolume(), 0.4f);
    // No step between two samples: each tick's change glides over the engine's ramp.
    for (size_t k = size_t(from) + 1; k < rig.left.size(); ++k)
        ASSERT_LE(std::fabs(rig.left[k] - rig.left[k - 1]), 0.5 * 0.6 / 16 / 240 + rampRounding) << k;

    // Back up 0.1 s into the ramp: from wherever it had reached.
    deck->setDuck(1.0f);
    rig.render(0.1);
    const float reached = deck->fader().outputVolume();
    EXPECT_GT(reached, 0.4f);
    EXPECT_LT(reached, 1.0f);
    deck->setDuck(0.4f);
    rig.render(0.5);
    EXPECT_FLOAT_EQ(deck->fader().outputVolume(), 0.4f);
    // The duck level outlives items: a stop, a load and an eject leave it.
    deck->stop();
    deck->eject();
    EXPECT_FLOAT_EQ(deck->fader().outputVolume(), 0.4f);
    EXPECT_FLOAT_EQ(deck->duckTarget(), 0.4f);
}

TEST_F(DeckOffline, GainAndSpeedChangeLiveAndTheClockStaysContinuous) {
    const QString p = path("constant.wav");
    ASSERT_TRUE(test::writeConstantWav(p, 48000, 10 * 48000, 0.5f, 0.5f));
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(p, 10);
    item.gainDB = 6;
    loadReady(*deck, item);
    EXPECT_FALSE(deck->gainUnit().bypass());
    EXPECT_FLOAT_EQ(deck->gainUnit().globalGain(), 6.0f);
    playAndSettle(*deck);
    rig.render(1.0);
    EXPECT_NEAR(rig.left.back(), 0.5 * std::pow(10.0, 6.0 / 20), 1e-4);

    deck->updateLevelAndSpeed(-80, 1.5); // clamped to −60 dB
    EXPECT_FLOAT_EQ(deck->gainUnit().globalGain(), -60.0f);
    const double before = deck->livePosition();
    rig.clock.advance(1.0);
    EXPECT_NEAR(deck->livePosition() - before, 1.5, 1e-9);
    EXPECT_NEAR(deck->remaining(), (10 - deck->livePosition()) / 1.5, 1e-9);

    EXPECT_FLOAT_EQ(deck->timePitch().rate(), 1.5f);
    EXPECT_FALSE(deck->timePitch().bypass());
    deck->updateLevelAndSpeed(std::nullopt, std::nullopt);
    EXPECT_TRUE(deck->gainUnit().bypass());
    EXPECT_TRUE(deck->timePitch().bypass());
    EXPECT_FLOAT_EQ(deck->timePitch().rate(), 1.0f);
    EXPECT_FALSE(deck->item()->gainDB.has_value());
    EXPECT_FALSE(deck->item()->speed.has_value());
    const double at = deck->livePosition();
    rig.render(0.04);
    EXPECT_NEAR(deck->livePosition(), at + 0.04, 1e-6); // no jump when the speed goes back
    rig.render(0.2);
    EXPECT_NEAR(rig.left.back(), 0.5, 1e-6);
}

TEST_F(DeckOffline, AnEndMarkerMovedEarlierEndsTheItemWhenTheClockHasStoodThereForAWhile) {
    auto deck = rig.deck("A");
    std::optional<double> finishedAt;
    deck->onFinished = [&](DeckPlayer& d) {
        finishedAt = rig.time();
        EXPECT_TRUE(d.finishedAtEnd());
    };
    PlaylistItem item = fileItem(indexFile(), 12);
    loadReady(*deck, item);
    playAndSettle(*deck);
    rig.render(2.0);
    item.cueOut = 3.0;
    deck->updateMarkers(item);
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);
    rig.render(2.0);
    ASSERT_TRUE(finishedAt);
    // Clock at the new end from 3.0 s; more than 0.75 s later (within two ticks) it ends.
    EXPECT_GT(*finishedAt, 3.75);
    EXPECT_LT(*finishedAt, 3.75 + 0.09);
    // The audio already queued went on past the new end until then.
    EXPECT_NE(rig.right[size_t(3.5 * 48000)], 0);
    EXPECT_EQ(rig.right[size_t((*finishedAt + 0.05) * 48000)], 0);

    // Another item's markers change nothing.
    PlaylistItem other = fileItem(indexFile(), 12);
    other.cueIn = 5;
    deck->updateMarkers(other);
    EXPECT_DOUBLE_EQ(deck->item()->cueIn, 0);
    // A ready deck loads the edited item again and stands at its new cue-in.
    item.cueIn = 4;
    deck->updateMarkers(item);
    EXPECT_TRUE(rig.settleUntil([&] { return !deck->isLoading(); }));
    EXPECT_DOUBLE_EQ(deck->position(), 4);
}

TEST_F(DeckOffline, TheLastSegmentsCompletionEndsTheItemOnTime) {
    auto deck = rig.deck("A");
    std::optional<double> finishedAt;
    deck->onFinished = [&](DeckPlayer&) { finishedAt = rig.time(); };
    PlaylistItem item = fileItem(indexFile(), 12);
    item.cueIn = 10;
    loadReady(*deck, item);
    playAndSettle(*deck);
    rig.render(2.2);
    ASSERT_TRUE(finishedAt);
    EXPECT_NEAR(*finishedAt, 2.0, 0.05);
    EXPECT_TRUE(deck->finishedAtEnd());
}

// ---- transport and loading -------------------------------------------------------------

TEST_F(DeckOffline, ALeadInDelaysTheFirstFrameBySamplesAndHoldsThePosition) {
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(indexFile(), 12);
    item.cueIn = 1;
    loadReady(*deck, item);
    deck->play(0.1);
    rig.settle(10);
    EXPECT_DOUBLE_EQ(deck->livePosition(), 1.0);
    rig.clock.advance(0.05);
    EXPECT_DOUBLE_EQ(deck->livePosition(), 1.0); // still in the lead-in
    rig.clock.advance(0.45);
    EXPECT_NEAR(deck->livePosition(), 1.4, 1e-9);
    rig.clock.advance(-0.5);
    rig.render(0.5);
    int64_t first = -1;
    for (int64_t k = 0; k < rig.frames() && first < 0; ++k)
        if (rig.right[size_t(k)] != 0) first = k;
    EXPECT_EQ(first, 4800);
    EXPECT_EQ(test::sourceFrame(rig.left[4800], rig.right[4800]), 48000);
    // The render clock, with the lead-in left out, agrees with the estimate.
    ASSERT_TRUE(deck->renderedFilePosition());
    EXPECT_NEAR(*deck->renderedFilePosition(), deck->livePosition(), 0.05);
}

TEST_F(DeckOffline, ATinyDelaySchedulesNoSilence) {
    auto deck = rig.deck("A");
    loadReady(*deck, fileItem(indexFile(), 12));
    deck->play(0.0005);
    rig.settle(10);
    rig.render(0.04);
    EXPECT_EQ(test::sourceFrame(rig.left[0], rig.right[0]), 0);
}

TEST_F(DeckOffline, LoadingOpeningAndFailing) {
    auto deck = rig.deck("A");
    std::vector<QString> failed;
    deck->onLoadFailed = [&](DeckPlayer&, const PlaylistItem& i) { failed.push_back(i.title); };

    // A missing file fails at once and leaves a playing deck playing.
    loadReady(*deck, fileItem(indexFile(), 12));
    playAndSettle(*deck);
    EXPECT_EQ(deck->load(fileItem(path("weg.wav"), 10)), std::errc::no_such_file_or_directory);
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);
    EXPECT_EQ(deck->item()->title, "index");

    // A file that is no audio: empty, no item, onLoadFailed.
    QFile junk(path("geen audio.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    ASSERT_FALSE(deck->load(fileItem(junk.fileName(), 10)));
    EXPECT_TRUE(deck->isLoading());
    bool ran = false;
    deck->whenReady([&] { ran = true; });
    ASSERT_TRUE(rig.settleUntil([&] { return !failed.empty(); }));
    EXPECT_EQ(failed, std::vector<QString>{"geen audio"});
    EXPECT_EQ(deck->state(), DeckPlayer::State::empty);
    EXPECT_FALSE(deck->item());
    EXPECT_FALSE(ran); // queued actions are dropped

    // Two loads in quick succession: only the second ends up on the deck.
    const QString second = path("second.wav");
    ASSERT_TRUE(test::writeConstantWav(second, 48000, 48000, 0.1f, 0.1f));
    ASSERT_FALSE(deck->load(fileItem(indexFile(), 12)));
    ASSERT_FALSE(deck->load(fileItem(second, 1)));
    rig.settle(30);
    EXPECT_EQ(deck->item()->title, "second");
    EXPECT_FALSE(deck->isLoading());

    // Eject during loading: empty, and the late result is ignored.
    ASSERT_FALSE(deck->load(fileItem(indexFile(), 12)));
    deck->eject();
    rig.settle(30);
    EXPECT_EQ(deck->state(), DeckPlayer::State::empty);
    EXPECT_FALSE(deck->item());
    EXPECT_EQ(failed.size(), 1u);
}

TEST_F(DeckOffline, PlayWhileOpeningStartsWithoutDelayAndStopCancelsIt) {
    auto deck = rig.deck("A");
    ASSERT_FALSE(deck->load(fileItem(indexFile(), 12)));
    deck->play(0.5);
    ASSERT_TRUE(rig.settleUntil([&] { return !deck->isLoading(); }));
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);
    rig.settle(10);
    rig.render(0.04);
    EXPECT_EQ(test::sourceFrame(rig.left[0], rig.right[0]), 0); // no lead-in

    deck->eject();
    ASSERT_FALSE(deck->load(fileItem(indexFile(), 12)));
    deck->play();
    deck->stop();
    ASSERT_TRUE(rig.settleUntil([&] { return !deck->isLoading(); }));
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
}

TEST_F(DeckOffline, StartPointsSeeksAndPauses) {
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(indexFile(), 12);
    item.cueIn = 1;
    item.cueOut = 11;
    loadReady(*deck, item);

    // play on an empty or a playing deck does nothing; seeks clamp to the range.
    deck->seek(20);
    EXPECT_DOUBLE_EQ(deck->position(), 10.95);
    deck->seek(0);
    EXPECT_DOUBLE_EQ(deck->position(), 1);

    // A start within 0.05 s of the end (where a seek to the end lands) restarts from
    // cue-in; from 0.06 s before the end it plays those last frames.
    struct Case {
        double seekTo;
        int64_t firstFrame;
    };
    for (const Case& c : {Case{20, 48000}, Case{10.94, 525120}}) {
        SCOPED_TRACE(c.seekTo);
        deck->stop();
        deck->seek(c.seekTo);
        rig.left.clear();
        rig.right.clear();
        playAndSettle(*deck);
        rig.render(0.3);
        EXPECT_EQ(firstSourceFrame(), c.firstFrame);
    }

    // Pause and resume: the position holds, the queued audio goes on where it stopped.
    deck->stop();
    playAndSettle(*deck);
    rig.render(0.5);
    deck->pause();
    EXPECT_EQ(deck->state(), DeckPlayer::State::paused);
    const double at = deck->position();
    EXPECT_NEAR(at, 1.5, 0.05);
    rig.left.clear();
    rig.right.clear();
    rig.render(0.2);
    EXPECT_EQ(rig.right.back(), 0);
    deck->play();
    rig.render(0.1);
    int64_t k = 0;
    while (rig.right[size_t(k)] == 0) ++k;
    EXPECT_NEAR(double(test::sourceFrame(rig.left[size_t(k)], rig.right[size_t(k)])) / 48000, at, 0.05);

    // Seeking a paused deck leaves it ready at the new place; seeking while playing
    // plays on from there.
    deck->pause();
    deck->seek(5);
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
    EXPECT_DOUBLE_EQ(deck->position(), 5);
    playAndSettle(*deck);
    deck->seek(8);
    rig.settle(10);
    rig.left.clear();
    rig.right.clear();
    rig.render(0.3);
    EXPECT_EQ(firstSourceFrame(), 8 * 48000);
}

TEST_F(DeckOffline, AnItemWithAnEmptyRangeDoesNotStart) {
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(indexFile(), 12);
    item.cueIn = 11;
    item.cueOut = 11;
    loadReady(*deck, item);
    deck->play();
    EXPECT_EQ(deck->state(), DeckPlayer::State::ready);
    EXPECT_DOUBLE_EQ(deck->position(), 11);
}

TEST_F(DeckOffline, AirTimeCountsOnlyWhatSoundedOutsidePFL) {
    auto deck = rig.deck("A");
    loadReady(*deck, fileItem(indexFile(), 12));
    playAndSettle(*deck);
    rig.clock.advance(2);
    deck->pause();
    rig.clock.advance(5); // a pause does not count
    deck->play();
    rig.clock.advance(1);
    deck->seek(6); // a seek adds the intervals before and after it
    rig.clock.advance(1);
    EXPECT_NEAR(deck->airTime(), 4, 1e-9);
    deck->stop();
    deck->setIsPFL(true);
    deck->play();
    rig.clock.advance(3);
    EXPECT_NEAR(deck->airTime(), 4, 1e-9);
    // A new load starts the count again.
    deck->setIsPFL(false);
    loadReady(*deck, fileItem(indexFile(), 12));
    EXPECT_DOUBLE_EQ(deck->airTime(), 0);
}

// ---- position and read-outs ------------------------------------------------------------

TEST_F(DeckOffline, ClockEstimateSpeedLoopAndReadOuts) {
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(indexFile(), 12);
    item.speed = 3; // counts as 2
    loadReady(*deck, item);
    EXPECT_DOUBLE_EQ(deck->speed(), 2);
    item.speed = 0.2;
    loadReady(*deck, item);
    EXPECT_DOUBLE_EQ(deck->speed(), 0.5);

    // The timer texts: 185.6 s air length, 10.3 s in: up 0:10, down 2:56; with the
    // next item due 5 s before the end, down 2:51.
    PlaylistItem song = fileItem(indexFile(), 185.6);
    loadReady(*deck, song);
    playAndSettle(*deck);
    rig.clock.advance(10.3 - deck->livePosition());
    EXPECT_EQ(deck->timerTexts().up, "0:10");
    EXPECT_EQ(deck->timerTexts().down, "2:56");
    deck->setTransitionTarget(180.6);
    EXPECT_EQ(deck->timerTexts().down, "2:51");
    EXPECT_NEAR(deck->remainingToNext(), 180.6 - deck->livePosition(), 1e-9);
    EXPECT_NEAR(deck->elapsed(), deck->livePosition(), 1e-9);
    EXPECT_NEAR(deck->progress(), deck->livePosition() / 185.6, 1e-9);
    EXPECT_NEAR(deck->liveProgress().perSecond, 1 / 185.6, 1e-12);
    deck->setTransitionTarget(std::nullopt);

    // Looping a 10 s range from cue-in 2: an estimate of 12.5 reads 2.5.
    PlaylistItem looped = fileItem(indexFile(), 12);
    looped.cueIn = 2;
    looped.cueOut = 12;
    loadReady(*deck, looped);
    deck->setLoop(true);
    playAndSettle(*deck);
    rig.clock.advance(10.5 - (deck->livePosition() - 2));
    EXPECT_NEAR(deck->livePosition(), 2.5, 1e-9);
    deck->setLoop(false);
    EXPECT_DOUBLE_EQ(deck->livePosition(), 12);

    // An item whose cue-in lies at or after its end: no progress.
    deck->stop();
    PlaylistItem empty = fileItem(indexFile(), 12);
    empty.cueIn = 12;
    loadReady(*deck, empty);
    EXPECT_EQ(deck->progress(), 0);
    EXPECT_EQ(deck->liveProgress(), DeckPlayer::LiveProgress{});
    deck->eject();
    EXPECT_EQ(deck->timerTexts().up, "0:00");
    EXPECT_EQ(deck->timerTexts().down, "0:00");
}

TEST_F(DeckOffline, ThePublishedPositionMovesInStepsAndTheClockFollowsALaggingRender) {
    auto deck = rig.deck("A");
    loadReady(*deck, fileItem(indexFile(), 12));
    playAndSettle(*deck);
    int changes = 0;
    QObject::connect(deck.get(), &DeckPlayer::positionChanged, [&] { ++changes; });
    std::vector<double> published;
    QObject::connect(deck.get(), &DeckPlayer::positionChanged,
                     [&] { published.push_back(deck->position()); });
    rig.render(1.0);
    EXPECT_GE(changes, 4);
    for (size_t i = 1; i < published.size(); ++i) EXPECT_GE(published[i] - published[i - 1], 0.2 - 1e-9);
    // The output stops pulling for a second: the clock runs on, the render does not.
    rig.clock.advance(1.0);
    deck->updatePosition();
    ASSERT_TRUE(deck->renderedFilePosition());
    EXPECT_NEAR(deck->livePosition(), *deck->renderedFilePosition(), 0.05);
    EXPECT_NEAR(deck->livePosition(), 1.0, 0.05);
    // Under 0.3 s of difference is left alone.
    rig.clock.advance(0.25);
    deck->updatePosition();
    EXPECT_NEAR(deck->livePosition(), 1.25, 0.05);
}

TEST_F(DeckOffline, LoopingPlaysPassAfterPassAndSwitchingOffEndsTheItem) {
    auto deck = rig.deck("A");
    int finished = 0;
    deck->onFinished = [&](DeckPlayer&) { ++finished; };
    PlaylistItem item = fileItem(indexFile(), 12);
    item.cueIn = 1;
    item.cueOut = 2;
    loadReady(*deck, item);
    deck->setLoop(true);
    playAndSettle(*deck);
    rig.render(3.5);
    EXPECT_EQ(finished, 0);
    // Three passes back to back: after frame 95999 comes 48000 again.
    for (int64_t k : {int64_t(0), int64_t(47999), int64_t(48000), int64_t(96000), int64_t(130000)})
        EXPECT_EQ(test::sourceFrame(rig.left[size_t(k)], rig.right[size_t(k)]), 48000 + k % 48000) << k;
    deck->setLoop(false);
    rig.render(2.0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(deck->finishedAtEnd());
}

TEST_F(DeckOffline, VolumeAppliesAtOnceButNotDuringAFade) {
    const QString p = path("constant.wav");
    ASSERT_TRUE(test::writeConstantWav(p, 48000, 10 * 48000, 0.5f, 0.5f));
    auto deck = rig.deck("A");
    loadReady(*deck, fileItem(p, 10));
    playAndSettle(*deck);
    deck->setVolume(0.5f);
    EXPECT_FLOAT_EQ(deck->node().volume(), 0.5f);
    rig.render(0.1);
    EXPECT_NEAR(rig.left.back(), 0.25, 1e-6);
    deck->fadeOutAndFinish(1);
    deck->setVolume(1.0f);
    EXPECT_FLOAT_EQ(deck->node().volume(), 0.5f);
}

// ---- lengths ---------------------------------------------------------------------------

TEST_F(DeckOffline, EveryAcceptedFormatRendersTheFramesItsLengthSays) {
    // A transition computed from the length the playlist-item factory gives lands
    // where the audio ends only when the deck renders exactly that many frames.
    const QString wav = path("source.wav");
    ASSERT_TRUE(test::makeSignalFile(wav, 48000, 2 * 48000 + 123));
    struct Format {
        const char* extension;
        QStringList arguments;
    };
    const std::vector<Format> formats = {
        {"wav", {}},
        {"wave", {"-f", "wav"}},
        {"aif", {"-f", "aiff"}},
        {"aiff", {}},
        {"aifc", {"-f", "aiff", "-c:a", "pcm_f32be"}},
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"m4a", {"-c:a", "aac", "-b:a", "160k"}},
        {"aac", {"-c:a", "aac", "-f", "adts"}},
        {"flac", {}},
        {"caf", {}},
        {"mp4", {"-c:a", "aac"}},
        {"mp2", {"-c:a", "mp2"}},
    };
    const auto check = [&](const QString& file) {
        SCOPED_TRACE(file.toStdString());
        const std::optional<PlaylistItemFactory::AudioLength> measured =
            PlaylistItemFactory::audioLength(file);
        ASSERT_TRUE(measured);
        ASSERT_EQ(measured->sampleRate, 48000);
        const int64_t length = measured->frames;
        ASSERT_GT(length, 0);
        DeckRig stage;
        auto deck = stage.deck("A");
        bool finished = false;
        deck->onFinished = [&](DeckPlayer&) { finished = true; };
        ASSERT_FALSE(deck->load(fileItem(file, measured->seconds())));
        ASSERT_TRUE(stage.settleUntil([&] { return !deck->isLoading(); }));
        deck->play();
        stage.settle(10);
        stage.render(double(length) / 48000 + 0.3);
        EXPECT_TRUE(finished);
        int64_t last = -1;
        for (int64_t k = 0; k < stage.frames(); ++k)
            if (stage.left[size_t(k)] != 0 || stage.right[size_t(k)] != 0) last = k;
        EXPECT_EQ(last + 1, length);
        EXPECT_EQ(deck->node().underruns().frames, 0u);
    };
    for (const Format& f : formats) {
        const QString file = path(QStringLiteral("signal.") + f.extension);
        ASSERT_TRUE(test::runFfmpeg(QStringList{"-i", wav} + f.arguments + QStringList{file})) << f.extension;
        check(file);
    }
    // A file whose name says another format plays as what it is.
    const QString misnamed = path("misnamed.wav");
    ASSERT_TRUE(QFile::copy(path("signal.mp3"), misnamed));
    check(misnamed);
    // Truncated files play up to their last whole frame, which is their length.
    for (const char* extension : {"wav", "mp3"}) {
        QFile whole(path(QStringLiteral("signal.") + extension));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString cut = path(QStringLiteral("cut.") + extension);
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() * 2 / 3 + 1));
        out.close();
        check(cut);
    }
}

TEST_F(DeckOffline, AFileAtAnotherRateIsConvertedFromItsCueInFrame) {
    // 44.1 kHz on the 48 kHz bus: output sample k sounds source time 1.5 + k / 48000.
    const QString p = path("index44.wav");
    ASSERT_TRUE(test::writeFrameIndexWav(p, 44100, 12 * 44100));
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(p, 12);
    item.cueIn = 1.5;
    item.cueOut = 3.5;
    bool finished = false;
    deck->onFinished = [&](DeckPlayer&) { finished = true; };
    loadReady(*deck, item);
    playAndSettle(*deck);
    rig.render(2.5);
    for (int64_t k = 2000; k < 90000; k += 997) {
        const double source = double(rig.left[size_t(k)]) / rig.right[size_t(k)] * 524288.0;
        ASSERT_NEAR(source, 1.5 * 44100 + double(k) * 44100 / 48000, 0.5) << k;
    }
    // Two seconds of the file are two seconds on the bus.
    int64_t last = -1;
    for (int64_t k = 0; k < rig.frames(); ++k)
        if (std::fabs(rig.right[size_t(k)]) > 0.25) last = k;
    EXPECT_NEAR(double(last + 1), 2.0 * 48000, 48);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(deck->finishedAtEnd());
}

// A seek of a deck playing a file at another rate sounds nothing of where it was:
// the converter's read-ahead of the old place goes with the stop, and the new place
// sounds from its frame, at any speed.
TEST_F(DeckOffline, ASeekOfAFileAtAnotherRateSoundsNothingOfTheOldPlace) {
    const QString p = path("index44.wav");
    ASSERT_TRUE(test::writeFrameIndexWav(p, 44100, 12 * 44100));
    std::vector<std::unique_ptr<DeckPlayer>> decks;
    for (const double speed : {1.0, 1.1}) {
        SCOPED_TRACE(speed);
        decks.push_back(rig.deck(speed == 1.0 ? "A" : "B"));
        DeckPlayer* deck = decks.back().get();
        PlaylistItem item = fileItem(p, 12);
        item.speed = speed;
        loadReady(*deck, item);
        deck->seek(1);
        playAndSettle(*deck);
        rig.render(0.5);
        deck->seek(6);
        rig.settle(10);
        rig.settleUntil([&] { return deck->node().streamedAheadFrames() >= 4 * rig.block; });
        rig.left.clear();
        rig.right.clear();
        renderWhilePriming(*deck);
        rig.render(0.3);
        std::optional<double> first;
        for (int64_t k = 0; k < rig.frames(); ++k) {
            if (std::fabs(rig.right[size_t(k)]) < 0.25) continue; // the filter's ring-in, or silence
            const double source = double(rig.left[size_t(k)]) / rig.right[size_t(k)] * 524288.0 / 44100;
            ASSERT_GT(source, 5.99) << k;
            if (!first) first = source;
        }
        ASSERT_TRUE(first);
        // A stretch fades its first window in: it reaches half level a few ms into it.
        EXPECT_NEAR(*first, speed == 1.0 ? 6.0 : 6.005, speed == 1.0 ? 0.0005 : 0.005) << "the new place sounds from its frame";
        deck->stop();
    }
}

TEST_F(DeckOffline, AtASpeedOtherThanOneTheItemLastsItsAirLengthToItsLastFrame) {
    const QString p = path("tone.wav");
    ASSERT_TRUE(test::makeSignalFile(p, 48000, 6 * 48000));
    for (const double speed : {1.5, 0.75}) {
        SCOPED_TRACE(speed);
        DeckRig stage;
        auto deck = stage.deck("A");
        std::optional<double> finishedAt;
        deck->onFinished = [&](DeckPlayer&) { finishedAt = stage.time(); };
        PlaylistItem item = fileItem(p, 6);
        item.cueIn = 1;
        item.cueOut = 4;
        item.speed = speed;
        ASSERT_FALSE(deck->load(item));
        ASSERT_TRUE(stage.settleUntil([&] { return !deck->isLoading(); }));
        EXPECT_FALSE(deck->timePitch().bypass());
        EXPECT_FLOAT_EQ(deck->timePitch().rate(), float(speed));
        deck->play();
        stage.settle(10);
        const double airLength = 3 / speed;
        stage.render(airLength / 2);
        // The clock and what was heard agree: no re-anchoring jumps at this speed.
        ASSERT_TRUE(deck->renderedFilePosition());
        EXPECT_NEAR(*deck->renderedFilePosition(), 1 + airLength / 2 * speed, 0.05);
        EXPECT_NEAR(deck->livePosition(), 1 + airLength / 2 * speed, 0.05);
        stage.render(airLength / 2 + 0.5);
        ASSERT_TRUE(finishedAt);
        EXPECT_NEAR(*finishedAt, airLength, 0.08);
        int64_t last = -1;
        for (int64_t k = 0; k < stage.frames(); ++k)
            if (std::fabs(stage.right[size_t(k)]) > 0.05f) last = k;
        // The last frames are heard, not cut off by the stop after the finish.
        EXPECT_NEAR(double(last) / 48000, airLength, 0.03);
    }
}

TEST_F(DeckOffline, ABusThatDoesNotRunStartsNothing) {
    // A bus without a hardware unit that nobody pulls: play changes nothing.
    OutputBus silent(BusID::cart1);
    DeckPlayer deck("Cart 1", silent);
    ASSERT_FALSE(deck.load(fileItem(indexFile(), 12)));
    ASSERT_TRUE(rig.settleUntil([&] { return !deck.isLoading(); }));
    deck.play();
    EXPECT_EQ(deck.state(), DeckPlayer::State::ready);
    EXPECT_DOUBLE_EQ(deck.airTime(), 0);
}

TEST_F(DeckOffline, ASeekDuringAFadeEndsTheFadeAndPlaysOnAtTheDeckLevel) {
    auto deck = rig.deck("A");
    int finished = 0;
    deck->onFinished = [&](DeckPlayer&) { ++finished; };
    loadReady(*deck, fileItem(indexFile(), 12));
    deck->setVolume(0.8f);
    playAndSettle(*deck);
    deck->fadeOutAndFinish(1);
    rig.render(0.5);
    EXPECT_LT(deck->node().volume(), 0.8f);
    deck->seek(6);
    EXPECT_FALSE(deck->isFading());
    EXPECT_FLOAT_EQ(deck->node().volume(), 0.8f);
    rig.settle(10);
    rig.render(1.0);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(deck->state(), DeckPlayer::State::playing);
    EXPECT_NEAR(rig.right.back(), 0.5 * 0.8, 1e-6);
}

// A start and a seek of a time-pitched deck begin with a stretch the file reader primed: it
// sounds from the render that takes it over, and the clock and what was heard
// agree from there on at the speed.
TEST_F(DeckOffline, ATimePitchedSeekSoundsFromAPrimedStretchAndKeepsItsClock) {
    const QString p = path("tone.wav");
    ASSERT_TRUE(test::makeSignalFile(p, 48000, 8 * 48000));
    rig.block = 256;
    auto deck = rig.deck("A");
    PlaylistItem item = fileItem(p, 8);
    item.speed = 1.5;
    loadReady(*deck, item);
    playAndSettle(*deck);
    renderWhilePriming(*deck);
    rig.render(0.5);
    EXPECT_EQ(deck->timePitch().primedStarts(), 1u); // the first start too
    deck->seek(3);
    const int64_t seekFrame = rig.frames();
    renderWhilePriming(*deck);
    rig.render(1.0);
    EXPECT_EQ(deck->timePitch().primedStarts(), 2u);
    int64_t sounds = seekFrame;
    while (sounds < rig.frames() && rig.right[size_t(sounds)] == 0) ++sounds;
    ASSERT_LT(sounds, rig.frames());
    const double heard = double(rig.frames() - sounds) / 48000;
    ASSERT_TRUE(deck->renderedFilePosition());
    EXPECT_NEAR(*deck->renderedFilePosition(), 3 + heard * 1.5, 0.05);
    EXPECT_NEAR(deck->livePosition(), 3 + heard * 1.5, 0.05);
}
