/*
 * Exercises what TrackDatabase does with its data as a whole: CSV export, database copies, and the
 * maintenance that checks and compacts the file. Tests fill the database through its normal calls,
 * then judge the result from outside, by reading file bytes or running SQL through the
 * command-line helpers. The export tests also check that a refused or failed export leaves
 * existing files as they were. The maintenance tests use Settings as their signal, since the date
 * recorded there shows whether a run took place. Some of them wait in real time for the
 * twenty-second delay.
 */
#include "TrackDatabaseTestSupport.h"

#include "Core/Clock.h"
#include "Core/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <clocale>

using namespace vorn;
using namespace vorn::test;

namespace {

class DatabaseExport : public TrackDatabaseFile {
protected:
    // Opened while the fixture is constructed, which is before SetUp switches the locale.
    TrackDatabase& db = open();
    const QString home = QDir::homePath();

    void SetUp() override {
        // Number forms must not follow the locale: the suite runs under a Dutch one too.
        std::setlocale(LC_ALL, "nl_NL.UTF-8");
        // Qt and the C library keep separate locales, so both are switched; number formatting
        // through either one would then show a decimal comma.
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    }
    // Both locales belong to the whole process, so they are put back for tests that run later in
    // it.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(DatabaseExport, CSVHasBOMHeaderCRLFNumberFormsAndQuoting) {
    PlaylistItem a = item(home + "/a.mp3", "Semi;colon", "B artist", 180);
    a.cueIn = 1;
    a.gainDB = -2.25;
    // Saving as edited is what puts 1 in the last column of this row; the rows that are only
    // registered end in 0.
    db.saveEdited(a);
    db.setNotes(home + "/a.mp3", "regel een\nregel twee");
    // The escaped bytes are the UTF-8 forms of U+27E6 and U+27E7, the brackets around a language
    // mark. The export has to drop that first line and the final line break.
    db.setInfo(home + "/a.mp3", QString::fromUtf8("\xE2\x9F\xA6nl\xE2\x9F\xA7\nDe achtergrond\n"));
    db.registerItem(item(home + "/b.mp3", "Say \"hi\"", "A artist", 245.5));
    db.setInfo(home + "/b.mp3", "Gewoon [tekst]");
    db.registerItem(item(home + "/c.mp3", "Carriage\rreturn", "C artist", 1));
    db.markPlayed(home + "/c.mp3");
    // The UPDATE below goes in from outside, so the queued writes have to be in the file first;
    // otherwise the row might not exist yet or be changed again afterwards.
    db.waitForWrites();
    // Replaces the time of playing by a fixed value, so that the exported row can be compared
    // literally. The negative count shows that a minus sign is written plainly.
    cli(QStringLiteral(
            "UPDATE tracks SET last_played = 1700000000.5, play_count = -3 WHERE path = '%1/c.mp3';")
            .arg(home));

    const QString target = home + "/export.csv";
    ASSERT_TRUE(db.exportCSV(target));
    const QByteArray bytes = contents(target);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Splitting on the CR LF pair leaves the lone LF in the notes and the lone CR in a title
    // inside their rows. The first three bytes are the byte order mark.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 5)
        << bytes.toStdString(); // header, three rows, the empty rest after the last CR LF
    EXPECT_EQ(lines[0],
              "path;title;artist;album;genre;year;duration;cue_in;cue_out;fade_in;intro_end;start_next;"
              "fade_out;gain_db;speed;fade_shape;loudness;bpm;category;last_played;play_count;notes;info;"
              "edited");
    // Ordered by artist: A, B, C.
    EXPECT_EQ(lines[1],
              home + "/b.mp3;\"Say \"\"hi\"\"\";A artist;;;;245.500;0.000;;;;;;;;;;;;;0;;Gewoon [tekst];0");
    // The semicolon forces quotes around the title and the line break around the notes. The info
    // has lost its language line and final line break, so it needs none.
    EXPECT_EQ(lines[2], home + "/a.mp3;\"Semi;colon\";B artist;;;;180.000;1.000;;;;;;-2.250;;;;;;;0;"
                               "\"regel een\nregel twee\";De achtergrond;1");
    EXPECT_EQ(lines[3],
              home + "/c.mp3;\"Carriage\rreturn\";C artist;;;;1.000;0.000;;;;;;;;;;;;1700000000.500;-3;;;0");
    EXPECT_EQ(lines[4], "");
}

TEST_F(DatabaseExport, CSVFieldRules) {
    // A comma needs no quotes, because the separator is a semicolon.
    EXPECT_EQ(TrackDatabase::csvField("plain, text"), "plain, text");
    EXPECT_EQ(TrackDatabase::csvField("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(TrackDatabase::csvField("a\rb"), "\"a\rb\"");
    const QString open = QString(QChar(0x27E6));
    const QString close = QString(QChar(0x27E7));
    // A language mark is dropped only when it is complete and opens the text; the blank lines
    // around the rest go too. The next two cases keep an unclosed mark and one in the middle.
    EXPECT_EQ(TrackDatabase::csvInfoText(open + "en" + close + "\n\nText\n"), "Text");
    EXPECT_EQ(TrackDatabase::csvInfoText(open + "no closing bracket"), open + "no closing bracket");
    EXPECT_EQ(TrackDatabase::csvInfoText("x" + open + "en" + close + "y"), "x" + open + "en" + close + "y");
    EXPECT_FALSE(db.exportCSV(home + "/no/such/folder/x.csv"));
}

TEST_F(DatabaseExport, ACSVExportNeverReplacesTheLiveDatabase) {
    db.registerItem(item(home + "/a.mp3"));
    db.waitForWrites();
    const QString live = db.path();
    // The same file reached by a detour through its parent folder, so comparing path texts alone
    // would not recognise it. The symbolic link below makes the same point with an unrelated name.
    const QString sameFileOtherSpelling = QFileInfo(live).absolutePath() + "/../Vorn/./Vorn.sqlite";
    const QString link = home + "/link.csv";
    ASSERT_TRUE(QFile::link(live, link));
    for (const QString& refused : {live, live + "-wal", live + "-shm", sameFileOtherSpelling, link}) {
        // The bytes are compared as well as the result, because a refusal that came after opening
        // the file for writing would already have emptied it.
        const QByteArray before = contents(refused);
        EXPECT_FALSE(db.exportCSV(refused)) << refused.toStdString();
        EXPECT_EQ(contents(refused), before) << refused.toStdString();
    }
    close();
    // Read from outside after closing, the file still has to be a working database with its one
    // track.
    EXPECT_EQ(cli("SELECT count(*) FROM tracks;"), "1");
}

TEST_F(DatabaseExport, ACopyIsACompleteDatabaseEvenWithAQuoteInItsPath) {
    db.registerItem(item(home + "/a.mp3"));
    db.addFolder("/Music");
    db.addHistory(item(home + "/a.mp3"), QDateTime::fromSecsSinceEpoch(10, Qt::UTC), 5, "A");
    // In SQL text the apostrophe would end a quoted path early and the semicolon would end the
    // statement, so this name fails unless the path is escaped or bound.
    const QString folder = home + "/Guns N' Roses; backup";
    QDir().mkpath(folder);
    const QString target = folder + "/Vorn Playout backup.sqlite";
    // Nothing waits for the writes first: the copy itself has to include rows that were added just
    // before it.
    ASSERT_TRUE(db.exportCopy(target));
    // The three counts are joined as text, so 111 means one track, one folder and one history
    // entry.
    EXPECT_EQ(sqliteCLI(target, "SELECT (SELECT count(*) FROM tracks) || (SELECT count(*) FROM folders) || "
                                "(SELECT count(*) FROM history);"),
              "111");
    EXPECT_EQ(sqliteCLI(target, "PRAGMA integrity_check;"), "ok");

    // A later copy replaces the earlier one; nothing is left beside it.
    db.registerItem(item(home + "/b.mp3"));
    ASSERT_TRUE(db.exportCopy(target));
    EXPECT_EQ(sqliteCLI(target, "SELECT count(*) FROM tracks;"), "2");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Vorn Playout backup.sqlite"});
}

TEST_F(DatabaseExport, AFailedCopyKeepsTheEarlierBackupAndTheLiveFileIsRefused) {
    db.registerItem(item(home + "/a.mp3"));
    const QString target = home + "/backup.sqlite";
    ASSERT_TRUE(db.exportCopy(target));
    const QByteArray earlier = contents(target);

    // The copy cannot be renamed over a folder: it fails, and leaves no half file.
    const QString blocked = home + "/blocked.sqlite";
    // The folder inside keeps the target from being empty, so it cannot simply be removed to make
    // room for the copy.
    QDir().mkpath(blocked + "/inside");
    EXPECT_FALSE(db.exportCopy(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    // The staging file is made beside its target, so a leftover would show up in this folder.
    EXPECT_EQ(QDir(home).entryList({"*.tmp"}, QDir::Files), QStringList());
    EXPECT_FALSE(db.exportCopy(home + "/missing folder/x.sqlite"));
    EXPECT_EQ(contents(target), earlier);

    const QString live = db.path();
    const QString sameFileOtherSpelling = QFileInfo(live).absolutePath() + "/../Vorn/./Vorn.sqlite";
    for (const QString& refused : {live, live + "-wal", live + "-shm", sameFileOtherSpelling}) {
        const QByteArray before = contents(refused);
        EXPECT_FALSE(db.exportCopy(refused)) << refused.toStdString();
        EXPECT_EQ(contents(refused), before);
    }
    EXPECT_EQ(db.allTracks().size(), 1);
}

TEST_F(DatabaseExport, StagingFilesOfStoppedOrFailedCopiesDoNotStay) {
    // 300 titles of 200 characters come to at least 60,000 bytes, which makes the copy too large
    // for the small disk further down.
    for (int i = 0; i < 300; ++i)
        db.registerItem(item(QStringLiteral("%1/%2.mp3").arg(home).arg(i), QString(200, QLatin1Char('t'))));
    // What a copy killed during VACUUM INTO leaves, beside files that only look alike.
    const QString stale = home + "/backup.sqlite.0f8fad5b-d9cb-469f-a165-70867728950e.tmp";
    const QString other = home + "/older.sqlite.1b4e28ba-2fa1-11d2-883f-0016d3cca427.tmp";
    const QStringList own{stale, stale + "-journal", other};
    // Each of these misses a part of the staging pattern, the database name or a valid UUID, and
    // has to survive the sweep.
    const QStringList foreign{home + "/notes.tmp", home + "/x.sqlite.not-a-uuid.tmp",
                              home + "/backup.sqlite.tmp"};
    for (const QString& file : own + foreign) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a copy");
    }
    ASSERT_TRUE(db.exportCopy(home + "/backup.sqlite"));
    for (const QString& file : own) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : foreign) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();

    // A copy onto a disk too small for it fails and leaves nothing behind.
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root in a private mount namespace";
    FaultMount mounts;
    const QString small = home + "/small";
    QDir().mkpath(small);
    ASSERT_TRUE(mounts.smallDisk(small, 64));
    EXPECT_FALSE(db.exportCopy(small + "/backup.sqlite"));
    // Hidden files are listed too, so a leftover with a leading dot would also be found.
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(DatabaseExport, MaintenanceChecksCompactsAndRecordsTheDate) {
    // Fixes the time before maintenance runs, so that the recorded date can be compared as a
    // literal text.
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
    for (int i = 0; i < 500; ++i) db.registerItem(item(QStringLiteral("%1/%2.mp3").arg(home).arg(i)));
    QStringList paths;
    for (int i = 0; i < 400; ++i) paths.append(QStringLiteral("%1/%2.mp3").arg(home).arg(i));
    // Deleting rows frees pages inside an SQLite file; the file itself shrinks when it is
    // compacted. Removing 400 of 500 tracks leaves enough free space for a visible difference.
    db.deleteTracks(paths);
    const TrackDatabase::MaintenanceResult result = db.maintenance();
    EXPECT_TRUE(result.integrityOK);
    EXPECT_GT(result.before, 0);
    EXPECT_LT(result.after, result.before);
    EXPECT_EQ(result.after, db.sizeOnDisk());
    // QFileInfo also reports size 0 for a missing file, so a removed log passes as well as an
    // emptied one.
    EXPECT_EQ(QFileInfo(db.path() + "-wal").size(), 0); // checkpointed
    EXPECT_EQ(db.allTracks().size(), 100);
    EXPECT_EQ(Settings::text(TrackDatabase::maintenanceSettingsKey), "2026-03-01T12:00:00.000Z");
}

TEST_F(DatabaseExport, AnIntegrityCheckThatIsNotOkIsReported) {
    for (int i = 0; i < 300; ++i)
        db.registerItem(item(QStringLiteral("%1/%2.mp3").arg(home).arg(i), "t", "a"));
    // Closed before the schema is edited from outside, so that the open() below reads the altered
    // definition.
    close();
    // An index that no longer agrees with its table: damage integrity_check finds.
    cli("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, 'filename', 'title') "
        "WHERE name = 'tracks_filename';");
    const TrackDatabase::MaintenanceResult result = open().maintenance();
    EXPECT_FALSE(result.integrityOK);
}

TEST_F(DatabaseExport, MaintenanceIsDueAfterThirtyDays) {
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    ManualClock clock(now);
    EXPECT_TRUE(db.maintenanceDue()); // never ran
    // A stored text that is not a date counts as never having run, so a damaged setting cannot
    // block maintenance for good.
    Settings::setText(TrackDatabase::maintenanceSettingsKey, "geen datum");
    EXPECT_TRUE(db.maintenanceDue());
    // The limit is strict: at exactly 30 days, 2,592,000 seconds, maintenance is not yet due, and
    // one second later it is.
    const std::pair<qint64, bool> ages[] = {{29 * 86400, false}, {30 * 86400, false}, {30 * 86400 + 1, true}};
    for (const auto& [age, due] : ages) {
        Settings::setText(TrackDatabase::maintenanceSettingsKey,
                          now.addSecs(-age).toString(Qt::ISODateWithMs));
        EXPECT_EQ(db.maintenanceDue(), due) << age;
    }
    // Not due: scheduling nothing, and closing does not wait.
    db.maintenanceIfDue();
    close();
}

TEST_F(DatabaseExport, ADueMaintenanceRunsTwentySecondsLaterWithoutHoldingTheCaller) {
    QElapsedTimer timer;
    timer.start();
    db.maintenanceIfDue();
    // The call may only schedule the run; waiting out the delay or doing the work here would
    // exceed 100 ms.
    EXPECT_LT(timer.elapsed(), 100);
    // The recorded date is the sign that the run took place. Polling stops after 40 seconds, so a
    // run that never comes fails the assertion below instead of hanging the suite.
    while (!Settings::contains(TrackDatabase::maintenanceSettingsKey) && timer.elapsed() < 40000)
        QThread::msleep(100);
    ASSERT_TRUE(Settings::contains(TrackDatabase::maintenanceSettingsKey));
    // Slightly under 20 seconds, to leave room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 19900);
    EXPECT_FALSE(db.maintenanceDue());
}

TEST_F(DatabaseExport, ClosingCallsOffAPendingMaintenanceRun) {
    db.maintenanceIfDue();
    db.maintenanceIfDue(); // each call decides by itself
    QElapsedTimer timer;
    timer.start();
    close();
    // Far below the twenty-second delay, so closing has to wake the waiting run rather than sit it
    // out.
    EXPECT_LT(timer.elapsed(), 2000);
    // No date recorded means that the run was dropped, not brought forward to the moment of
    // closing.
    EXPECT_FALSE(Settings::contains(TrackDatabase::maintenanceSettingsKey));
}

TEST_F(DatabaseExport, TheProgramsEndCallsOffMaintenanceForTheRestOfTheRun) {
    db.maintenanceIfDue();
    QElapsedTimer timer;
    timer.start();
    // Unlike close(), this leaves the database open, so the test can go on to ask for another run
    // and find it refused.
    db.callOffMaintenance();
    EXPECT_LT(timer.elapsed(), 2000);
    db.maintenanceIfDue(); // after the end, nothing more is scheduled
    QThread::sleep(21); // past the 20 s a due run waits
    EXPECT_FALSE(Settings::contains(TrackDatabase::maintenanceSettingsKey));
    EXPECT_TRUE(db.maintenanceDue());
}

TEST_F(DatabaseExport, CommandTextsNameTheDayTheFileAndTheSizes) {
    EXPECT_EQ(TrackDatabase::suggestedCopyName(QDate(2026, 3, 9)), "Vorn Playout backup 2026-03-09.sqlite");
    EXPECT_EQ(TrackDatabase::suggestedCSVName(QDate(2026, 3, 9)), "Vorn Playout bibliotheek 2026-03-09.csv");
    // Only the file name appears in the message, not its folder.
    EXPECT_EQ(TrackDatabase::exportStatus(true, home + "/x/Lijst.csv"),
              QString::fromUtf8("Geëxporteerd naar Lijst.csv"));
    EXPECT_EQ(TrackDatabase::exportStatus(false, home + "/x/Lijst.csv"), "Exporteren mislukt");
    // Sizes are shown in millions of bytes: 12300000 reads 12,3, where units of 1048576 bytes
    // would give 11,7. The comma comes from the Dutch locale set in SetUp.
    const QString fine = TrackDatabase::maintenanceStatus({12300000, 10100000, true});
    const QString damaged = TrackDatabase::maintenanceStatus({2000, 1000, false});
    EXPECT_TRUE(fine.startsWith(QString::fromUtf8("Database in orde · "))) << fine.toStdString();
    EXPECT_TRUE(fine.contains(QString::fromUtf8(" → "))) << fine.toStdString();
    EXPECT_TRUE(fine.contains("12,3") && fine.contains("10,1")) << fine.toStdString(); // Dutch number form
    EXPECT_TRUE(damaged.startsWith(QString::fromUtf8("Let op: database-controle gaf fouten · ")))
        << damaged.toStdString();
}
