/*
 * Checks the export of played tracks to a semicolon-separated text file, in two layers. The first
 * tests call the view's static functions with hand-made history entries and compare bytes, totals,
 * names and date ranges, without a database. The later ones build the sheet on a database in a
 * folder of their own: plays are stored first, then the sheet reads a date range into its preview,
 * filters that into rows, and writes the rows to the path its file chooser returns. Language,
 * settings and log are shared by the whole process, so tests that depend on them set or measure
 * them first.
 */
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/TrackDatabaseTestSupport.h"
#include "Views/Kit/Theme.h"
#include "Views/Log/HistoryExportView.h"
#include "Views/Log/LogView.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using namespace vorn::test;
using Entry = TrackDatabase::HistoryEntry;

namespace {

// Builds a moment in the machine's own time zone. The 23-hour day expected further down exists
// only in a zone whose clocks go forward on 31 March 2024.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// The path is made from the title, so a special character in the title also turns up in the file
// name column and is tested there as well. The fixed start of 9:05:07 on 3 May shows that day,
// month, hour, minute and second are padded with zeros.
Entry entry(const QString& title, double played, double length = 240, const QString& category = {}) {
    Entry e;
    e.started = local(2024, 5, 3, 9, 5, 7);
    e.path = "/muziek/map/" + title + ".mp3";
    e.title = title;
    e.artist = "Artiest";
    e.album = "Album";
    e.year = "1999";
    e.category = category;
    e.played = played;
    e.length = length;
    e.player = "A";
    return e;
}

// The UTF-8 byte order mark is a literal of its own because D and a are hex digits: joined to the
// text, they would be read as part of the last \x escape.
const QByteArray header = "\xEF\xBB\xBF"
                          "Datum;Tijd;Artiest;Titel;Album;Jaar;Speelduur (s);Speelduur;Lengte (s);Rubriek;Bestand\n";

TEST(PlayedHistoryFile, HeaderAloneForNoRows) { EXPECT_EQ(HistoryExportView::fileText({}), header); }

TEST(PlayedHistoryFile, FieldsRoundedQuotedAndEndedWithALineFeed) {
    Entry stream = entry("Live", 300.5, 0);
    // A stream is written with its whole address, where a file shows only its last path part. The
    // address holds a semicolon, so it is also quoted.
    stream.path = "https://radio.example.org:8443/live.mp3?x=1;y=2";
    stream.isStream = true;
    stream.artist.clear();
    stream.album.clear();
    stream.year.clear();
    // Neither number can be written as whole seconds, so the play and length cells stay empty. In
    // the summary below, this entry still counts as one of the 3 lines but adds no time: 187.5 +
    // 200 = 387.5 seconds, shown as 6:27.
    Entry notANumber = entry("Vreemd", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
    // Finite, but far outside the range of any integer type; these cells must come out empty too,
    // not as an overflowed number.
    Entry huge = entry("Groot", 1e300, -1e300);
    // Semicolon, double quote, carriage return and line feed each force quotes around a field, and
    // an inner quote is doubled. A comma does not, since it separates nothing here.
    const QList<Entry> rows{entry("Song", 187.5),      entry("Kort", 0.4),          entry("A;B", 60),
                            entry("Zeg \"ja\"", 61),   entry("Regel\rterug", 62),   entry("Regel\nnieuw", 63),
                            entry("Komma, of zo", 64), stream,                      notANumber,
                            huge,                      entry("Min", -0.5, 2.5)};
    // The seconds column rounds halves away from zero, while the minutes column drops the
    // fraction: 187.5 gives 188 but 3:07, 300.5 gives 301 but 5:00, and -0.5 gives -1 but 0:00. A
    // length of 0 is written as 0, not left empty.
    const QByteArray expected = header +
                                "03-05-2024;09:05:07;Artiest;Song;Album;1999;188;3:07;240;;Song.mp3\n"
                                "03-05-2024;09:05:07;Artiest;Kort;Album;1999;0;0:00;240;;Kort.mp3\n"
                                "03-05-2024;09:05:07;Artiest;\"A;B\";Album;1999;60;1:00;240;;\"A;B.mp3\"\n"
                                "03-05-2024;09:05:07;Artiest;\"Zeg \"\"ja\"\"\";Album;1999;61;1:01;240;;\"Zeg \"\"ja\"\".mp3\"\n"
                                "03-05-2024;09:05:07;Artiest;\"Regel\rterug\";Album;1999;62;1:02;240;;\"Regel\rterug.mp3\"\n"
                                "03-05-2024;09:05:07;Artiest;\"Regel\nnieuw\";Album;1999;63;1:03;240;;\"Regel\nnieuw.mp3\"\n"
                                "03-05-2024;09:05:07;Artiest;Komma, of zo;Album;1999;64;1:04;240;;Komma, of zo.mp3\n"
                                "03-05-2024;09:05:07;;Live;;;301;5:00;0;Stream;\"https://radio.example.org:8443/live.mp3?x=1;y=2\"\n"
                                "03-05-2024;09:05:07;Artiest;Vreemd;Album;1999;;;;;Vreemd.mp3\n"
                                "03-05-2024;09:05:07;Artiest;Groot;Album;1999;;;;;Groot.mp3\n"
                                "03-05-2024;09:05:07;Artiest;Min;Album;1999;-1;0:00;3;;Min.mp3\n";
    EXPECT_EQ(HistoryExportView::fileText(rows), expected);
    // Rows end in a bare line feed on each platform; the lone carriage return inside a title must
    // not end up in front of one either.
    EXPECT_FALSE(HistoryExportView::fileText(rows).contains("\r\n"));
    // Not-a-number plays count nothing in the summary.
    EXPECT_EQ(HistoryExportView::summary({entry("a", 187.5), notANumber, entry("b", 200)}), "3 regels · 6:27 speeltijd");
}

TEST(PlayedHistoryFile, TheEnglishInterfaceWritesTheSameHeaderAndStream) {
    Entry stream = entry("Live", 10);
    stream.isStream = true;
    const QByteArray dutch = HistoryExportView::fileText({stream});
    AppLanguage::shared().set("en");
    const QByteArray english = HistoryExportView::fileText({stream});
    const QString name = HistoryExportView::proposedName({QDate(2024, 5, 1), QDate(2024, 5, 31)});
    // The language is shared by the process, so it goes back to Dutch here; the Dutch file name
    // expected below depends on it.
    AppLanguage::shared().set("nl");
    EXPECT_EQ(english, dutch);
    EXPECT_EQ(name, "Played list 2024-05-01 to 2024-05-31.csv");
    EXPECT_EQ(HistoryExportView::proposedName({QDate(2024, 5, 1), QDate(2024, 5, 31)}),
              "Speellijst 2024-05-01 tot 2024-05-31.csv");
}

TEST(PlayedHistoryFile, MusicOnlyAndTheShortestPlay) {
    Entry stream = entry("Stream", 100);
    stream.isStream = true;
    // Only the first entry passes both filters: it has no category, is no stream and lasts exactly
    // 30 seconds. The limit is inclusive, so 30 stays and 29.9 goes.
    const QList<Entry> all{entry("Muziek", 30), entry("Jingle", 100, 10, "Jingle"), entry("Praatje", 100, 60, "Voice track"),
                           stream, entry("Kort", 29.9)};
    QStringList kept;
    for (const Entry& e : HistoryExportView::filtered(all, true, 30)) kept << e.title;
    EXPECT_EQ(kept, QStringList{"Muziek"});
    kept.clear();
    for (const Entry& e : HistoryExportView::filtered(all, false, 30)) kept << e.title;
    EXPECT_EQ(kept, QStringList({"Muziek", "Jingle", "Praatje", "Stream"}));
    // A minimum of 0 with music only switched off lets all five through.
    EXPECT_EQ(HistoryExportView::filtered(all, false, 0).size(), 5);
}

TEST(PlayedHistoryFile, MonthsAndQuarters) {
    using Range = HistoryExportView::Range;
    EXPECT_EQ(HistoryExportView::previousQuarter(QDate(2024, 5, 15)), (Range{QDate(2024, 1, 1), QDate(2024, 3, 31)}));
    // From the first quarter the previous one lies in the year before.
    EXPECT_EQ(HistoryExportView::previousQuarter(QDate(2024, 2, 29)), (Range{QDate(2023, 10, 1), QDate(2023, 12, 31)}));
    EXPECT_EQ(HistoryExportView::previousQuarter(QDate(2024, 12, 31)), (Range{QDate(2024, 7, 1), QDate(2024, 9, 30)}));
    // February has no 31st, so the month must be found from its first day or clamped; 2024 is a
    // leap year and it ends on the 29th.
    EXPECT_EQ(HistoryExportView::month(QDate(2024, 3, 31), -1), (Range{QDate(2024, 2, 1), QDate(2024, 2, 29)}));
    EXPECT_EQ(HistoryExportView::month(QDate(2024, 5, 15), 0), (Range{QDate(2024, 5, 1), QDate(2024, 5, 31)}));
    EXPECT_EQ(HistoryExportView::month(QDate(2024, 1, 10), -1), (Range{QDate(2023, 12, 1), QDate(2023, 12, 31)}));
    // A day runs from its start to the next day's start, 23 hours across the change to summer time.
    EXPECT_EQ(HistoryExportView::rangeStart(QDate(2024, 3, 31)), local(2024, 3, 31, 0));
    EXPECT_EQ(HistoryExportView::rangeEnd(QDate(2024, 3, 31)), local(2024, 4, 1, 0));
    // secsTo counts the time that really passes, so the skipped hour shows: 23 × 3600 = 82,800
    // seconds instead of 86,400.
    EXPECT_EQ(HistoryExportView::rangeStart(QDate(2024, 3, 31)).secsTo(HistoryExportView::rangeEnd(QDate(2024, 3, 31))), 23 * 3600);
}

// ---- the sheet on a real database ---------------------------------------------------

QPushButton* button(const QWidget& parent, const QString& text) {
    // Searches all descendants by visible label, so the text passed must be in the language the
    // sheet was built in; SetUp fixes that to Dutch.
    for (QPushButton* found : parent.findChildren<QPushButton*>())
        if (found->text() == text) return found;
    // ADD_FAILURE marks the test as failed without ending it, so the caller still gets the null
    // pointer.
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

class ExportSheet : public ::testing::Test {
protected:
    // Fixes today at 20 May 2024. The opening range of 20 April to 20 May and the result of "Deze
    // maand" both follow from this date.
    ManualClock clock{local(2024, 5, 20, 10)};
    const QString folder = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("export");
    std::unique_ptr<TrackDatabase> database;

    void SetUp() override {
        // The sheet stores its filters as soon as they change, so values left by an earlier test
        // would replace the defaults of music only and 30 seconds.
        Settings::remove(HistoryExportView::Keys::musicOnly);
        Settings::remove(HistoryExportView::Keys::minSeconds);
        AppLanguage::shared().set("nl");
        QDir().mkpath(folder);
        database = TrackDatabase::openSeparate(folder + "/Vorn.sqlite");
    }
    // Stores one play of a 240-second file. For a category the item is registered first and the
    // category is then set by path, which must be the same path as in the item's URL. Without a
    // category that step is skipped and only the history gets a line.
    void play(const QString& title, const QDateTime& at, double played, const QString& category = {}) {
        PlaylistItem item(QUrl::fromLocalFile(folder + "/" + title + ".mp3"), title, "Artiest", 240);
        if (!category.isEmpty()) {
            database->registerItem(item);
            database->setCategory({folder + "/" + title + ".mp3"}, category);
        }
        database->addHistory(item, at, played, "A");
    }
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of stopping the test.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ExportSheet, TheToDayIsIncludedWholeAcrossTheChangeToSummerTime) {
    // The five plays sit on the edges of the day: one second before midnight falls out, midnight
    // itself counts, 23:59:59 counts, and the next midnight falls out. The start is inclusive and
    // the end exclusive.
    play("Voor", local(2024, 3, 30, 23, 59, 59), 60);
    play("Begin", local(2024, 3, 31, 0, 0, 0), 60);
    play("Na de sprong", local(2024, 3, 31, 3, 0, 0), 60);
    play("Laatste", local(2024, 3, 31, 23, 59, 59), 60);
    play("Volgende dag", local(2024, 4, 1, 0, 0, 0), 60);
    HistoryExportView sheet(*database);
    sheet.setRange({QDate(2024, 3, 31), QDate(2024, 3, 31)});
    QStringList titles;
    for (const Entry& e : sheet.rows()) titles << e.title;
    EXPECT_EQ(titles, QStringList({"Begin", "Na de sprong", "Laatste"}));
    // "from" after "to": nothing, and nothing to export.
    sheet.setRange({QDate(2024, 4, 1), QDate(2024, 3, 31)});
    EXPECT_TRUE(sheet.rows().isEmpty());
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    EXPECT_EQ(sheet.summaryLabel()->text(), "0 regels · 0:00 speeltijd");
}

TEST_F(ExportSheet, StartsAtItsDefaultsFollowsTheFiltersAtOnceAndSaves) {
    // Twelve plays of 200 seconds on the even days 2 to 24 May. Those after the 20th lie past the
    // opening range and come in only with the whole month.
    for (int day = 1; day <= 12; ++day) play(QStringLiteral("Nummer %1").arg(day), local(2024, 5, day * 2, 8), 200);
    play("Jingle", local(2024, 5, 3, 8), 100, "Jingle");
    play("Te kort", local(2024, 5, 3, 9), 29);
    HistoryExportView sheet(*database);
    sheet.show();
    EXPECT_EQ(sheet.range(), (HistoryExportView::Range{QDate(2024, 4, 20), QDate(2024, 5, 20)}));
    EXPECT_FALSE(sheet.message());
    EXPECT_TRUE(sheet.musicOnlyBox()->isChecked());
    EXPECT_EQ(sheet.minSecondsBox()->value(), 30);
    EXPECT_EQ(sheet.minSecondsBox()->singleStep(), 5);
    EXPECT_EQ(sheet.minSecondsBox()->maximum(), 120);

    QTest::mouseClick(button(sheet, "Deze maand"), Qt::LeftButton);
    EXPECT_EQ(sheet.range(), (HistoryExportView::Range{QDate(2024, 5, 1), QDate(2024, 5, 31)}));
    // The preview holds everything read for the range: 12 + jingle + short play = 14. The rows are
    // what the filters leave of it, 12 × 200 = 2,400 seconds, or 40:00.
    EXPECT_EQ(sheet.preview().size(), 14);
    EXPECT_EQ(sheet.rows().size(), 12);
    EXPECT_EQ(sheet.summaryLabel()->text(), "12 regels · 40:00 speeltijd");

    // The filters change the rows without a new read.
    database->addHistory(PlaylistItem(QUrl::fromLocalFile(folder + "/laat.mp3"), "Laat", "A", 100), local(2024, 5, 4), 100, "B");
    sheet.musicOnlyBox()->setChecked(false);
    // The play just added lies within May, so a new read would have made this 15.
    EXPECT_EQ(sheet.preview().size(), 14);
    // The jingle joins the twelve; the 29-second play follows only when the minimum drops to 0.
    EXPECT_EQ(sheet.rows().size(), 13);
    sheet.minSecondsBox()->setValue(0);
    EXPECT_EQ(sheet.rows().size(), 14);
    EXPECT_EQ(Settings::flag(HistoryExportView::Keys::musicOnly), false);
    EXPECT_EQ(Settings::integer(HistoryExportView::Keys::minSeconds), 0);
    // Both filters go back to their defaults so that the export below has 12 rows again.
    sheet.musicOnlyBox()->setChecked(true);
    sheet.minSecondsBox()->setValue(30);

    QString proposed;
    // Takes the place of the file dialog: it gets the proposed name and returns the full path to
    // write, and an empty string means cancelled.
    sheet.chooseFile = [&](QWidget*, const QString& name) {
        proposed = name;
        return folder + "/" + name;
    };
    QTest::mouseClick(sheet.exportButton(), Qt::LeftButton);
    EXPECT_EQ(proposed, "Speellijst 2024-05-01 tot 2024-05-31.csv");
    const QString target = folder + "/" + proposed;
    EXPECT_EQ(sheet.message(), "Bewaard: Speellijst 2024-05-01 tot 2024-05-31.csv (12 regels)");
    EXPECT_EQ(sheet.messageLabel()->palette().color(QPalette::WindowText), Theme::ready());
    // A child widget counts as visible only while its window is shown, hence the show() at the
    // start.
    EXPECT_TRUE(sheet.messageLabel()->isVisible());
    const QByteArray written = read(target);
    EXPECT_TRUE(written.startsWith(header));
    // One line feed for the header and one for each of the 12 rows; no field here contains a line
    // feed of its own.
    EXPECT_EQ(written.count('\n'), 13);
    EXPECT_EQ(written, HistoryExportView::fileText(sheet.rows()));
    EXPECT_EQ(AppLog::shared().lines().last().text, "Speellijst geëxporteerd: Speellijst 2024-05-01 tot 2024-05-31.csv");
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::info);

    // Cancelled: nothing written, the message stays.
    QFile::remove(target);
    sheet.chooseFile = [](QWidget*, const QString&) { return QString(); };
    // The target was removed first, so a file found there now could only come from this cancelled
    // export.
    sheet.exportRows();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(sheet.message(), "Bewaard: Speellijst 2024-05-01 tot 2024-05-31.csv (12 regels)");
}

TEST_F(ExportSheet, AFailedSaveSaysSoInTheAlarmColourAndLeavesTheOldFile) {
    play("Nummer", local(2024, 5, 10), 200);
    HistoryExportView sheet(*database);
    sheet.show();
    // The log is shared with earlier tests, so the check compares line counts before and after
    // instead of expecting an empty log.
    const int logged = int(AppLog::shared().lines().size());
    // The parent folders do not exist, so the file cannot be created.
    const QString missingFolder = folder + "/bestaat/niet/uit.csv";
    sheet.chooseFile = [&](QWidget*, const QString&) { return missingFolder; };
    sheet.exportRows();
    // An ASSERT, because the lines below dereference the optional message.
    ASSERT_TRUE(sheet.message());
    EXPECT_TRUE(sheet.message()->startsWith("Bewaren mislukt: ")) << sheet.message()->toStdString();
    // Something must follow the fixed prefix: the reason for the failure.
    EXPECT_GT(sheet.message()->size(), QString("Bewaren mislukt: ").size());
    EXPECT_EQ(sheet.messageLabel()->palette().color(QPalette::WindowText), Theme::onAir());
    EXPECT_EQ(int(AppLog::shared().lines().size()), logged); // nothing logged
    // The long message does not push what lies under it out of the sheet.
    QCoreApplication::processEvents();
    // Waits until pending events, including layout requests, are handled. Then each visible label
    // must end within the sheet's height, and a wrapped one must be as tall as its text needs at
    // its present width.
    for (const QLabel* text : sheet.findChildren<QLabel*>()) {
        if (!text->isVisible()) continue;
        EXPECT_LE(text->geometry().bottom(), sheet.height()) << text->text().toStdString();
        if (text->wordWrap()) EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
    }

    // The skip leaves the test here; the checks above have already run and a failure in them still
    // counts.
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root in a private mount namespace";
    const QString locked = folder + "/vast";
    QDir().mkpath(locked);
    {
        // The inner block closes the file, so the old content is written out before the folder
        // becomes read-only.
        QFile old(locked + "/uit.csv");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("oude inhoud");
    }
    FaultMount mounts;
    // Root passes over permission bits on files and folders, so only a read-only mount makes the
    // write fail here.
    ASSERT_TRUE(mounts.readOnly(locked));
    sheet.chooseFile = [&](QWidget*, const QString&) { return locked + "/uit.csv"; };
    sheet.exportRows();
    EXPECT_TRUE(sheet.message()->startsWith("Bewaren mislukt: "));
    mounts.release();
    EXPECT_EQ(read(locked + "/uit.csv"), "oude inhoud");
}

TEST_F(ExportSheet, ADatabaseThatIsNotOpenGivesNothingToExport) {
    const QString garbage = folder + "/kapot.sqlite";
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header, so 8,192 times the letter x cannot be opened as a
    // database. The close that follows makes sure the bytes are on disk before the open.
    file.write(QByteArray(8192, 'x'));
    file.close();
    auto broken = TrackDatabase::openSeparate(garbage);
    HistoryExportView sheet(*broken);
    sheet.show();
    // openSeparate still hands back an object for such a file, and the sheet treats it as an empty
    // history: no rows, no export and no error message.
    EXPECT_TRUE(sheet.preview().isEmpty());
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    EXPECT_FALSE(sheet.message());
}

} // namespace
