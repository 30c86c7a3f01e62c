/*
 * Drives the download tab of the events window with clicks and key presses, then compares what the
 * widgets show with the fetcher's job list, downloads.json and the keyring. FetchTab opens the
 * window late, so a test can put jobs or secrets in place first. The fetcher holds the jobs: the
 * list and the editor both change them there and both follow changes made there. Passwords are
 * looked up outside the program with secret-tool, because the job file must not contain them.
 */
#include "EventsTestSupport.h"

#include "Core/AppLog.h"
#include "Core/Keychain.h"
#include "Views/Events/FetchEditor.h"
#include "Views/Events/FetchListModel.h"
#include "Views/Events/FetchView.h"
#include "Views/Events/StepperBox.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/Theme.h"
#include "support/KeyringSession.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// Reads the keyring through a separate process, so the answer does not depend on the program's own
// Keychain code. Empty output can mean an absent secret, an empty one or a tool that did not run,
// so a check for "" says no more than that no text came back.
QByteArray lookup(const QString& account) {
    QProcess tool;
    tool.start("secret-tool", {"lookup", "service", "nl.vorn.playout", "account", account});
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
}

// Stores raw bytes, as another program could, past the program's own UTF-8 writer.
void storeRaw(const QString& account, const QByteArray& secret) {
    QProcess tool;
    tool.start("secret-tool", {"store", "--label=raw", "service", "nl.vorn.playout", "account", account});
    tool.waitForStarted(10000);
    tool.write(secret);
    // secret-tool reads the secret until its input ends; with the channel left open it would keep
    // waiting and the wait below would run out.
    tool.closeWriteChannel();
    tool.waitForFinished(10000);
    // A failed ASSERT returns from this helper only, and the calling test goes on. That is why the
    // caller checks with Keychain::read that the stored bytes really count as unreadable.
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
}

// Fixture that puts the events window on its download tab and gives tests short ways to the tab,
// its editor and the first job.
class FetchTab : public EventsWindow {
protected:
    void SetUp() override {
        EventsWindow::SetUp();
        // Stored before the window exists, because tab() opens it later and the choice of tab has
        // to be there by then.
        Settings::setInteger(EventsView::tabKey, 1);
    }
    // Opens the window on the first call and returns the same view's tab after that, so whatever a
    // test sets up before this call is present when the window appears.
    FetchView& tab() {
        if (!view) open();
        return *view->fetchView();
    }
    // Adds the job behind those already there and selects it by id, which binds the editor to it.
    // The job is in the fetcher before tab() may open the window. Tests keep the returned
    // reference across later selections, so they count on the tab having one editor that is bound
    // again and not replaced.
    FetchEditor& editing(const FetchJob& job) {
        QList<FetchJob> jobs = fetcher->jobs();
        jobs.append(job);
        fetcher->setJobs(jobs);
        tab().select(job.id);
        return *tab().editor();
    }
    // Reads the fetcher's list anew at each call, so it shows the state after the last edit. It
    // needs at least one job, and the reference should not be kept across a change of the list.
    const FetchJob& first() const { return fetcher->jobs().constFirst(); }
    // Asks whether the widget would be visible if its window were, so a row counts as hidden when
    // it or a parent within the window is hidden, whether or not the window itself is on screen.
    static bool shows(QWidget* widget) { return widget->isVisibleTo(widget->window()); }
};

TEST_F(FetchTab, PlusTwiceGivesTwoNewJobsAndSelectsTheSecond) {
    FetchView& pane = tab();
    EXPECT_EQ(pane.model()->rowCount(), 0);
    EXPECT_FALSE(pane.removeButton()->isEnabled());
    EXPECT_EQ(pane.pane()->currentIndex(), 0) << "the explanation";
    pane.addButton()->click();
    pane.addButton()->click();
    ASSERT_EQ(fetcher->jobs().size(), 2);
    EXPECT_EQ(titles(pane.model()), (QStringList{"Nieuw", "Nieuw"}));
    // Both jobs have the same name, so selection and editor have to go by id; a lookup by title
    // would find the first one.
    EXPECT_NE(fetcher->jobs()[0].id, fetcher->jobs()[1].id);
    EXPECT_EQ(pane.selection(), fetcher->jobs()[1].id);
    EXPECT_EQ(pane.list()->currentIndex().row(), 1);
    EXPECT_EQ(pane.editor()->boundID(), fetcher->jobs()[1].id);
    EXPECT_EQ(pane.pane()->currentWidget(), pane.editor());
    EXPECT_EQ(stored("downloads.json").size(), 2);

    clickRow(pane.list(), 0);
    EXPECT_EQ(pane.editor()->boundID(), fetcher->jobs()[0].id);
    pane.removeButton()->click();
    EXPECT_EQ(fetcher->jobs().size(), 1);
    // Removing the chosen job clears the selection and does not move it to the job that is left,
    // so the pane goes back to the explanation.
    EXPECT_FALSE(pane.selection());
    EXPECT_EQ(pane.pane()->currentIndex(), 0);
}

TEST_F(FetchTab, ThePasswordLivesInTheKeychainOnly) {
    // Called for its effect: the keyring has to be up before the editor reads or writes a
    // password.
    KeyringSession::shared();
    FetchView& pane = tab();
    pane.addButton()->click();
    FetchEditor& editor = *pane.editor();
    const QString account = first().passwordAccount();
    // QUuid gives lower-case hex digits, so the upper-casing is part of the account name. Written
    // otherwise, the name would no longer match secrets stored earlier.
    EXPECT_EQ(account, "fetch." + first().id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(shows(editor.passwordRow()));
    editor.userField()->setFocus();
    QTest::keyClicks(editor.userField(), "news");
    EXPECT_EQ(first().user, "news");
    // The row appears as soon as there is a user name, with no need to leave the field.
    ASSERT_TRUE(shows(editor.passwordRow()));
    QLineEdit* password = editor.passwordField();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setFocus();
    QTest::keyClicks(password, "pw");
    // The password is in the keyring right after the last key, without Enter or a change of focus.
    EXPECT_EQ(lookup(account), "pw");
    EXPECT_FALSE(readFile("downloads.json").contains("pw"));
    // Guards the check above, which would also pass if the file were missing or empty.
    EXPECT_FALSE(readFile("downloads.json").isEmpty());
    EXPECT_TRUE(password->toolTip().isEmpty());

    // Another job shows its own password; coming back shows this one again.
    pane.addButton()->click();
    EXPECT_TRUE(password->text().isEmpty());
    clickRow(pane.list(), 0);
    EXPECT_EQ(password->text(), "pw");
    // Filling the field while switching jobs must not count as typing; otherwise the empty field
    // of the second job could have overwritten a secret.
    EXPECT_EQ(lookup(account), "pw");

    password->selectAll();
    QTest::keyClick(password, Qt::Key_Backspace);
    EXPECT_EQ(lookup(account), "");
    QTest::keyClicks(password, "geheim");
    pane.removeButton()->click();
    EXPECT_EQ(lookup(account), "geheim") << "a deleted job's password stays";
}

TEST_F(FetchTab, APasswordThatCannotBeReadIsShownEmptyAndKept) {
    KeyringSession::shared();
    FetchJob job;
    job.user = "news";
    // The bytes ff and fe cannot occur in UTF-8, so this secret exists but does not decode. The
    // length 5 counts three such bytes and the two letters.
    storeRaw(job.passwordAccount(), QByteArray("\xff\xfe\x80pw", 5));
    ASSERT_TRUE(Keychain::read(job.passwordAccount()).failed);
    FetchEditor& editor = editing(job);
    EXPECT_TRUE(shows(editor.passwordRow()));
    EXPECT_TRUE(editor.passwordField()->text().isEmpty());
    editor.nameField()->setFocus();
    QTest::keyClick(editor.nameField(), Qt::Key_End); // a chosen job's name shows from its start
    QTest::keyClicks(editor.nameField(), " 2");
    // Editing the name saves the job, but the password field, empty for want of a readable secret,
    // must not be written back over the stored bytes.
    EXPECT_EQ(lookup(job.passwordAccount()), QByteArray("\xff\xfe\x80pw", 5));

    // Without a keyring the field is empty; typing is named once in the log, never the text.
    tab().select(std::nullopt);
    KeyringSession::shared().stop();
    tab().select(job.id);
    EXPECT_TRUE(editor.passwordField()->text().isEmpty());
    // The log is shared, so only the lines added from here on are compared. Three typed letters
    // have to give a single line.
    const qsizetype before = AppLog::shared().lines().size();
    editor.passwordField()->setFocus();
    QTest::keyClicks(editor.passwordField(), "abc");
    QStringList logged;
    for (qsizetype i = before; i < AppLog::shared().lines().size(); ++i) logged << AppLog::shared().lines()[i].text;
    EXPECT_EQ(logged, QStringList{"Wachtwoord van “Nieuw 2” niet bewaard: de sleutelbos is niet bereikbaar"});
}

TEST_F(FetchTab, FixedTimesShowSortedAndStayInTheOrderAdded) {
    FetchJob job;
    job.hourly = false;
    FetchEditor& editor = editing(job);
    EXPECT_FALSE(shows(editor.minuteStepper()));
    EXPECT_TRUE(shows(editor.timesArea()));
    EXPECT_EQ(editor.newTimeField()->time(), QTime(9, 0));
    for (const QTime& time : {QTime(18, 30), QTime(7, 15), QTime(9, 0), QTime(9, 0)}) {
        editor.newTimeField()->setTime(time);
        editor.addTimeButton()->click();
    }
    // Stored as seconds since midnight in the order added: 18:30 is 18 * 3600 + 30 * 60 = 66600.
    // The second 09:00 is dropped as a duplicate.
    EXPECT_EQ(first().times, (QList<int>{66600, 26100, 32400}));
    QStringList shown;
    for (QLabel* label : editor.timeLabels()) shown << label->text();
    EXPECT_EQ(shown, (QStringList{"07:15", "09:00", "18:30"}));
    EXPECT_EQ(editor.newTimeField()->time(), QTime(9, 0)) << "the last time picked stays";
    ASSERT_EQ(editor.timeRemoveButtons().size(), 3);
    // The buttons follow the sorted rows, not the stored order. Button 0 belongs to 07:15, so
    // 26100 goes, although 66600 is first in the stored list.
    editor.timeRemoveButtons()[0]->click();
    EXPECT_EQ(first().times, (QList<int>{66600, 32400}));
    EXPECT_EQ(FetchEditor::timeText(32400), "09:00");

    editor.hourlyPicker()->segment(0)->click();
    EXPECT_TRUE(first().hourly);
    EXPECT_TRUE(shows(editor.minuteStepper()));
}

TEST_F(FetchTab, ATypedTimeIsAddedAsTyped) {
    FetchJob job;
    job.hourly = false;
    FetchEditor& editor = editing(job);
    QTimeEdit* field = editor.newTimeField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "13:52");
    // The click follows the last digit with no Enter or change of focus in between, so the add has
    // to take the time as it stands in the field: 13:52 becomes 46800 + 3120 = 49920 seconds.
    editor.addTimeButton()->click();
    EXPECT_EQ(first().times, QList<int>{13 * 3600 + 52 * 60});
}

TEST_F(FetchTab, TheNextRunShowsItsTimeOfDayOnly) {
    FetchJob job;
    job.hourly = false;
    job.times = {7 * 3600};
    FetchEditor& editor = editing(job);
    EXPECT_EQ(editor.nextLine()->text(), "Volgende keer: 07:00") << "tomorrow morning";
    EXPECT_TRUE(shows(editor.nextLine()));
    // A new job has all seven days on and each click toggles one, so one round leaves none.
    // Without a day there is no next run, and the line is hidden.
    for (int day = 0; day < 7; ++day) editor.dayButton(day)->click();
    EXPECT_TRUE(first().days.isEmpty());
    EXPECT_FALSE(shows(editor.nextLine()));
    editor.allDaysButton()->click();
    EXPECT_EQ(first().days.size(), 7);
}

TEST_F(FetchTab, FetchNowRunsTheJobAndTheRowShowsItsProgress) {
    QTcpServer silent; // accepts and never answers
    // Listening without a port lets the system pick a free one, which serverPort() later puts into
    // the typed address.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    FetchJob job;
    FetchEditor& editor = editing(job);
    // Without an address there is nothing to fetch, but the target path is known already, so
    // revealing it is allowed.
    EXPECT_FALSE(editor.fetchNowButton()->isEnabled());
    EXPECT_TRUE(editor.revealButton()->isEnabled());
    editor.revealButton()->click();
    EXPECT_EQ(revealed, QStringList{first().targetURL().toLocalFile()});
    editor.addressField()->setFocus();
    QTest::keyClicks(editor.addressField(), QStringLiteral("http://127.0.0.1:%1/nieuws.mp3").arg(silent.serverPort()));
    ASSERT_TRUE(editor.fetchNowButton()->isEnabled());
    editor.fetchNowButton()->click();
    EXPECT_TRUE(fetcher->running().contains(job.id));
    EXPECT_FALSE(editor.fetchNowButton()->isEnabled());
    QProgressBar* progress = tab().progressIndicator(job.id);
    ASSERT_TRUE(progress);
    // A minimum and maximum of 0 make QProgressBar show a busy bar. The silent server has sent no
    // size to measure against.
    EXPECT_EQ(progress->maximum(), 0) << "indeterminate";
    // During a run the bar takes the place of the status icon, so the row gives no decoration.
    EXPECT_TRUE(tab().model()->index(0, 0).data(Qt::DecorationRole).isNull());
    // The bar gets its place in the row while events are handled, so its geometry is checked only
    // after a short wait.
    QTest::qWait(50);
    EXPECT_TRUE(tab().list()->viewport()->geometry().contains(progress->geometry().center()));
}

TEST_F(FetchTab, TheRowAndTheStatusShowTheLastOutcome) {
    FetchJob job;
    // A job that has never run has no symbol; lastOK is still false here, so lastRun has to be
    // looked at before it.
    EXPECT_EQ(FetchListModel::statusSymbol(job, false), "");
    job.lastRun = at(8, 55);
    job.lastResult = "Geen audiobestand";
    EXPECT_EQ(FetchListModel::statusSymbol(job, false), "exclamationmark.triangle.fill");
    EXPECT_EQ(FetchListModel::statusSymbol(job, true), "");
    FetchEditor& editor = editing(job);
    EXPECT_EQ(editor.lastRunLabel()->text(), "08:55 · Geen audiobestand");
    EXPECT_EQ(editor.lastRunLabel()->palette().color(QPalette::WindowText), Theme::warn());
    EXPECT_FALSE(tab().model()->index(0, 0).data(Qt::DecorationRole).isNull());
    job.lastOK = true;
    // Replaces the job under the same id without selecting it again; the bound editor and the row
    // must pick up the new outcome by themselves.
    fetcher->setJobs({job});
    EXPECT_EQ(FetchListModel::statusSymbol(job, false), "checkmark.circle.fill");
    EXPECT_FALSE(tab().model()->index(0, 0).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(editor.lastRunLabel()->palette().color(QPalette::WindowText), Theme::ready());
    fetcher->setJobs({FetchJob(job)});
    FetchJob never;
    fetcher->setJobs({never});
    tab().select(never.id);
    EXPECT_FALSE(shows(editor.lastRunRow()));
}

TEST_F(FetchTab, StepperLimitsAndHandEditedValues) {
    FetchJob job;
    job.minute = 5;
    FetchEditor& editor = editing(job);
    EXPECT_EQ(editor.minuteStepper()->text(), "Om :05");
    editor.minuteStepper()->setValue(59);
    // A step up at the limit keeps the value: 59 does not wrap to 0, and 600 and 0 hold for the
    // length in the same way.
    QTest::keyClick(editor.minuteStepper(), Qt::Key_Up);
    EXPECT_EQ(first().minute, 59);
    editor.lengthStepper()->setValue(600);
    QTest::keyClick(editor.lengthStepper(), Qt::Key_Up);
    EXPECT_EQ(first().minSeconds, 600);
    EXPECT_EQ(editor.lengthStepper()->text(), "Minstens 600 s lang");
    editor.lengthStepper()->setValue(0);
    QTest::keyClick(editor.lengthStepper(), Qt::Key_Down);
    EXPECT_EQ(first().minSeconds, 0);

    // A hand-edited file: shown as stored, and written only by the user's own step.
    FetchJob odd = first();
    odd.minute = 99;
    odd.minSeconds = 1e300;
    fetcher->setJobs({odd});
    // Taken after setJobs has saved, so the comparison further down shows that merely selecting
    // the job writes nothing.
    const QByteArray file = readFile("downloads.json");
    tab().select(std::nullopt);
    tab().select(odd.id);
    EXPECT_EQ(editor.minuteStepper()->text(), "Om :99");
    EXPECT_EQ(editor.lengthStepper()->text(), "Minstens 1e+300 s lang");
    EXPECT_EQ(readFile("downloads.json"), file);
    editor.lengthStepper()->stepDown();
    // The step starts from the limit and not from the stored 1e300: first 600, then 5 off, which
    // gives 595.
    EXPECT_EQ(first().minSeconds, 595);
}

TEST_F(FetchTab, KiesStoresTheChosenTargetAndCancelKeepsIt) {
    FetchJob job;
    job.name = "Nieuws";
    FetchEditor& editor = editing(job);
    const QString automatic = first().targetURL().toLocalFile();
    EXPECT_TRUE(automatic.endsWith("/Downloads/Nieuws.mp3"));
    EXPECT_EQ(editor.targetLabel()->fullText(), automatic);
    editor.chooseButton()->click();
    EXPECT_EQ(proposedTargets, QStringList{automatic});
    // The choice is cancelled while saveAnswer is unset. The target stays empty, which keeps the
    // path made from the job's name; storing the proposed path would fix it in place.
    EXPECT_TRUE(first().target.isEmpty());
    saveAnswer = "/srv/audio/nieuws-vast.mp3";
    editor.chooseButton()->click();
    EXPECT_EQ(first().target, "/srv/audio/nieuws-vast.mp3");
    EXPECT_EQ(editor.targetLabel()->fullText(), "/srv/audio/nieuws-vast.mp3");
}

TEST_F(FetchTab, TheRowSwitchSavesAndTheEditorFollows) {
    FetchJob job;
    FetchEditor& editor = editing(job);
    ASSERT_TRUE(editor.enabledBox()->isChecked());
    // The switch in the row and the box in the editor change the same job, so each has to follow
    // the other through the fetcher.
    clickSwitch(tab().list(), 0);
    EXPECT_FALSE(first().enabled);
    EXPECT_FALSE(stored("downloads.json")[0].toObject()["enabled"].toBool());
    EXPECT_FALSE(editor.enabledBox()->isChecked());
    editor.enabledBox()->click();
    EXPECT_TRUE(first().enabled);
}

} // namespace
