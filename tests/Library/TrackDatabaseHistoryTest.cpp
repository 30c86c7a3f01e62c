/*
 * Checks what playing an item leaves behind: the counters on its track row and an entry in the
 * history table, and how a time range reads those entries back. The tests write through the
 * database object and mostly read through it too, so a read has to see the writes queued before
 * it. Where they look at or change the file with cli instead, waitForWrites comes first, because
 * that route does not pass through the object.
 */
#include "TrackDatabaseTestSupport.h"

#include "Core/Clock.h"

#include <QDir>

using namespace vorn;
using namespace vorn::test;

namespace {

class PlayHistory : public TrackDatabaseFile {
protected:
    // Opened as a member initializer, so the database is already there before a test body sets up
    // its ManualClock.
    TrackDatabase& db = open();
    const QString file = QDir::homePath() + "/jingle.wav";
    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }
    QList<TrackDatabase::HistoryEntry> everything() { return db.history(at(0), at(4000000000)); }
};

} // namespace

TEST_F(PlayHistory, AnAiredItemCountsAndItsRowCarriesTheCategoryOfThatMoment) {
    ManualClock clock(at(1700000000));
    PlaylistItem jingle = item(file, "Station", "Vorn", 8);
    jingle.album = QStringLiteral("Pakket");
    jingle.cueOut = 6;
    db.registerItem(jingle);
    db.setCategory({file}, QStringLiteral("Jingle"));

    db.markPlayed(file);
    db.addHistory(jingle, at(1700000000), 5.5, "A");
    clock.advance(60);
    db.markPlayed(file);
    // Removed between the two plays: the first entry must keep Jingle and the second must read
    // empty, so the category is copied when the entry is added, not looked up on reading.
    db.setCategory({file}, std::nullopt);
    db.addHistory(jingle, at(1700000060), 6, "B");

    const LibraryTrack track = db.allTracks().first();
    EXPECT_EQ(track.playCount(), 2);
    // markPlayed takes its time from the clock, 1700000000 + 60, while addHistory is handed its
    // own.
    EXPECT_EQ(track.lastPlayed(), 1700000060);
    const auto rows = everything();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].started, at(1700000000));
    EXPECT_EQ(rows[0].path, file);
    EXPECT_EQ(rows[0].title, "Station");
    EXPECT_EQ(rows[0].artist, "Vorn");
    EXPECT_EQ(rows[0].album, "Pakket");
    EXPECT_EQ(rows[0].year, "");
    EXPECT_EQ(rows[0].category, "Jingle");
    EXPECT_EQ(rows[0].played, 5.5);
    EXPECT_EQ(rows[0].length, 6); // the air length, up to the cue-out
    EXPECT_EQ(rows[0].player, "A");
    EXPECT_FALSE(rows[0].isStream);
    EXPECT_EQ(rows[1].category, "");
    EXPECT_EQ(rows[1].player, "B");
}

TEST_F(PlayHistory, VoiceTracksAndStreamsWithoutRows) {
    db.addHistory(item(QDir::homePath() + "/vt.wav", "Praatje", "Voice track", 20), at(100), 20, "A");
    // The trailing space makes this artist differ from the exact text, so without a track row no
    // category is filled in.
    db.addHistory(item(QDir::homePath() + "/x.wav", "Ander", "Voice track ", 20), at(101), 20, "A");
    PlaylistItem stream(QUrl("https://radio.example.org:8443/live.mp3?x=1"), "Live", "", 0);
    db.addHistory(stream, at(102), 300, "B");
    // Marking a path that has no row must not create one; the count of 0 below depends on it.
    db.markPlayed("/geen/rij.mp3");
    const auto rows = everything();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].category, "Voice track");
    EXPECT_EQ(rows[1].category, "");
    EXPECT_EQ(rows[2].path, "https://radio.example.org:8443/live.mp3?x=1");
    EXPECT_TRUE(rows[2].isStream);
    db.waitForWrites();
    EXPECT_EQ(cli("SELECT count(*) FROM tracks;"), "0");
    EXPECT_EQ(cli("SELECT stream FROM history WHERE id = 3;"), "1");
}

TEST_F(PlayHistory, RangesIncludeTheirStartAndExcludeTheirEnd) {
    for (qint64 second : {99, 100, 150, 200}) db.addHistory(item(file), at(second), 1, "A");
    const auto rows = db.history(at(100), at(200));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].started, at(100));
    EXPECT_EQ(rows[1].started, at(150));
    EXPECT_TRUE(db.history(at(200), at(100)).isEmpty());
    db.waitForWrites();
    // Entry 1 is the one at second 99, added first. The range from 0 to 100 finds it alone, since
    // 100 itself falls outside.
    cli("UPDATE history SET title = NULL, played = NULL, stream = NULL WHERE id = 1;");
    const auto nulls = db.history(at(0), at(100));
    ASSERT_EQ(nulls.size(), 1);
    EXPECT_EQ(nulls[0].title, "");
    EXPECT_FALSE(nulls[0].isStream);
    EXPECT_EQ(nulls[0].played, 0);
}

TEST_F(PlayHistory, ResettingLastPlayedKeepsPlayCounts) {
    ManualClock clock(at(5000));
    const QString other = QDir::homePath() + "/other.wav";
    for (const QString& path : {file, other}) {
        db.registerItem(item(path));
        db.markPlayed(path);
    }
    db.resetLastPlayed(QStringList{other});
    QList<LibraryTrack> tracks = db.allTracks();
    ASSERT_EQ(tracks.size(), 2);
    for (const LibraryTrack& track : tracks) {
        EXPECT_EQ(track.lastPlayed().has_value(), track.path() == file) << track.path().toStdString();
        EXPECT_EQ(track.playCount(), 1);
    }
    // No list means every row, whereas a list resets just the paths it names.
    db.resetLastPlayed(std::nullopt);
    for (const LibraryTrack& track : db.allTracks()) {
        EXPECT_FALSE(track.lastPlayed());
        EXPECT_EQ(track.playCount(), 1);
    }
}
