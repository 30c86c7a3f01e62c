/*
 * Checks how single rows of the tracks table change: which calls may overwrite which columns, what
 * is stored as NULL, and how a row is turned into a LibraryTrack or a Record. Calls on the
 * database object make the changes, and the raw columns are then compared through cli, so a wrong
 * value cannot hide behind the reading code. The edited flag runs through many of the tests: it
 * stops registration from refreshing a row and lets the row follow a moved file. Times come from a
 * ManualClock where the stored value matters.
 */
#include "TrackDatabaseTestSupport.h"

#include "Core/Clock.h"

#include <QDir>
#include <QFile>

using namespace vorn;
using namespace vorn::test;

namespace {

class TrackRows : public TrackDatabaseFile {
protected:
    TrackDatabase& db = open();
    const QString music = QDir::homePath() + "/Music";

    void SetUp() override { QDir().mkpath(music); }

    // Makes an empty file, with its subfolders, because some tests depend on whether the path
    // exists on disk. The QFile closes itself when it goes out of scope.
    QString touch(const QString& name) {
        const QString file = music + "/" + name;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        return file;
    }
    // The name is pasted in as an SQL expression, so callers can join several columns into one
    // text. One NULL operand makes the whole || result NULL, which is why callers wrap columns
    // that may be empty in their own IFNULL. The wait is needed because cli reads the file outside
    // the write queue.
    QString column(const QString& file, const char* name) {
        db.waitForWrites();
        return cli(
            QStringLiteral("SELECT IFNULL(%1, 'NULL') FROM tracks WHERE path = '%2';").arg(name, file));
    }
    LibraryTrack row(const QString& file) {
        for (const LibraryTrack& track : db.allTracks())
            if (track.path() == file) return track;
        // A missing row is recorded as a failure, yet the test goes on with an empty track.
        ADD_FAILURE() << "no row " << file.toStdString();
        return {};
    }
};

} // namespace

TEST_F(TrackRows, RegisteringRefreshesUneditedTagsOnlyAndKeepsAdded) {
    ManualClock clock(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    const QString file = touch("a.mp3");
    PlaylistItem first = item(file, "Eerste", "A", 100);
    first.album = QStringLiteral("");
    first.genre = QStringLiteral("Pop");
    db.registerItem(first);
    clock.advance(50);
    // Genre is left unset here. The NULL expected below shows that a new registration replaces the
    // tags as a set and does not keep Pop from the first one.
    PlaylistItem second = item(file, "Tweede", "B", 101);
    second.year = QStringLiteral("1999");
    db.registerItem(second);
    EXPECT_EQ(
        column(file,
               "title || '|' || artist || '|' || duration || '|' || IFNULL(genre, 'NULL') || '|' || year"),
        "Tweede|B|101.0|NULL|1999");
    // The first time, 1000, stays in added, while updated moves on to 1000 + 50.
    EXPECT_EQ(column(file, "added || '|' || updated || '|' || filename || '|' || edited"),
              "1000.0|1050.0|a.mp3|0");
    EXPECT_EQ(column(file, "album"), "NULL"); // an empty album stores NULL

    // Once edited by a person or an analysis, registration changes nothing any more.
    for (const auto& mark : std::vector<std::function<void(const QString&)>>{
             [&](const QString& f) { db.saveEdited(item(f, "Bewerkt", "E", 100)); },
             [&](const QString& f) { db.setIntro(f, 5.0); },
             [&](const QString& f) { db.updateLoudness(f, -12, 1.5); }}) {
        // Counts across the three rounds, so each way of marking gets its own new file: m0, m1 and
        // m2.
        static int number = 0;
        const QString other = touch(QStringLiteral("m%1.mp3").arg(number++));
        db.registerItem(item(other, "Origineel", "O", 100));
        mark(other);
        const QString before = column(other, "title || artist || updated");
        // Moves the time on, so that a write which left the tags alone would still show in
        // updated.
        clock.advance(10);
        db.registerItem(item(other, "Nieuw", "N", 120));
        EXPECT_EQ(column(other, "title || artist || updated"), before);
        EXPECT_EQ(column(other, "edited"), "1");
    }
}

TEST_F(TrackRows, SaveEditedStoresAndClearsMarkersAndRecordReadsThemBack) {
    const QString file = touch("b.mp3");
    PlaylistItem edited = item(file, "T", "A", 200);
    edited.cueIn = 1.5;
    edited.cueOut = 190;
    edited.fadeIn = 0.5;
    edited.introEnd = 12;
    edited.startNext = 185;
    edited.fadeOut = 4;
    edited.gainDB = -3;
    edited.speed = 1.02;
    edited.fadeShape = FadeShape::equalPower;
    edited.year = QStringLiteral("2001");
    db.saveEdited(edited);
    auto record = db.record(file, 200);
    ASSERT_TRUE(record);
    // Records are compared whole, so fields not set here, such as the album, must also come back
    // at their defaults.
    TrackDatabase::Record expected;
    expected.title = "T";
    expected.artist = "A";
    expected.year = "2001";
    expected.duration = 200;
    expected.cueIn = 1.5;
    expected.cueOut = 190;
    expected.fadeIn = 0.5;
    expected.introEnd = 12;
    expected.startNext = 185;
    expected.fadeOut = 4;
    expected.gainDB = -3;
    expected.speed = 1.02;
    expected.fadeShape = "equalPower";
    expected.edited = true;
    EXPECT_EQ(*record, expected);

    // Saving writes the markers as a set: one that is absent now erases the stored value, while
    // introEnd, still set, stays 12.
    edited.fadeOut.reset();
    edited.fadeShape.reset();
    db.saveEdited(edited);
    record = db.record(file, 200);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->fadeOut);
    EXPECT_FALSE(record->fadeShape);
    EXPECT_EQ(record->introEnd, 12);
    EXPECT_FALSE(db.record(music + "/none.mp3", 200));
}

TEST_F(TrackRows, AMovedEditedFileIsFoundByNameAndLengthOnlyWhenItsOwnFileIsGone) {
    const QString old = touch("Old/song.mp3");
    const QString moved = touch("New/song.mp3");
    PlaylistItem edited = item(old, "Song", "A", 200);
    edited.cueIn = 2;
    db.saveEdited(edited);

    // The old file still exists: the new one is another copy, nothing moves.
    EXPECT_FALSE(db.record(moved, 200.03));
    EXPECT_EQ(column(old, "title"), "Song");

    // From here on the edited row has lost its file, which is the condition for another path to
    // take it over.
    QFile::remove(old);
    EXPECT_FALSE(db.record(moved, 200.06)); // too different in length
    // A difference of 0.03 is accepted where 0.06 was refused. The lookup is also what moves the
    // row: it gets the new path as part of finding it.
    const auto record = db.record(moved, 200.03);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cueIn, 2);
    // Read without waitForWrites, so the new path has to be in the file by the time record
    // returns.
    EXPECT_EQ(cli("SELECT path FROM tracks;"), moved);
    // A length of 0 could not match 200, so a hit proves that the path alone was enough.
    EXPECT_TRUE(db.record(moved, 0)); // from now on found by its own path

    // An unedited row never moves.
    const QString plain = touch("Old/plain.mp3");
    db.registerItem(item(plain, "P", "A", 100));
    // The file is gone and name and length agree, so the missing edited flag is the one thing that
    // keeps this row in place.
    QFile::remove(plain);
    EXPECT_FALSE(db.record(touch("New/plain.mp3"), 100));
    EXPECT_EQ(column(plain, "title"), "P");
}

TEST_F(TrackRows, AllTracksDerivesTitlesMarkersIntroAndMissingFiles) {
    const QString present = touch("present.mp3");
    // Never created on disk, so it must read as missing. The second dot tests the title fallback,
    // which drops the last suffix only: gone.track.mp3 gives gone.track.
    const QString gone = music + "/gone.track.mp3";
    PlaylistItem withIntro = item(present, "X", "A", 100);
    withIntro.cueIn = 2;
    withIntro.introEnd = 10;
    db.saveEdited(withIntro);
    PlaylistItem gainOnly = item(gone, "Y", "B", 100);
    gainOnly.gainDB = -2;
    gainOnly.speed = 1.1;
    gainOnly.fadeShape = FadeShape::linear;
    db.saveEdited(gainOnly);
    db.waitForWrites();
    // Sets values directly in the table, among them a NULL play count that must read as 0 and a
    // tempo source whose capital letter keeps it from matching.
    cli(QStringLiteral(
            "UPDATE tracks SET title = NULL, bpm = 120, bpm_source = 'Manual', category = 'Jingle', "
            "play_count = NULL, loudness = -14 WHERE path = '%1';")
            .arg(gone));

    const LibraryTrack a = row(present);
    // The intro is counted from the cue-in: 10 - 2 = 8.
    EXPECT_EQ(a.intro(), 8);
    EXPECT_TRUE(a.hasMarkers());
    EXPECT_FALSE(a.missing());
    EXPECT_TRUE(a.edited());
    EXPECT_EQ(a.category(), "");
    EXPECT_FALSE(a.loudness());

    const LibraryTrack b = row(gone);
    EXPECT_EQ(b.title(), "gone.track");
    // Gain, speed and fade shape are all set on this row, but none of them counts as a marker.
    EXPECT_FALSE(b.hasMarkers());
    EXPECT_TRUE(b.missing());
    EXPECT_FALSE(b.intro());
    EXPECT_EQ(b.bpm(), 120);
    EXPECT_FALSE(b.bpmSource()); // raw values compare exactly
    EXPECT_EQ(b.category(), "Jingle");
    EXPECT_EQ(b.playCount(), 0);
    EXPECT_EQ(b.loudness(), -14);
    EXPECT_EQ(db.knownPaths(), (QSet<QString>{present, gone}));
}

TEST_F(TrackRows, RowsHandedOverInPartsAreTheRowsReadAndStayWhereTheyAre) {
    // Seven rows in parts of three must arrive as 3, 3 and 1, so the short last part is covered
    // too.
    for (int i = 0; i < 7; ++i)
        db.registerItem(item(music + QStringLiteral("/%1.mp3").arg(i), "T", "Artiest", 100 + i));
    db.waitForWrites();
    // A stored text that is not UTF-8 reads as QString reads it, in parts as whole.
    cli(QStringLiteral("UPDATE tracks SET artist = CAST(x'436166e9' AS TEXT) WHERE path = '%1/3.mp3';")
            .arg(music));
    // Read in one go first, as the reference for the reading in parts.
    const QList<LibraryTrack> whole = db.allTracks(TrackDatabase::Reading::forIndex);
    ASSERT_EQ(whole.size(), 7);

    struct Handed {
        qsizetype from, count;
        const LibraryTrack* first;
        std::vector<const char*> paths; // where each row's path bytes were when handed over
    };
    std::vector<Handed> handed;
    int settled = 0;
    // The first callback gets a pointer into the list being filled, the index of its first row and
    // the number of rows. The second is expected not to run at all here.
    const TrackDatabase::Parts parts{3,
                                     [&](const LibraryTrack* first, qsizetype from, qsizetype count) {
                                         Handed part{from, count, first, {}};
                                         for (qsizetype i = 0; i < count; ++i)
                                             part.paths.push_back(
                                                 first[i].bytes(LibraryTrack::Text::path).data());
                                         handed.push_back(part);
                                     },
                                     [&] { ++settled; }};
    const QList<LibraryTrack> read = db.allTracks(TrackDatabase::Reading::forIndex, &parts);
    EXPECT_EQ(read, whole);
    // The byte E9 on its own is not valid UTF-8. Decoding the same four bytes through QString
    // gives the expected text, whatever replacement it uses.
    EXPECT_EQ(read[3].artist(), QString::fromUtf8("Caf\xE9", 4));
    EXPECT_EQ(settled, 0); // counted first: the list never had to move
    ASSERT_EQ(handed.size(), 3u);
    qsizetype next = 0;
    for (const Handed& part : handed) {
        EXPECT_EQ(part.from, next);
        EXPECT_EQ(part.count, std::min<qsizetype>(3, 7 - next));
        // Equal addresses, not just equal contents: a receiver may have kept the pointer, so
        // neither the rows nor, below, their path bytes may be copied elsewhere afterwards.
        EXPECT_EQ(part.first, read.constData() + part.from); // the very rows returned
        for (qsizetype i = 0; i < part.count; ++i)
            EXPECT_EQ(part.paths[size_t(i)], read[part.from + i].bytes(LibraryTrack::Text::path).data());
        next += part.count;
    }
    EXPECT_EQ(next, 7);
}

TEST_F(TrackRows, TagEditsChangeOnlyWhatIsPresent) {
    const QString file = touch("c.mp3");
    PlaylistItem tagged = item(file, "Titel", "Artiest", 100);
    tagged.album = QStringLiteral("Oud");
    db.registerItem(tagged);

    // A category on its own does not mark the row as edited, unlike the artist and album change
    // that follows.
    db.updateTags({file}, TrackDatabase::TagEdit{.category = QStringLiteral("Jingle")});
    EXPECT_EQ(column(file, "category || edited"), "Jingle0");

    // An empty text clears the column, while a field that is left out, like the title here, is not
    // touched.
    db.updateTags({file},
                  TrackDatabase::TagEdit{.artist = QStringLiteral(""), .album = QStringLiteral("Nieuw")});
    EXPECT_EQ(column(file, "title || '|' || IFNULL(artist, 'NULL') || '|' || album || '|' || edited"),
              "Titel|NULL|Nieuw|1");

    // Spaces and tabs around the number are dropped and a comma counts as the decimal point. Text
    // that gives no finite number stores no tempo but still sets the source to manual; only an
    // empty text clears both columns.
    const struct {
        const char* typed;
        const char* stored; // bpm|bpm_source
    } tempos[] = {{" 120,5 ", "120.5|manual"}, {"\t98\t", "98.0|manual"}, {"abc", "NULL|manual"},
                  {"", "NULL|NULL"},           {"12a", "NULL|manual"},    {"1e2", "100.0|manual"},
                  {"nan", "NULL|manual"},      {"inf", "NULL|manual"},    {"1e999", "NULL|manual"}};
    // All cases run on the same row, so each one also has to replace what the case before it
    // stored.
    for (const auto& tempo : tempos) {
        db.updateTags({file}, TrackDatabase::TagEdit{.bpm = QString::fromUtf8(tempo.typed)});
        EXPECT_EQ(column(file, "IFNULL(bpm, 'NULL') || '|' || IFNULL(bpm_source, 'NULL')"), tempo.stored)
            << tempo.typed;
    }
    db.updateTags({file}, TrackDatabase::TagEdit{});
    // Notes given through a tag edit leave the column NULL; setNotes is the call that fills it.
    db.updateTags({file}, TrackDatabase::TagEdit{.notes = QStringLiteral("niet hier")});
    EXPECT_EQ(column(file, "IFNULL(notes, 'NULL')"), "NULL");
    // The second path has no row, which must not keep the first from being updated.
    db.setCategory({file, music + "/none.mp3"}, QStringLiteral(""));
    EXPECT_EQ(column(file, "IFNULL(category, 'NULL')"), "NULL");
}

TEST_F(TrackRows, TempoSourcesNeverReplaceAnotherKind) {
    const QString file = touch("d.mp3");
    db.registerItem(item(file));
    db.setTagBPM(file, 100);
    db.setMeasuredBPM(file, 101); // a tag tempo stays
    EXPECT_EQ(column(file, "bpm || bpm_source"), "100.0tag");
    // A newer value of the same kind does replace the old one.
    db.setTagBPM(file, 102);
    EXPECT_EQ(column(file, "bpm || bpm_source"), "102.0tag");
    db.waitForWrites();
    // Only the number is removed and the source still says tag. The measured tempo is accepted
    // after that, so it is an existing tempo that blocks it, not the source left behind.
    cli(QStringLiteral("UPDATE tracks SET bpm = NULL WHERE path = '%1';").arg(file));
    db.setMeasuredBPM(file, 103);
    EXPECT_EQ(column(file, "bpm || bpm_source"), "103.0measured");
    db.setTagBPM(file, 104); // a measured tempo stays
    EXPECT_EQ(column(file, "bpm || bpm_source"), "103.0measured");
    // A typed tempo goes over a measured one, and after that neither automatic source may replace
    // it.
    db.updateTags({file}, TrackDatabase::TagEdit{.bpm = QStringLiteral("90")});
    db.setTagBPM(file, 105);
    db.setMeasuredBPM(file, 106); // a manual tempo stays
    EXPECT_EQ(column(file, "bpm || bpm_source"), "90.0manual");
}

TEST_F(TrackRows, LoudnessWithAGainMarksEditedAndTinyGainsStoreNull) {
    const QString file = touch("e.mp3");
    db.registerItem(item(file));
    db.updateLoudness(file, -11, std::nullopt);
    EXPECT_EQ(column(file, "loudness || '|' || IFNULL(gain_db, 'NULL') || '|' || edited"), "-11.0|NULL|0");
    // A gain of 0.04 is too small to store, yet passing a gain at all marks the row as edited.
    // Without one, as above, the flag stays 0.
    db.updateLoudness(file, -12, 0.04);
    EXPECT_EQ(column(file, "loudness || '|' || IFNULL(gain_db, 'NULL') || '|' || edited"), "-12.0|NULL|1");
    // The size counts, not the sign: -0.05 is large enough to be kept.
    db.updateLoudness(file, -13, -0.05);
    EXPECT_EQ(column(file, "loudness || '|' || IFNULL(gain_db, 'NULL')"), "-13.0|-0.05");
}

TEST_F(TrackRows, NotesInfoFoldersAndDeletion) {
    ManualClock clock(QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
    const QString file = touch("f.mp3");
    // Without a row the notes have nowhere to go, and no row is made for them.
    db.setNotes(file, "zonder rij");
    EXPECT_FALSE(db.info(file));
    db.registerItem(item(file));
    // A row without texts still gives a record, with empty fields and no time, unlike the missing
    // row above.
    EXPECT_EQ(db.info(file), (TrackDatabase::InfoRecord{"", "", std::nullopt}));
    db.setNotes(file, "Eigen notitie");
    const QString info = QString::fromUtf8("\xE2\x9F\xA6nl\xE2\x9F\xA7\nAchtergrond");
    db.setInfo(file, info);
    // The time beside the info text is the clock's at the moment of setInfo, 5000.
    EXPECT_EQ(db.info(file), (TrackDatabase::InfoRecord{"Eigen notitie", info,
                                                        QDateTime::fromSecsSinceEpoch(5000, Qt::UTC)}));
    db.setNotes(file, "");
    EXPECT_EQ(column(file, "IFNULL(notes, 'NULL')"), "NULL");

    db.addFolder("/Music/B");
    db.addFolder("/Music/A");
    clock.advance(100);
    // Adding a known folder again at 5100 must neither double it nor change its first time, 5000.
    db.addFolder("/Music/A");
    EXPECT_EQ(db.folders(), (QStringList{"/Music/A", "/Music/B"}));
    EXPECT_EQ(cli("SELECT added FROM folders WHERE path = '/Music/A';"), "5000.0");
    db.removeFolder("/Music/B");
    EXPECT_EQ(db.folders(), QStringList{"/Music/A"});

    db.addHistory(item(file), QDateTime::fromSecsSinceEpoch(1, Qt::UTC), 10, "A");
    db.deleteTracks({file, music + "/none.mp3"});
    db.deleteTracks({});
    EXPECT_TRUE(db.allTracks().isEmpty());
    // Deleting a track leaves its history alone, so what was played can still be listed.
    EXPECT_EQ(db.history(QDateTime::fromSecsSinceEpoch(0), QDateTime::fromSecsSinceEpoch(2)).size(), 1);
}
