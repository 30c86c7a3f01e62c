/*
 * Checks how the playlist generator fills hours from a clock and a track library. Some tests run
 * it whole through generate and look at the entries and warnings that come back. Others drive a
 * PlaylistGenerator::State pick by pick; there a pick counts as played once use has been called
 * with its time offset, so the order is pick, use, pick again. The random source is a fixture
 * member that successive calls in a test share, so adding a call shifts the draws of those after
 * it. Expectations therefore hold for whatever the draw gives, or rest on candidates whose order
 * is fixed.
 */
#include "Scheduling/PlaylistGenerator.h"
#include "Core/Clock.h"
#include "Scheduling/GeneratorTestSupport.h"
#include "Scheduling/SchedulingTestSupport.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using namespace vorn::test;

namespace {

// A fixed moment in UTC, so that ages such as "23 hours ago" come out the same on each run and in
// each time zone. lastPlayed is given in seconds since the epoch, hence the second constant.
const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
const double nowSeconds = double(now.toSecsSinceEpoch());

// GoogleTest builds a new fixture for each test, so each one starts again from this moment and
// this seed, whatever ran before it.
class Generator : public SchedulingFolder {
protected:
    ManualClock clock{now};
    PlaylistGenerator::RandomSource random{20240501};

    GeneratorResult generate(const ProgramClock& clock, const QList<LibraryTrack>& library,
                             GeneratorSettings settings, const QList<ScheduledTrack>& scheduled = {},
                             double startOffset = 0) {
        return PlaylistGenerator::generate(clock, library, settings, scheduled, startOffset, random);
    }
    // Separations default to 0, which keeps them out of tests that are about something else. The
    // tests below show the units: artistSep 60 blocks a pick 60 s later but not 3600 s later, so
    // it is in minutes; titleSep 24 blocks a song played 23 hours ago but not 25, so it is in
    // hours.
    static GeneratorSettings settings(int hours, bool fillHour, double artistSep = 0, double titleSep = 0) {
        GeneratorSettings s;
        s.hours = hours;
        s.fillHour = fillHour;
        s.artistSep = artistSep;
        s.titleSep = titleSep;
        return s;
    }
    static QList<LibraryTrack> songs(int count, double duration = 200, const QString& genre = "Pop") {
        QList<LibraryTrack> list;
        for (int i = 0; i < count; ++i) {
            // The genre is part of the title, so lists made for two genres can be joined without
            // equal titles.
            SongSpec spec{QStringLiteral("%1-%2").arg(genre).arg(i)};
            spec.duration = duration;
            spec.genre = genre;
            list.append(track(spec));
        }
        return list;
    }
    // Songs whose last plays lie an hour apart, oldest first, so the ranking's random
    // spread of 600 s can never change their order.
    static QList<LibraryTrack> rankedSongs(const QList<double>& durations) {
        QList<LibraryTrack> list;
        for (int i = 0; i < durations.size(); ++i) {
            SongSpec spec{QStringLiteral("S%1").arg(i)};
            spec.duration = durations[i];
            // S0 is the oldest. Even in a list of 40 the newest was played 30 days less 39 hours
            // ago, well outside a title separation of 24 hours.
            spec.lastPlayed = nowSeconds - 86400 * 30 + i * 3600;
            list.append(track(spec));
        }
        return list;
    }
};

// Adds the first count entries and leaves out entry count itself, which makes the sum the expected
// start of that entry. The list must hold at least count entries.
double sumOfDurations(const QList<GeneratedEntry>& entries, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += entries[i].track.duration();
    return sum;
}

} // namespace

TEST_F(Generator, OnePassPerHourWithoutFill) {
    QList<LibraryTrack> library = songs(10, 180);
    // Two jingles serve three hours, so one has to come back; that gives no warning. Songs are not
    // short: six of the ten are needed.
    library << jingle("J1") << jingle("J2");
    const auto result = generate(clockOf({categorySlot(), musicSlot(2)}), library, settings(3, false));
    ASSERT_EQ(result.entries.size(), 9);
    EXPECT_TRUE(result.warnings.isEmpty());
    const int hours[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(result.entries[i].hour, hours[i]);
        // Entries follow each other without a gap. Without filling, hour 1 starts where the third
        // entry ends and not at 3600 s.
        EXPECT_DOUBLE_EQ(result.entries[i].start, sumOfDurations(result.entries, i));
        EXPECT_EQ(result.entries[i].isCategory, i % 3 == 0);
        EXPECT_EQ(result.entries[i].slot, i % 3 == 0 ? "Jingle" : "alle genres");
        EXPECT_FALSE(result.entries[i].note);
    }
    EXPECT_DOUBLE_EQ(result.duration(), sumOfDurations(result.entries, 9));
    EXPECT_EQ(generate(clockOf({musicSlot()}), library, settings(0, false)).entries.size(), 1)
        << "0 hours is one";
    EXPECT_EQ(generate(clockOf({musicSlot(-3)}), library, settings(-2, false)).entries.size(), 1)
        << "count 1";
}

TEST_F(Generator, FirstHourStartPastTheHourCountsAs3540WithALengthFit) {
    // Oldest first: 600, 70, 300, 200 s. With 60 s left the least used half (600, 70) is
    // looked at and 70 is closest.
    GeneratorSettings s = settings(2, true);
    // 4000 lies past the end of the hour and is taken as 3540, which leaves 3600 - 3540 = 60 s to
    // fill.
    s.firstHourStart = 4000;
    const auto result = generate(clockOf({musicSlot()}), rankedSongs({600, 70, 300, 200}), s);
    ASSERT_GE(result.entries.size(), 2);
    // 70 misses the 60 s by 10 and 600 by 540. The 200 s song would miss by 140, but is outside
    // the half that is looked at.
    EXPECT_EQ(result.entries[0].hour, 0);
    EXPECT_EQ(result.entries[0].track.duration(), 70);
    EXPECT_EQ(result.entries[1].hour, 1) << "one pick fills the 60 s";
    EXPECT_EQ(result.entries[1].start, 70);
    // The 10 s overrun is taken from the second hour; the three songs left fit in it.
    EXPECT_EQ(result.entries.size(), 4);
    ASSERT_EQ(result.warnings.size(), 1) << "the library is used up";
}

// With songs of 240 s the numbers are fixed: seven give 1680, under the 1755 asked for, so the
// first half hour takes eight, 1920 s. The overrun of 120 leaves 3480 for the second hour, which
// takes fifteen songs. That uses 23 of the 40, so the library does not run out.
TEST_F(Generator, FirstHourStartHalfwayFillsHalfAnHour) {
    GeneratorSettings s = settings(2, true);
    s.firstHourStart = 1800;
    const auto result = generate(clockOf({musicSlot()}), songs(40, 240), s);
    double first = 0, second = 0;
    // The conditional yields the variable itself, so the duration is added to the sum of the
    // entry's own hour.
    for (const auto& entry : result.entries) (entry.hour == 0 ? first : second) += entry.track.duration();
    EXPECT_EQ(result.entries[0].start, 0);
    EXPECT_GE(first, 1800 - 45);
    EXPECT_LT(first, 1800 + 240);
    // What the first hour ran over counts towards the second, as the generator takes it off there.
    // A shortfall counts as 0, and an hour may end up to 45 s early.
    EXPECT_GE(second + (first - 1800 > 0 ? first - 1800 : 0), 3600 - 45);
}

TEST_F(Generator, ATwoHourSongLeavesTheNextHourEmptyAndCarriesNothingFurther) {
    SongSpec longSong{"Lang"};
    longSong.genre = "Lang";
    // 7200 s overruns hour 0 by 3600, exactly the whole of hour 1. Nothing is then left to take
    // from hour 2.
    longSong.duration = 7200;
    QList<LibraryTrack> library = songs(30, 200, "Kort");
    library.prepend(track(longSong));
    const auto result =
        generate(clockOf({musicSlot(1, {"Lang"}), musicSlot(1, {"Kort"})}), library, settings(3, true));
    ASSERT_FALSE(result.entries.isEmpty());
    EXPECT_EQ(result.entries[0].track.title(), "Lang");
    double third = 0;
    for (const auto& entry : result.entries) {
        EXPECT_NE(entry.hour, 1);
        if (entry.hour == 2) third += entry.track.duration();
    }
    EXPECT_EQ(result.entries[1].hour, 2);
    EXPECT_EQ(result.entries[1].start, 7200);
    EXPECT_GE(third, 3600 - 45) << "a whole hour: nothing carried into it";
    // The long song is used up in hour 0, so its slot fails in hour 2. Filling that hour takes at
    // least eighteen songs of 200 s, one to a pass, and still the warning appears once.
    EXPECT_EQ(result.warnings, QStringList{"Geen nummer gevonden voor: Lang"});
}

TEST_F(Generator, WarningsOncePerRun) {
    EXPECT_EQ(generate(ProgramClock(), songs(3), settings(1, true)).warnings,
              QStringList{"De klok heeft nog geen regels."});
    EXPECT_TRUE(generate(ProgramClock(), songs(3), settings(1, true)).entries.isEmpty());

    // The same failing slot stands in the clock twice and three hours are made, yet one warning
    // about it is expected. 60 songs are enough for three hours of eighteen songs each, so no
    // warning about the general music slot mixes in.
    ClockSlot jazz = musicSlot(1, {"Jazz"});
    const auto result =
        generate(clockOf({categorySlot(), jazz, musicSlot(2), jazz}), songs(60), settings(3, true));
    EXPECT_EQ(result.warnings,
              (QStringList{"Geen nummers in rubriek “Jingle”. Ken die rubriek in de bibliotheek toe.",
                           "Geen nummer gevonden voor: Jazz"}));
    // A category slot that succeeds beside a music slot that never does: one entry per hour.
    QList<LibraryTrack> jingles{jingle("J1"), jingle("J2")};
    // The hour must end after a pass that places no song. If the jingle alone kept the filling
    // going, it would be repeated until the hour was full.
    const auto lone = generate(clockOf({categorySlot(), jazz}), jingles + songs(5), settings(3, true));
    EXPECT_EQ(lone.entries.size(), 3);
    EXPECT_EQ(lone.warnings, QStringList{"Geen nummer gevonden voor: Jazz"});
    // Only category slots: no music to fill an hour with, so one pass an hour, and said once.
    ProgramClock stings = clockOf({categorySlot("Jingle", 2)}, "Stings");
    const QList<LibraryTrack> three{jingle("J1", "Jingle", 5), jingle("J2", "Jingle", 5),
                                    jingle("J3", "Jingle", 5)};
    // Two jingles to a pass and one pass in each of three hours makes six, although 10 s is
    // nowhere near a full hour.
    const auto onlyJingles = generate(stings, three, settings(3, true));
    EXPECT_EQ(onlyJingles.entries.size(), 6);
    EXPECT_EQ(onlyJingles.warnings, QStringList{"Klok “Stings” heeft geen muziekregel: één ronde per uur."});
    EXPECT_TRUE(generate(stings, three, settings(3, false)).warnings.isEmpty())
        << "one pass an hour is what it asks";
}

TEST_F(Generator, UnusableTracksAreNeverPicked) {
    SongSpec missing{"Weg"};
    missing.missing = true;
    SongSpec shortSong{"Kort"};
    // Too short for a song, while jingles of 5 s are picked in other tests: the least length
    // differs between music and categories.
    shortSong.duration = 30;
    SongSpec oneSecond{"Eén"};
    oneSecond.duration = 1;
    oneSecond.category = "Jingle";
    SongSpec nan{"NaN"};
    // Each comparison with NaN is false, so a test for "too short" alone would let this through,
    // and every start after it would become NaN. Infinity passes such a test as well.
    nan.duration = std::numeric_limits<double>::quiet_NaN();
    SongSpec infinite{"Oneindig"};
    infinite.duration = std::numeric_limits<double>::infinity();
    SongSpec nanBPM{"Tempo"};
    nanBPM.bpm = std::numeric_limits<double>::quiet_NaN();
    const QList<LibraryTrack> library{track(missing), track(shortSong), track(oneSecond), track(nan),
                                      track(infinite)};
    ClockSlot anyTempo = musicSlot();
    const auto result = generate(clockOf({categorySlot(), anyTempo}), library, settings(2, true));
    EXPECT_TRUE(result.entries.isEmpty());
    // One warning for each of the two slots, though both fail in both hours.
    EXPECT_EQ(result.warnings.size(), 2);
    // A NaN tempo fails every band; the ladder drops the band at step 5.
    ClockSlot custom = musicSlot();
    custom.tempo = TempoClass::custom;
    const auto relaxed = generate(clockOf({custom}), {track(nanBPM)}, settings(1, false));
    ASSERT_EQ(relaxed.entries.size(), 1);
    EXPECT_EQ(relaxed.entries[0].note, "tempo losgelaten");
    // Counting matches does not relax anything: the same slot and track that gave an entry above
    // count as 0 here.
    EXPECT_EQ(PlaylistGenerator::matchCount(custom, {track(nanBPM)}), 0);
}

TEST_F(Generator, ArtistsSeparatedByTheirKeys) {
    // Gives the note of the second pick. A used song is not taken again, so the second pick must
    // be the other one, whichever was drawn first; the note then tells whether the artist
    // separation had to be dropped for it.
    const auto secondNote = [&](const QString& first, const QString& second) {
        SongSpec a{"A", first};
        SongSpec b{"B", second};
        PlaylistGenerator::State state({track(a), track(b)}, settings(1, true, 60, 0), {}, random);
        const auto pick = state.pickMusic(musicSlot(), 0, std::nullopt);
        state.use(*pick, 0);
        return state.pickMusic(musicSlot(), 60, std::nullopt)->note;
    };
    // Case and accents do not make another artist. The two spellings in the next line do count as
    // different, so nothing needs relaxing there.
    EXPECT_EQ(secondNote("Beyoncé", "BEYONCE"), "artiestscheiding losgelaten");
    EXPECT_EQ(secondNote("The Beatles", "Beatles, The"), std::nullopt);
    // After the separation time the same artist passes again.
    SongSpec a{"A", "Beyoncé"};
    SongSpec b{"B", "BEYONCE"};
    PlaylistGenerator::State state({track(a), track(b)}, settings(1, true, 60, 0), {}, random);
    state.use(*state.pickMusic(musicSlot(), 0, std::nullopt), 0);
    // 3600 s is exactly the 60 minutes asked for, so the limit itself already passes.
    EXPECT_EQ(state.pickMusic(musicSlot(), 3600, std::nullopt)->note, std::nullopt);
}

TEST_F(Generator, TitleSeparationAndLastPlayedAreRelaxedWithANote) {
    SongSpec only{"Enige"};
    // The separation also looks at the last play stored in the library, not just at picks in this
    // run. An only candidate inside the 24 hours is still picked, with a note that says which rule
    // was dropped.
    only.lastPlayed = nowSeconds - 23 * 3600;
    PlaylistGenerator::State recent({track(only)}, settings(1, true, 60, 24), {}, random);
    EXPECT_EQ(recent.pickMusic(musicSlot(), 0, std::nullopt)->note, "titelscheiding losgelaten");
    only.lastPlayed = nowSeconds - 25 * 3600;
    PlaylistGenerator::State older({track(only)}, settings(1, true, 60, 24), {}, random);
    EXPECT_EQ(older.pickMusic(musicSlot(), 0, std::nullopt)->note, std::nullopt);

    QList<LibraryTrack> yesterday;
    for (int i = 0; i < 12; ++i) {
        SongSpec spec{QStringLiteral("G%1").arg(i)};
        spec.lastPlayed = nowSeconds - 86400;
        yesterday.append(track(spec));
    }
    ClockSlot week = musicSlot(3);
    // Played one day ago, all twelve songs fail the seven days, so each of the three picks has to
    // drop the rule and says so. The slot text keeps showing the wish as it was set.
    week.notPlayedDays = 7;
    const auto result = generate(clockOf({week}), yesterday, settings(1, false));
    ASSERT_EQ(result.entries.size(), 3);
    for (const auto& entry : result.entries) EXPECT_EQ(entry.note, "laatst gespeeld losgelaten");
    EXPECT_EQ(result.entries[0].slot, "alle genres · > 7 d niet gespeeld");
}

TEST_F(Generator, PlannedTracksAreNeverPickedAgain) {
    const QList<LibraryTrack> library = songs(3);
    QList<ScheduledTrack> planned;
    for (int i = 0; i < 2; ++i)
        planned.append({library[i].path(), library[i].artist(), library[i].title(), 0});
    // Both separations are 0 here, so it is the planned list itself that keeps the two songs out.
    // One song is left for three places; the two that fail share a warning.
    const auto result = generate(clockOf({musicSlot(3)}), library, settings(1, false), planned, 300);
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].track.path(), library[2].path());
    EXPECT_EQ(result.warnings.size(), 1);
}

TEST_F(Generator, ChoiceAmongTheLeastRecentlyUsed) {
    const auto chosen = [&](int candidates) {
        QList<double> lengths(candidates, 200.0);
        const QList<LibraryTrack> library = rankedSongs(lengths);
        QSet<QString> picked;
        // A new State for each trial keeps songs from being used up, while the shared random
        // source moves on. The sets are compared for equality, so every song in the pool must turn
        // up and none from outside it. With ten equally likely songs, the chance that a given one
        // stays away 400 times is 0.9 to the power 400, practically nil.
        for (int trial = 0; trial < 400; ++trial) {
            PlaylistGenerator::State state(library, settings(1, true), {}, random);
            picked.insert(state.pickMusic(musicSlot(), 0, std::nullopt)->track->title());
        }
        return picked;
    };
    const auto firstOf = [](int k) {
        QSet<QString> names;
        for (int i = 0; i < k; ++i) names.insert(QStringLiteral("S%1").arg(i));
        return names;
    };
    EXPECT_EQ(chosen(3), firstOf(3));
    // The pool does not grow evenly with the library: 5 out of 12, 10 out of 40, and all when
    // there are just three.
    EXPECT_EQ(chosen(12), firstOf(5));
    EXPECT_EQ(chosen(40), firstOf(10));
}

TEST_F(Generator, LengthWishLooksAtTheLeastUsedHalf) {
    for (int trial = 0; trial < 20; ++trial) {
        PlaylistGenerator::State four(rankedSongs({600, 190, 210, 205}), settings(1, true), {}, random);
        // Half of four is 600 and 190, and 190 is nearest to 200. The 205 s song is nearer still
        // but was played too recently to be looked at.
        EXPECT_EQ(four.pickMusic(musicSlot(), 0, 200.0)->track->duration(), 190);
        PlaylistGenerator::State three(rankedSongs({600, 190, 210}), settings(1, true), {}, random);
        // Half of three rounds down to one, so the oldest wins whatever its length. The repeated
        // trials show that chance has no part in it.
        EXPECT_EQ(three.pickMusic(musicSlot(), 0, 200.0)->track->duration(), 600);
    }
}

TEST_F(Generator, CategoryPicks) {
    const auto picks = [&](const QList<LibraryTrack>& group, int count) {
        PlaylistGenerator::State state(group, settings(1, true), {}, random);
        QStringList names;
        for (int i = 0; i < count; ++i) {
            // Unlike songs, category tracks may return after use. The name is asked for in lower
            // case while the tracks carry other spellings.
            const auto pick = state.pickCategory("jingle", i * 100.0);
            if (!pick) return names;
            names.append(pick->track->title());
            state.use(*pick, i * 100.0);
        }
        return names;
    };
    EXPECT_EQ(picks({jingle("Een")}, 3), (QStringList{"Een", "Een", "Een"}));
    const QStringList two = picks({jingle("Een"), jingle("Twee")}, 6);
    for (int i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]);
    // Avoiding the previous title is a preference: with no other title to turn to, the pick still
    // succeeds.
    EXPECT_EQ(picks({jingle("Dubbel"), jingle("Dubbel")}, 3), (QStringList{"Dubbel", "Dubbel", "Dubbel"}));
    EXPECT_TRUE(picks({jingle("Een", "Promo")}, 1).isEmpty());
    EXPECT_EQ(picks({jingle("Een", "JINGLE")}, 1), QStringList{"Een"}) << "any case";
}

TEST_F(Generator, MatchTests) {
    const auto genre = [](const QString& trackGenre, QStringList slotGenres) {
        SongSpec spec{"X"};
        spec.genre = trackGenre;
        return PlaylistGenerator::genreMatches(track(spec), musicSlot(1, std::move(slotGenres)));
    };
    EXPECT_TRUE(genre("pop", {"Pop"}));
    // Genres are compared by whole words: each word of the slot genre must occur in the track
    // genre, in any order and around any punctuation. One matching slot genre is enough.
    EXPECT_TRUE(genre("Dutch Pop", {"Pop"}));
    EXPECT_TRUE(genre("Pop/Rock", {"Pop"}));
    EXPECT_TRUE(genre("Rock, Hard", {"Hard Rock"}));
    EXPECT_FALSE(genre("Rock", {"Hard Rock"}));
    EXPECT_FALSE(genre("", {"Pop", "Jazz"}));
    EXPECT_TRUE(genre("", {}));
    // A genre without a single word in it matches nothing, rather than everything as an empty list
    // does. It does not spoil the other genres beside it.
    EXPECT_FALSE(genre("Pop", {"!!"}));
    EXPECT_TRUE(genre("Pop", {"!!", "pop"}));

    const auto year = [](const QString& trackYear, std::optional<int> from, std::optional<int> to) {
        SongSpec spec{"X"};
        spec.year = trackYear;
        ClockSlot slot = musicSlot();
        slot.yearFrom = from;
        slot.yearTo = to;
        return PlaylistGenerator::yearMatches(track(spec), slot);
    };
    EXPECT_TRUE(year("1979", std::nullopt, 1979));
    EXPECT_FALSE(year("1980", std::nullopt, 1979));
    // A track without a year fails as soon as one bound is set, and passes when there is none. The
    // bounds themselves are included.
    EXPECT_FALSE(year("", std::nullopt, 1979));
    EXPECT_TRUE(year("", std::nullopt, std::nullopt));
    EXPECT_FALSE(year("1985", 1990, 1980)) << "bounds in reverse order match nothing";

    SongSpec missing{"Weg"};
    missing.category = "Jingle";
    missing.missing = true;
    const QList<LibraryTrack> library{jingle("a", "Jingle", 0.5), jingle("b", "JINGLE"), track(missing),
                                      jingle("c", "Promo")};
    EXPECT_EQ(PlaylistGenerator::matchCount(categorySlot("jingle"), library), 2);
    SongSpec slow{"Slow"};
    slow.bpm = 80;
    SongSpec fast{"Fast"};
    fast.bpm = 130;
    SongSpec none{"None"};
    ClockSlot slowSlot = musicSlot(1, {"Pop"});
    // Of the four tracks just the 80 BPM one fits: 130 is too fast, an unknown tempo does not pass
    // a tempo wish, and a jingle is not music. Without the wish the song of unknown tempo counts
    // too, which gives 3.
    slowSlot.tempo = TempoClass::slow;
    EXPECT_EQ(PlaylistGenerator::matchCount(slowSlot, {track(slow), track(fast), track(none), jingle("j")}),
              1);
    EXPECT_EQ(
        PlaylistGenerator::matchCount(musicSlot(), {track(slow), track(fast), track(none), jingle("j")}), 3);
}

TEST_F(Generator, ResultDuration) {
    GeneratorResult result;
    EXPECT_EQ(result.duration(), 0);
    GeneratedEntry a, b;
    a.track = track({"A"});
    b.start = 200;
    SongSpec last{"B"};
    last.duration = 180;
    b.track = track(last);
    result.entries = {a, b};
    // The last entry's start plus its own length: 200 + 180. An empty result has no last entry and
    // gives 0.
    EXPECT_EQ(result.duration(), 380);
}
