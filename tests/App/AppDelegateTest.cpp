#include "App/AppDelegate.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "Playout/Station/SavedState.h"
#include "Playout/StationTestRig.h"
#include "Views/Main/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::StationRig;

namespace {

const QStringList conditionalKeys{"stereotool.enabled", "stereotool.output.enabled", "enc.enabled",
                                  "streammon.enabled", "logger.enabled"};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int countLines(const QString& text) {
    int count = 0;
    for (const auto& line : AppLog::shared().lines()) count += line.text == text;
    return count;
}

TEST(AppDelegateStart, TableOrderWithConditionalServicesSkipped) {
    AppLanguage::shared().set("nl");
    for (const QString& key : conditionalKeys) Settings::setFlag(key, false);
    const QStringList always{"BacktimeStore", "RemoteControl", "FetchScheduler", "SilenceMonitor",
                             "WeekPlanStore", "Library",       "StartLine"};
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), always);
    const QString startLine = "Vorn Playout " + Product::version() + " gestart";
    ASSERT_FALSE(AppLog::shared().lines().isEmpty());
    EXPECT_EQ(AppLog::shared().lines().back().text, startLine);
    EXPECT_EQ(AppLog::shared().lines().back().kind, AppLog::Kind::info);

    // Either Stereo Tool key starts it, in its place after the remote control.
    for (const char* key : {"stereotool.enabled", "stereotool.output.enabled"}) {
        for (const QString& each : conditionalKeys) Settings::setFlag(each, false);
        Settings::setFlag(key, true);
        EXPECT_EQ(AppDelegate::run(AppDelegate::services()),
                  (QStringList{"BacktimeStore", "RemoteControl", "StereoTool", "FetchScheduler", "SilenceMonitor",
                               "WeekPlanStore", "Library", "StartLine"}))
            << key;
        EXPECT_EQ(AppLog::shared().lines().back().text, startLine) << key;
    }
    // The stream encoder right after Stereo Tool, only while "enc.enabled" holds.
    for (const QString& each : conditionalKeys) Settings::setFlag(each, false);
    Settings::setFlag("enc.enabled", true);
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()),
              (QStringList{"BacktimeStore", "RemoteControl", "StreamEncoder", "FetchScheduler", "SilenceMonitor",
                           "WeekPlanStore", "Library", "StartLine"}));
    Settings::setFlag("stereotool.enabled", true);
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()),
              (QStringList{"BacktimeStore", "RemoteControl", "StereoTool", "StreamEncoder", "FetchScheduler",
                           "SilenceMonitor", "WeekPlanStore", "Library", "StartLine"}));
    // A value that is no flag is no "true".
    for (const QString& each : conditionalKeys) Settings::setText(each, "ja");
    EXPECT_EQ(AppDelegate::run(AppDelegate::services()), always);
}

TEST(AppDelegateStart, ServicesStartOncePerProcess) {
    AppLanguage::shared().set("nl");
    const QString startLine = "Vorn Playout " + Product::version() + " gestart";
    AppDelegate delegate;
    EXPECT_FALSE(AppDelegate::servicesStarted());
    const int before = countLines(startLine);
    delegate.startServices();
    EXPECT_TRUE(AppDelegate::servicesStarted());
    delegate.startServices();
    AppDelegate().startServices();
    EXPECT_EQ(countLines(startLine), before + 1);
}

TEST(AppDelegateStart, StartLineInBothLanguages) {
    AppLanguage::shared().set("nl");
    EXPECT_EQ(AppDelegate::startLine("2.4"), "Vorn Playout 2.4 gestart");
    EXPECT_EQ(AppDelegate::startLine(""), "Vorn Playout ? gestart");
    AppLanguage::shared().set("en");
    EXPECT_EQ(AppDelegate::startLine("2.4"), "Vorn Playout 2.4 started");
    AppLanguage::shared().set("nl");
}

// The quit request against a real station whose buses the test renders.
class AppDelegateQuit : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        test::clearStationSettings();
        rig = std::make_unique<StationRig>();
        delegate = std::make_unique<AppDelegate>([this]() -> Station& { return *rig->station; });
        window = std::make_unique<MainWindow>(*rig->station);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        delegate.reset();
        rig.reset();
    }
    void playCart() {
        DeckPlayer& cart = rig->station->cart(1);
        ASSERT_FALSE(cart.load(rig->item("cart", 30)));
        ASSERT_TRUE(rig->ready(cart));
        rig->station->start(cart, false, 0);
        rig->render(0.2);
        ASSERT_TRUE(rig->station->isAnythingPlaying());
    }
    // Runs `answer` on the alert once it shows, after reading what it says.
    void whenAlertShows(std::function<void(QMessageBox&)> answer) {
        seen = {};
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, answer, poll] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                seen.text = box->text();
                seen.informative = box->informativeText();
                seen.critical = box->icon() == QMessageBox::Critical;
                seen.modality = box->windowModality();
                seen.parent = box->parentWidget();
                for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
                if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
                answer(*box);
                return;
            }
            QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    struct Seen {
        QString text, informative, defaultButton;
        QStringList buttons;
        bool critical = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* parent = nullptr;
    } seen;
    std::unique_ptr<StationRig> rig;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

TEST_F(AppDelegateQuit, NothingPlayingQuitsWithoutAsking) {
    int asked = 0;
    delegate->askToQuit = [&](QWidget*) { ++asked; return false; };
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::now);
    EXPECT_EQ(asked, 0);
}

TEST_F(AppDelegateQuit, PlayingCartAsksAndReturnKeepsRunning) {
    playCart();
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(seen.text, "Er speelt nog audio");
    EXPECT_EQ(seen.informative, "Weet je zeker dat je Vorn wilt afsluiten? De uitzending stopt dan.");
    EXPECT_TRUE(seen.critical);
    EXPECT_EQ(seen.buttons, (QStringList{"Niet afsluiten", "Afsluiten"}));
    EXPECT_EQ(seen.defaultButton, "Niet afsluiten");
    // Only the main window waits for the answer.
    EXPECT_EQ(seen.modality, Qt::WindowModal);
    EXPECT_EQ(seen.parent, window.get());
    // Everything plays on, and the state of that moment is on disk all the same.
    EXPECT_EQ(rig->station->cart(1).state(), DeckPlayer::State::playing);
    const auto saved = Station::SavedState::decode(fileBytes(Station::stateURL().toLocalFile()));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->carts.size(), 4);
    EXPECT_EQ(saved->carts[0].url, rig->station->cart(1).item()->url);

    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);

    whenAlertShows([](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == "Afsluiten") button->click();
    });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::now);
}

TEST_F(AppDelegateQuit, AlertFollowsTheLanguage) {
    playCart();
    AppLanguage::shared().set("en");
    whenAlertShows([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(delegate->applicationShouldTerminate(window.get()), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(seen.text, "Audio is still playing");
    EXPECT_EQ(seen.buttons, (QStringList{"Don’t Quit", "Quit"}));
    AppLanguage::shared().set("nl");
}

TEST_F(AppDelegateQuit, SignalNeverAsks) {
    playCart();
    int asked = 0;
    delegate->askToQuit = [&](QWidget*) { ++asked; return false; };
    EXPECT_EQ(delegate->applicationShouldTerminate(nullptr, false), AppDelegate::TerminateReply::now);
    EXPECT_EQ(asked, 0);
}

} // namespace

#include "Library/TrackDatabaseTestSupport.h"

#include <QFile>

namespace {

QString dayFileText() {
    QFile file(AppLog::dayFilePath(QDateTime::currentDateTime()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

PlaylistItem airing(const QString& path) {
    return PlaylistItem(QUrl::fromLocalFile(path), "Titel", "Artiest", 180);
}

// The end of the program waits for every queue it owns: what was queued just before is
// in the files when termination returns.
TEST(AppDelegateTermination, QueuedHistoryAndLogLinesAreOnDisk) {
    AppLanguage::shared().set("nl");
    TrackDatabase& database = TrackDatabase::shared();
    ASSERT_TRUE(database.isOpen());
    for (int n = 0; n < 200; ++n) {
        const QString path = QString("/Music/%1.mp3").arg(n);
        database.registerItem(airing(path));
        database.addHistory(airing(path), QDateTime::fromSecsSinceEpoch(1'700'000'000 + n, Qt::UTC), 100, "A");
        AppLog::shared().log(AppLog::Kind::air, QString("regel %1").arg(n));
    }
    AppDelegate().applicationWillTerminate();
    EXPECT_EQ(database.pendingWriteCount(), 0);
    EXPECT_EQ(test::sqliteCLI(TrackDatabase::filePath(), "SELECT count(*) FROM history;"), "200");
    EXPECT_TRUE(dayFileText().contains("regel 199\n"));
}

TEST(AppDelegateTermination, WritesTheDatabaseCannotTakeAreNamedInTheLog) {
    AppLanguage::shared().set("nl");
    TrackDatabase& database = TrackDatabase::shared();
    ASSERT_TRUE(database.isOpen());
    database.registerItem(airing("/Music/eerste.mp3"));
    ASSERT_TRUE(database.waitForWrites());
    // Another program holds the write lock through the whole end.
    test::LockingProcess holder(TrackDatabase::filePath(), "BEGIN IMMEDIATE");
    database.addHistory(airing("/Music/eerste.mp3"), QDateTime::currentDateTimeUtc(), 100, "A");
    AppDelegate().applicationWillTerminate();
    EXPECT_GT(database.pendingWriteCount(), 0);
    const QString text = dayFileText();
    EXPECT_TRUE(text.contains(QString("FOUT       Afgesloten met %1 niet bewaarde databasewijzigingen")
                                  .arg(database.pendingWriteCount())))
        << text.toStdString();
}

} // namespace
