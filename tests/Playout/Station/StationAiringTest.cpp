#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using vorn::test::StationRig;

namespace {

struct StationAiring : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        OnAir::shared().setIsOn(true);
    }
    void TearDown() override { OnAir::shared().setIsOn(true); }

    static QList<TrackDatabase::HistoryEntry> historyOf(const QString& path) {
        // The rows follow the state write at the end of the main-thread turn.
        QCoreApplication::processEvents();
        Station::flushSave();
        Station::flushHistory();
        TrackDatabase::shared().waitForWrites();
        QList<TrackDatabase::HistoryEntry> rows;
        const QDateTime day(QDate(2026, 6, 1), QTime(0, 0));
        for (const auto& row : TrackDatabase::shared().history(day.addDays(-1), day.addDays(2)))
            if (row.path == path) rows.append(row);
        return rows;
    }
    // A history row's start on the rig's clock, which stands at 12:00 when a rig is made.
    static qint64 sinceNoon(const TrackDatabase::HistoryEntry& row) {
        return QDateTime(QDate(2026, 6, 1), QTime(12, 0)).msecsTo(row.started);
    }
    static PlaylistItem::Status statusOf(const Station& s, const QUuid& id) {
        for (const auto& item : s.playlist())
            if (item.id == id) return item.status;
        return PlaylistItem::Status::pending;
    }
};

TEST_F(StationAiring, AiredThresholds) {
    PlaylistItem item(QUrl::fromLocalFile(QStringLiteral("/x.wav")), QStringLiteral("x"), {}, 8);
    EXPECT_NEAR(*Station::airedThreshold(item), 6.4, 1e-9);
    item.duration = 180;
    EXPECT_EQ(*Station::airedThreshold(item), 10);
    item.duration = 8;
    item.speed = 2;
    EXPECT_NEAR(*Station::airedThreshold(item), 3.2, 1e-9);
    item.speed.reset();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf}) {
        PlaylistItem broken = item;
        broken.duration = bad;
        EXPECT_FALSE(Station::airedThreshold(broken)) << bad;
        broken = item;
        broken.cueOut = bad;
        EXPECT_FALSE(Station::airedThreshold(broken)) << bad;
        broken = item;
        broken.cueIn = bad;
        EXPECT_FALSE(Station::airedThreshold(broken)) << bad;
    }
}

// An 8 s item (threshold 6.4 s) stopped by hand, on and off air.
TEST_F(StationAiring, StopAndEjectCountsWhatSounded) {
    struct Case {
        double stoppedAt;
        bool onAir;
        PlaylistItem::Status status;
        int historyRows;
    };
    const Case cases[] = {
        {6.5, true, PlaylistItem::Status::played, 1},
        {6.5, false, PlaylistItem::Status::played, 0},
        {6.05, true, PlaylistItem::Status::loaded, 0}, // "after 6 s"
    };
    int n = 0;
    for (const Case& c : cases) {
        StationRig rig;
        OnAir::shared().setIsOn(c.onAir);
        Station& s = *rig.station;
        const PlaylistItem song = rig.item(QStringLiteral("lied%1").arg(++n), 8);
        const PlaylistItem onB = rig.item(QStringLiteral("opB%1").arg(n), 4);
        const PlaylistItem next = rig.item(QStringLiteral("volgende%1").arg(n), 4);
        s.setPlaylist({song, onB, next});
        ASSERT_TRUE(rig.ready(s.playerA()));
        s.start(s.playerA(), false, 0);
        const QString startLine = c.onAir ? QStringLiteral("A: Artiest – %1 (0:08)").arg(song.title)
                                          : QStringLiteral("OFF AIR – A: Artiest – %1").arg(song.title);
        const auto started = test::lastLogContaining(QStringLiteral("A: Artiest – %1").arg(song.title));
        ASSERT_TRUE(started);
        EXPECT_EQ(started->text, startLine);
        EXPECT_EQ(started->kind, c.onAir ? AppLog::Kind::air : AppLog::Kind::info);
        EXPECT_EQ(statusOf(s, song.id), PlaylistItem::Status::playing);
        rig.render(c.stoppedAt);
        s.stopAndEject(s.playerA());
        const auto stopped = test::lastLogContaining(QStringLiteral("gestopt na"));
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->text, QStringLiteral("A gestopt na %1 s: %2").arg(int(c.stoppedAt)).arg(song.title));
        EXPECT_EQ(statusOf(s, song.id), c.status) << c.stoppedAt;
        const auto rows = historyOf(song.url.path());
        ASSERT_EQ(rows.size(), c.historyRows) << c.stoppedAt << c.onAir;
        if (c.historyRows) {
            EXPECT_EQ(rows[0].player, "A");
            EXPECT_NEAR(rows[0].played, c.stoppedAt, 0.02);
            EXPECT_NEAR(sinceNoon(rows[0]), 0, 1) << "started when it was started, not when it stopped";
        }
        if (c.status == PlaylistItem::Status::loaded) {
            // Too short to count: back at its cue-in, ready, the item kept.
            EXPECT_EQ(s.playerA().item()->id, song.id);
            EXPECT_EQ(s.playerA().state(), DeckPlayer::State::ready);
            EXPECT_EQ(s.playerA().position(), song.cueIn);
        } else {
            // Ejected and refilled with the next pending item.
            ASSERT_TRUE(s.playerA().item());
            EXPECT_EQ(s.playerA().item()->id, next.id);
            EXPECT_EQ(statusOf(s, next.id), PlaylistItem::Status::loaded);
        }
    }
}

TEST_F(StationAiring, SkippedItemIsPlayedAndTheDeckRefilled) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("overslaan"), 4);
    const PlaylistItem second = rig.item(QStringLiteral("daarna"), 4);
    const PlaylistItem third = rig.item(QStringLiteral("derde"), 4);
    s.setPlaylist({first, second, third});
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.stopAndEject(s.playerA());
    EXPECT_TRUE(test::logHas(QStringLiteral("A overgeslagen: overslaan")));
    EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::played);
    ASSERT_TRUE(s.playerA().item());
    EXPECT_EQ(s.playerA().item()->id, third.id) << "B holds the second";
    EXPECT_TRUE(historyOf(first.url.path()).isEmpty());
    // The line follows the interface language.
    AppLanguage::shared().set(QStringLiteral("en"));
    s.stopAndEject(s.playerA());
    AppLanguage::shared().set(QStringLiteral("nl"));
    EXPECT_TRUE(test::logHas(QStringLiteral("A skipped: derde")));
}

// One missing file never stops the queue: it is marked and the next item is loaded.
TEST_F(StationAiring, FilesThatCannotBeLoadedAreMarkedAndSkipped) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem gone(QUrl::fromLocalFile(test::TestEnvironment::home() + QStringLiteral("/weg.wav")),
                            QStringLiteral("weg"), {}, 5);
    const QString notAudio = test::TestEnvironment::home() + QStringLiteral("/geen-audio.wav");
    {
        QFile f(notAudio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dit is geen geluid");
    }
    const PlaylistItem broken(QUrl::fromLocalFile(notAudio), QStringLiteral("kapot"), {}, 5);
    const PlaylistItem good = rig.item(QStringLiteral("goed"), 4);
    const PlaylistItem after = rig.item(QStringLiteral("erna"), 4);
    s.setPlaylist({gone, broken, good, after});
    EXPECT_EQ(statusOf(s, gone.id), PlaylistItem::Status::error);
    ASSERT_TRUE(rig.settleUntil([&] { return statusOf(s, broken.id) == PlaylistItem::Status::error; }));
    EXPECT_TRUE(test::logHas(QStringLiteral("Kan bestand niet openen: ") + notAudio));
    ASSERT_TRUE(rig.settleUntil([&] {
        return s.playerA().item() && s.playerB().item() && !s.playerA().isLoading() && !s.playerB().isLoading();
    }));
    QSet<QUuid> held{s.playerA().item()->id, s.playerB().item()->id};
    EXPECT_EQ(held, (QSet<QUuid>{good.id, after.id}));
}

TEST_F(StationAiring, ItemThatPlaysToItsEndIsAiredAndNothingFollowsInLiveMode) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("kort"), 2);
    const PlaylistItem second = rig.item(QStringLiteral("tweede"), 3);
    s.setPlaylist({first, second});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));
    s.start(s.playerA(), false, 0);
    rig.letReadersFill();
    ASSERT_TRUE(rig.renderUntil([&] { return statusOf(s, first.id) == PlaylistItem::Status::played; }, 3));
    // Live mode: nothing starts after an unlinked item.
    EXPECT_EQ(s.playerB().state(), DeckPlayer::State::ready);
    const auto rows = historyOf(first.url.path());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].player, "A");
    EXPECT_NEAR(rows[0].played, 2, 0.02);
    EXPECT_NEAR(sinceNoon(rows[0]), 0, 1);
    EXPECT_FALSE(s.playerA().item()) << "ejected; nothing pending to refill it";
}

TEST_F(StationAiring, ManualFadeBeforeTheThresholdPutsTheItemBack) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("vroeg"), 30);
    s.setFadeManual(1);
    s.setPlaylist({first});
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.start(s.playerA(), false, 0);
    rig.render(5);
    s.fadeOut(s.playerA());
    EXPECT_TRUE(test::logHas(QStringLiteral("Fade-out A (0:01.000)")));
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() != DeckPlayer::State::playing; }, 2));
    rig.settleUntil([&] { return s.playerA().item() && !s.playerA().isLoading(); });
    EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::loaded) << "pending again, and loaded once more";
    EXPECT_EQ(s.playerA().item()->id, first.id);
    EXPECT_TRUE(historyOf(first.url.path()).isEmpty());
}

TEST_F(StationAiring, StartWithFadeOtherTakesOverFromThePlayingOrPausedDeck) {
    for (const bool paused : {false, true}) {
        StationRig rig;
        Station& s = *rig.station;
        s.setFadeOnNext(1);
        const PlaylistItem first = rig.item(QStringLiteral("eerst"), 20);
        const PlaylistItem second = rig.item(QStringLiteral("dan"), 20);
        s.setPlaylist({first, second});
        ASSERT_TRUE(rig.ready(s.playerA()));
        ASSERT_TRUE(rig.ready(s.playerB()));
        s.start(s.playerA(), false, 0);
        rig.render(2);
        if (paused) s.playerA().pause();
        s.start(s.playerB(), true, 0);
        if (paused) {
            // Stopped and ejected with its line: 2 s is below the threshold, so back to loaded.
            EXPECT_TRUE(test::logHas(QStringLiteral("A gestopt na 2 s: eerst")));
            EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::loaded);
        } else {
            EXPECT_TRUE(s.playerA().isFading());
            ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() != DeckPlayer::State::playing; }, 1.2));
            // Faded out before it counted: pending again, and back on the freed deck.
            EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::loaded);
        }
        EXPECT_EQ(statusOf(s, second.id), PlaylistItem::Status::playing);
    }
}

// After an item whose start-next marker lies past its end, the next player starts
// after the gap; a manual start meanwhile cancels that.
TEST_F(StationAiring, GapAfterAStartNextMarkerPastTheEnd) {
    for (const bool cancelled : {false, true}) {
        StationRig rig;
        Station& s = *rig.station;
        PlaylistItem first = rig.item(QStringLiteral("gat"), 2);
        first.startNext = 6; // 4 s past the end, at speed 2: a gap of 2 s
        first.speed = 2;
        const PlaylistItem second = rig.item(QStringLiteral("erna"), 4);
        const PlaylistItem cart = rig.item(QStringLiteral("cart"), 4);
        s.setPlaylist({first, second});
        ASSERT_TRUE(rig.ready(s.playerA()));
        ASSERT_TRUE(rig.ready(s.playerB()));
        s.setAutoMode(true);
        s.start(s.playerA(), false, 0);
        ASSERT_TRUE(rig.renderUntil([&] { return statusOf(s, first.id) != PlaylistItem::Status::playing; }, 2));
        ASSERT_FALSE(s.cart(1).load(cart));
        ASSERT_TRUE(rig.ready(s.cart(1)));
        if (cancelled) s.start(s.cart(1), false, 0);
        rig.render(1.9);
        EXPECT_EQ(s.playerB().state(), DeckPlayer::State::ready);
        rig.render(0.2);
        EXPECT_EQ(s.playerB().state(), cancelled ? DeckPlayer::State::ready : DeckPlayer::State::playing) << cancelled;
    }
}

// A bus routed again carries its decks over: a paused one waits ready where it
// stood, a playing one plays on from where it was, without a new start.
TEST_F(StationAiring, AFileCutShortWhileLoadedEndsWhereItsAudioEnds) {
    for (const double crossfade : {0.0, 2.0, 3.0}) {
        SCOPED_TRACE(crossfade);
        StationRig rig;
        Station& s = *rig.station;
        s.setCrossfade(crossfade);
        s.setAutoMode(true);
        const PlaylistItem before = rig.item("voor", 8);
        const PlaylistItem cut = rig.item("ingekort", 10);
        const PlaylistItem after = rig.item("na", 6);
        s.setPlaylist({before, cut, after});
        ASSERT_TRUE(rig.ready(s.playerA()));
        ASSERT_TRUE(rig.ready(s.playerB()));
        s.start(s.playerA(), true, 0);
        rig.render(1.0);
        // Cut to half while it waits loaded, as `dd` over the file would.
        const QString path = cut.url.toLocalFile();
        ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
        const qsizetype lines = test::caseLog().size();
        const auto from = int64_t(rig.outA.size());
        ASSERT_TRUE(rig.renderUntil([&] { return statusOf(s, after.id) == PlaylistItem::Status::playing; }, 20));
        rig.render(crossfade + 1);

        // Silence on the programme: neither player sounds.
        int64_t longest = 0, run = 0;
        for (size_t i = size_t(from); i < rig.outA.size(); ++i) {
            run = std::fabs(rig.outA[i]) < 1e-6f && std::fabs(rig.outB[i]) < 1e-6f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LE(double(longest) / StationRig::rate, 0.3) << "dead air";
        int said = 0;
        for (const auto& line : test::caseLog().mid(lines))
            said += line.text == "B: bestand eindigt eerder dan verwacht, na 4 s: ingekort";
        EXPECT_EQ(said, 1);
        // The next item comes in with the crossfade before the real end (about 4.95 s
        // into the cut item) or, where that has passed when the reader meets the end,
        // at once: never after the real end. "voor" has left A by the crossfade into it.
        const int64_t cutStart = StationRig::firstSound(rig.outB, from);
        ASSERT_GE(cutStart, 0);
        const int64_t nextStart =
            StationRig::firstSound(rig.outA, cutStart + std::llround((crossfade + 0.3) * StationRig::rate));
        ASSERT_GE(nextStart, 0);
        const double into = double(nextStart - cutStart) / StationRig::rate;
        EXPECT_LE(into, 4.95 + 0.05);
        EXPECT_GE(into, 4.95 - crossfade - 0.05);
        EXPECT_EQ(statusOf(s, cut.id), PlaylistItem::Status::played);
    }
}

TEST_F(StationAiring, ReappliedBusCarriesItsDecksOver) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("pauze"), 6);
    const PlaylistItem second = rig.item(QStringLiteral("door"), 6);
    s.setPlaylist({first, second});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));
    s.start(s.playerA(), false, 0);
    s.start(s.playerB(), false, 0);
    rig.letReadersFill();
    rig.render(1.5);
    s.playerA().pause();
    const double pausedAt = s.playerA().position();
    const qsizetype lines = AppLog::shared().lines().size();
    s.reapply(BusID::playerA);
    s.reapply(BusID::playerB);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::ready);
    EXPECT_EQ(s.playerA().position(), pausedAt);
    EXPECT_EQ(s.playerB().state(), DeckPlayer::State::playing);
    EXPECT_NEAR(s.playerB().livePosition(), 1.5, 0.05);
    EXPECT_EQ(AppLog::shared().lines().size(), lines) << "no new start line";
    EXPECT_EQ(statusOf(s, second.id), PlaylistItem::Status::playing);
    rig.letReadersFill();
    rig.render(0.5);
    EXPECT_NEAR(s.playerB().livePosition(), 2.0, 0.05);
    EXPECT_FLOAT_EQ(rig.outB.back(), 0.5f);
}

// Automatic mode with the partner not ready at the point: nothing starts there, and
// the item's end starts the next ready player.
TEST_F(StationAiring, EndStartsTheNextReadyPlayerWhenThePointFoundNone) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("alleen"), 2);
    s.setPlaylist({first});
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.setAutoMode(true);
    s.start(s.playerA(), false, 0);
    rig.letReadersFill();
    rig.render(1.0);
    ASSERT_FALSE(s.playerB().item());
    ASSERT_TRUE(rig.renderUntil([&] { return s.autoTriggered().contains(first.id); }, 1.5));
    // The next item arrives after the point has passed.
    const PlaylistItem late = rig.item(QStringLiteral("laat"), 2);
    s.setPlaylist({s.playlist()[0], late});
    ASSERT_TRUE(rig.ready(s.playerB()));
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerB().state() == DeckPlayer::State::playing; }, 1.0));
    EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::played);
}

TEST_F(StationAiring, LoadMovesAnItemFromTheIdleOtherDeck) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("een"), 4);
    const PlaylistItem second = rig.item(QStringLiteral("twee"), 4);
    const PlaylistItem third = rig.item(QStringLiteral("drie"), 4);
    s.setPlaylist({first, second, third});
    ASSERT_TRUE(rig.ready(s.playerB()));
    ASSERT_EQ(s.playerB().item()->id, second.id);
    s.load(second.id, s.playerA());
    EXPECT_EQ(s.playerA().item()->id, second.id);
    // A's item went back to pending; B was ejected and refilled with the first
    // pending entry, which is that very item.
    ASSERT_TRUE(s.playerB().item());
    EXPECT_EQ(s.playerB().item()->id, first.id);
    EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::loaded);
    EXPECT_EQ(statusOf(s, second.id), PlaylistItem::Status::loaded);
    EXPECT_EQ(statusOf(s, third.id), PlaylistItem::Status::pending);
    EXPECT_FALSE(s.isAnythingPlaying());
    ASSERT_TRUE(rig.ready(s.playerA()));
    s.start(s.playerA(), false, 0);
    EXPECT_TRUE(s.isAnythingPlaying());
    s.load(first.id, s.playerA()); // refused: the deck is active
    EXPECT_EQ(s.playerA().item()->id, second.id);
}

// An item of which nothing can sound (a stored cue-in clamped to the length of a
// shorter file, a cue-out at or before the cue-in) fails like an unreadable file,
// and automatic playout goes on with the next item at once.
TEST_F(StationAiring, AnItemThatCannotSoundFailsAndAutomaticPlayoutGoesOn) {
    {
        StationRig rig;
        Station& s = *rig.station;
        const PlaylistItem first = rig.item(QStringLiteral("eerste"), 2);
        PlaylistItem silent = rig.item(QStringLiteral("ingekort"), 2);
        silent.cueIn = 2.0;
        const PlaylistItem third = rig.item(QStringLiteral("derde"), 2);
        s.setPlaylist({first, silent, third});
        ASSERT_TRUE(rig.ready(s.playerA()));
        ASSERT_TRUE(rig.ready(s.playerB()));
        s.setAutoMode(true);
        s.start(s.playerA(), false, 0);
        rig.letReadersFill();
        ASSERT_TRUE(rig.renderUntil([&] { return statusOf(s, third.id) == PlaylistItem::Status::played; }, 8));
        EXPECT_EQ(statusOf(s, first.id), PlaylistItem::Status::played);
        EXPECT_EQ(statusOf(s, silent.id), PlaylistItem::Status::error);
        int failures = 0;
        for (const auto& line : test::caseLog())
            failures += line.kind == AppLog::Kind::error && line.text == QStringLiteral("Kan niet afspelen: ") + silent.url.path();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(historyOf(third.url.path()).size(), 1) << "the third song aired";
    }
    // Live: the item fails and its deck takes the next one; nothing starts by itself.
    StationRig live;
    Station& l = *live.station;
    PlaylistItem backwards = live.item(QStringLiteral("achterstevoren"), 4);
    backwards.cueIn = 3;
    backwards.cueOut = 2;
    const PlaylistItem after = live.item(QStringLiteral("daarna"), 4);
    const PlaylistItem last = live.item(QStringLiteral("laatste"), 4);
    l.setPlaylist({backwards, after, last});
    ASSERT_TRUE(live.ready(l.playerA()));
    l.start(l.playerA(), true, 0);
    EXPECT_EQ(statusOf(l, backwards.id), PlaylistItem::Status::error);
    ASSERT_TRUE(l.playerA().item());
    EXPECT_EQ(l.playerA().item()->id, last.id);
    live.render(0.5);
    EXPECT_FALSE(l.isAnythingPlaying());
}

// A deck whose output does not run is no fault of its item: the item keeps its place
// and the playlist is not spent on it one item after another.
TEST_F(StationAiring, AnOutputThatDoesNotRunFailsNoItem) {
    StationRig rig;
    Station& s = *rig.station;
    const PlaylistItem first = rig.item(QStringLiteral("op A"), 2);
    const PlaylistItem second = rig.item(QStringLiteral("op B"), 2);
    const PlaylistItem third = rig.item(QStringLiteral("wacht"), 2);
    s.setPlaylist({first, second, third});
    ASSERT_TRUE(rig.ready(s.playerA()));
    ASSERT_TRUE(rig.ready(s.playerB()));
    s.setAutoMode(true);
    s.bus(BusID::playerB).engine().stop();
    s.start(s.playerB(), true, 0);
    EXPECT_TRUE(test::logHas(QStringLiteral("B start niet: de uitgang speelt niet (op B)")));
    EXPECT_EQ(statusOf(s, second.id), PlaylistItem::Status::loaded);
    EXPECT_EQ(s.playerB().item()->id, second.id);
    EXPECT_EQ(statusOf(s, third.id), PlaylistItem::Status::pending);
    EXPECT_EQ(s.playerA().state(), DeckPlayer::State::ready);
}

} // namespace
