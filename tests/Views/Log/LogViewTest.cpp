/*
 * Drives a log window with real clicks and keys against the log that the whole process shares, and
 * checks the rows, filter, scroll position, clipboard, opened folder and export sheet. Earlier
 * lines stay in that log, so the tests look at the last rows or at text of their own. Lines logged
 * before the window is built test how it fills; those logged afterwards test how it follows.
 * Buttons are found by their Dutch text, so the language must be set before a window is made.
 */
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/PathRoots.h"
#include "Core/TimeFormat.h"
#include "Library/TrackDatabase.h"
#include "Views/Kit/Theme.h"
#include "Views/Log/HistoryExportView.h"
#include "Views/Log/LogView.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Kind = AppLog::Kind;

namespace {

// Receives the addresses the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by name through the meta-object, so it must stay a slot called
    // open that takes a QUrl.
    void open(const QUrl& url) { urls << url; }
};

// The view is handed a reference to the database, so it has to go first. TearDown sees to that,
// and the order of the two members gives the same result.
class LogWindow : public ::testing::Test {
protected:
    const QString folder = TestEnvironment::home() + "/" + TestEnvironment::uniqueName("log");
    std::unique_ptr<TrackDatabase> database;
    std::unique_ptr<LogView> view;

    void SetUp() override {
        AppLanguage::shared().set("nl");
        // The folder must exist before the database is opened, as SQLite makes a file but not the
        // folder around it.
        QDir().mkpath(folder);
        database = TrackDatabase::openSeparate(folder + "/Vorn.sqlite");
    }
    void TearDown() override { view.reset(); }
    // Called by the test itself rather than by SetUp, so that a test can log lines before the
    // window exists. The exposure check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    LogView& make() {
        view = std::make_unique<LogView>(AppLog::shared(), *database);
        view->resize(900, 300);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    // One line of each kind, marked so this test's lines are told from earlier ones.
    QString logEachKind() {
        const QString mark = TestEnvironment::uniqueName("regel");
        // The order matters: info comes last, so it closes the unfiltered list, and the copy test
        // counts back from the end to reach control and error.
        for (const Kind kind : {Kind::air, Kind::control, Kind::warning, Kind::error, Kind::info})
            AppLog::shared().log(kind, mark + " " + AppLog::toString(kind));
        return mark;
    }
    // Matches the exact text of any push button in the window, so it also finds the folder and
    // export buttons. The text has to be in the current language.
    static QPushButton* segment(LogView& log, const QString& text) {
        for (QPushButton* button : log.findChildren<QPushButton*>())
            if (button->text() == text) return button;
        ADD_FAILURE() << "no segment " << text.toStdString();
        return nullptr;
    }
    static QList<Kind> shownKinds(LogView& log) {
        QList<Kind> kinds;
        for (int row = 0; row < log.lines().rowCount(); ++row) kinds << log.lines().line(row).kind;
        return kinds;
    }
    static QScrollBar* scroll(LogView& log) { return log.list()->verticalScrollBar(); }
};

TEST_F(LogWindow, SegmentsNarrowTheListAndInfoShowsOnlyUnderAll) {
    const QString mark = logEachKind();
    LogView& log = make();
    const struct {
        const char* segment;
        std::optional<Kind> kind;
    } segments[] = {{"On air", Kind::air}, {"Bediening", Kind::control}, {"Let op", Kind::warning}, {"Fouten", Kind::error}};
    for (const auto& s : segments) {
        QTest::mouseClick(segment(log, s.segment), Qt::LeftButton);
        EXPECT_EQ(log.lines().filter(), s.kind);
        const QList<Kind> kinds = shownKinds(log);
        // Must come before the checks below: an empty list would pass the count, 0 of 0, and would
        // make the last row -1.
        ASSERT_FALSE(kinds.isEmpty()) << s.segment;
        EXPECT_EQ(kinds.count(*s.kind), kinds.size()) << s.segment;
        EXPECT_EQ(log.lines().line(log.lines().rowCount() - 1).text, mark + " " + AppLog::toString(*s.kind));
    }
    QTest::mouseClick(segment(log, "Alles"), Qt::LeftButton);
    EXPECT_EQ(log.lines().filter(), std::nullopt);
    EXPECT_EQ(log.lines().rowCount(), AppLog::shared().lines().size());
    EXPECT_EQ(log.lines().line(log.lines().rowCount() - 1).text, mark + " INFO");
    EXPECT_TRUE(segment(log, "Alles")->isChecked());
    EXPECT_FALSE(segment(log, "Fouten")->isChecked());
}

TEST_F(LogWindow, RowsShowTimeKindLabelAndTextInTheirColours) {
    AppLog::shared().log(Kind::error, "<b>Kapot</b>");
    LogView& log = make();
    const int last = log.lines().rowCount() - 1;
    const AppLog::Line& line = log.lines().line(last);
    // Asks the model anew at each call, so the same cell can be read again after the language
    // changes.
    const auto cell = [&](int column, int role = Qt::DisplayRole) { return log.lines().data(log.lines().index(last, column), role); };
    EXPECT_EQ(cell(0).toString(), TimeFormat::wallSeconds(line.date));
    EXPECT_EQ(cell(0).toString().size(), 8);
    EXPECT_EQ(cell(1).toString(), "FOUT");
    EXPECT_EQ(cell(2).toString(), "<b>Kapot</b>"); // as typed: the list draws plain text
    EXPECT_EQ(cell(1, Qt::ForegroundRole).value<QColor>(), Theme::onAir());
    EXPECT_TRUE(cell(1, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(LogView::Lines::kindColour(Kind::air), Theme::ready());
    EXPECT_EQ(LogView::Lines::kindColour(Kind::warning), Theme::warn());
    EXPECT_EQ(LogView::Lines::kindColour(Kind::control), LogView::Lines::kindColour(Kind::info));
    EXPECT_NE(LogView::Lines::kindColour(Kind::control), Theme::ready());

    // The line was logged in Dutch, yet its label has to follow the language while the window is
    // open.
    AppLanguage::shared().set("en");
    EXPECT_EQ(cell(1).toString(), "ERROR");
    AppLanguage::shared().set("nl");
}

TEST_F(LogWindow, TheListFollowsTheNewestLineAlsoAtTheCap) {
    // More lines than the log holds, so it is full whatever earlier tests left in it.
    for (int i = 0; i < AppLog::maximumLines + 5; ++i) AppLog::shared().log(Kind::control, QStringLiteral("vulling %1").arg(i));
    LogView& log = make();
    QTest::qWait(20);
    EXPECT_EQ(scroll(log)->value(), 0); // a new window starts at the top
    // Without room to scroll, top and bottom would both be 0 and the checks on following would
    // prove nothing.
    ASSERT_GT(scroll(log)->maximum(), 0);
    // In a full log a new line takes the place of another, so the row count stays the same and
    // cannot show that something arrived.
    AppLog::shared().log(Kind::control, "nieuw");
    QApplication::processEvents();
    EXPECT_EQ(AppLog::shared().lines().size(), AppLog::maximumLines);
    EXPECT_EQ(log.lines().rowCount(), AppLog::maximumLines);
    EXPECT_EQ(log.lines().line(AppLog::maximumLines - 1).text, "nieuw");
    EXPECT_EQ(scroll(log)->value(), scroll(log)->maximum());

    // Under a filter a line of another kind still brings the last shown line into view.
    log.setFilter(Kind::control);
    // Back to the top, or the list would already be at the end and the warning would prove
    // nothing.
    scroll(log)->setValue(0);
    AppLog::shared().log(Kind::warning, "anders");
    QApplication::processEvents();
    EXPECT_EQ(scroll(log)->value(), scroll(log)->maximum());
    EXPECT_EQ(shownKinds(log).count(Kind::control), log.lines().rowCount());

    // A filter that matches nothing stays empty.
    log.setFilter(Kind::air);
    // Passes with no rows as well; the count taken next is what the hidden info line must leave
    // unchanged.
    for (int row = 0; row < log.lines().rowCount(); ++row) ASSERT_EQ(log.lines().line(row).kind, Kind::air);
    const int before = log.lines().rowCount();
    AppLog::shared().log(Kind::info, "niet te zien");
    EXPECT_EQ(log.lines().rowCount(), before);
}

TEST_F(LogWindow, SelectedLinesAreCopiedAndStaySelectedWhileLinesCome) {
    const QString mark = logEachKind();
    LogView& log = make();
    const int rows = log.lines().rowCount();
    QItemSelectionModel* selection = log.list()->selectionModel();
    // With five rows these are rows 1 and 3, control and error. The Rows flag takes in all
    // columns, which selectedRows needs to count a row.
    selection->select(log.lines().index(rows - 4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(log.lines().index(rows - 2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Arrives between selecting and copying. A model reset would clear the selection, and in a
    // full log the rows also move up, so the selection has to move with its lines.
    AppLog::shared().log(Kind::info, "erbij");
    EXPECT_EQ(selection->selectedRows().size(), 2);
    log.list()->setFocus();
    QTest::keyClick(log.list(), Qt::Key_C, Qt::ControlModifier);
    // Only the message texts are copied, in list order with a line break between them, without
    // time or label.
    EXPECT_EQ(QApplication::clipboard()->text(), mark + " BEDIENING\n" + mark + " FOUT");
}

TEST_F(LogWindow, TheFolderButtonOpensTheLogFolder) {
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    LogView& log = make();
    QTest::mouseClick(segment(log, "Logbestanden in Bestanden"), Qt::LeftButton);
    // The handler points at a local object, so it is removed before that object goes.
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(PathRoots::logs())});
    EXPECT_EQ(QFileInfo(AppLog::dayFilePath(QDateTime::currentDateTime())).absolutePath(), PathRoots::logs());
}

TEST_F(LogWindow, TheExportSheetStartsAfreshAtEveryOpening) {
    LogView& log = make();
    QTest::mouseClick(segment(log, "Speellijst exporteren…"), Qt::LeftButton);
    HistoryExportView* sheet = log.exportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    const HistoryExportView::Range defaults = sheet->range();
    // A range unlike the defaults, so that a sheet kept from the first opening would show at the
    // second.
    sheet->setRange({QDate(2020, 1, 1), QDate(2020, 1, 2)});
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    // The sheet is hidden at once, but the window may let go of it only when events run. From here
    // on the old pointer must not be used.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.exportSheet() == nullptr; }, 5000));
    log.openExport();
    ASSERT_NE(log.exportSheet(), nullptr);
    EXPECT_EQ(log.exportSheet()->range(), defaults);
    EXPECT_FALSE(log.exportSheet()->message());
}

} // namespace

#include "LogViewTest.moc"
