// The programme logger with a hand-set clock: hour and day files, the autumn's repeated
// hour, appending across starts, the gap while the input is off, retention, and disks
// that refuse. The programme reaches the logger's tap from the test, as the capture
// callback writes it; every file is judged by ffmpeg.
#include "Broadcast/ProgramLogger.h"

#include "Audio/Programme/ProcessedOutput.h"
#include "Audio/Programme/ProgramInput.h"
#include "Audio/Programme/StereoTool.h"
#include "Audio/ProgrammeTestSupport.h"
#include "Broadcast/AudioProbe.h"
#include "Broadcast/ToneWriter.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"
#include "Core/Settings.h"
#include "support/FaultMount.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QDateTime local(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

class ProgramLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = TestEnvironment::home() + "/logger";
        Settings::setText("logger.folder", root);
    }
    void TearDown() override {
        if (logger) {
            logger->stop();
            logger->queue().sync([] {});
        }
        logger.reset();
    }
    void create() { logger = std::make_unique<ProgramLogger>(ProgramLogger::Source{&input, [this] { return capturing.load(); }}); }
    bool statusIs(const QString& text, int milliseconds = 3000) {
        return settle([&] { return logger->status() == text; }, milliseconds);
    }
    bool fileIs(const QString& name) {
        return settle([&] { return logger->currentFile() == name; });
    }
    // Feeds `seconds` of the tone and waits until the logger has taken all of it.
    void feed(double seconds) {
        const auto frames = int64_t(seconds * 48000);
        writeTone(input.loggerTap(), frames, fed);
        fed += frames;
        ASSERT_TRUE(settle([&] {
            const AudioTap::State state = input.loggerTap().state();
            return state.read == state.write;
        }));
    }
    void stopAndWait() {
        logger->stop();
        logger->queue().sync([] {});
        ASSERT_TRUE(statusIs("Uit")); // published on the main thread
    }
    QString hourFile(const QString& day, const QString& hour) const {
        return root + "/" + day + "/" + day + " " + hour + ".00.aac";
    }
    // Decoded frames less the encoder's 1024 frames of priming at the start of each file.
    static int64_t audioFrames(const QString& path) {
        const Decoded decoded = decodeAudio(path);
        EXPECT_TRUE(decoded.errors.isEmpty()) << path.toStdString() << ": " << decoded.errors.toStdString();
        return int64_t(decoded.frames()) - 1024;
    }
    static void expectAAC(const QString& path) {
        const ProbedStream probed = probeAudio(path);
        EXPECT_EQ(probed.codec, "aac") << path.toStdString();
        EXPECT_EQ(probed.profile, "LC");
        EXPECT_EQ(probed.sampleRate, 48000);
        EXPECT_EQ(probed.channels, 2);
    }

    QString root;
    ManualTimer stats, numbers;
    StereoTool tool;
    ProcessedOutput output{tool, ProcessedOutput::Options{stats.factory(), "Vorn bewerkt"}};
    ProgramInput input{output, ProgramInput::Options{numbers.factory(), false}};
    std::atomic<bool> capturing{true};
    int64_t fed = 0;
    std::unique_ptr<ProgramLogger> logger;
};

} // namespace

TEST_F(ProgramLoggerTest, OneFilePerHourAndTogetherTheyHoldEveryFrame) {
    struct Case {
        QDateTime before, after;
        QString firstDay, firstHour, secondDay, secondHour;
    };
    const std::vector<Case> cases = {
        {local(2024, 5, 1, 14, 59, 59, 800), local(2024, 5, 1, 15, 0, 0, 0), "2024-05-01", "14", "2024-05-01", "15"},
        {local(2024, 5, 1, 23, 59, 59), local(2024, 5, 2, 0, 0, 0, 200), "2024-05-01", "23", "2024-05-02", "00"},
    };
    for (const Case& c : cases) {
        ManualClock clock(c.before);
        fed = 0;
        create();
        logger->start();
        const QString first = c.firstDay + " " + c.firstHour + ".00.aac";
        ASSERT_TRUE(fileIs(first)) << logger->status().toStdString();
        EXPECT_TRUE(logger->recording());
        EXPECT_EQ(logger->status(), "Neemt op");
        feed(1.5);
        clock.set(c.after);
        ASSERT_TRUE(fileIs(c.secondDay + " " + c.secondHour + ".00.aac"));
        feed(1.0);
        stopAndWait();
        EXPECT_EQ(logger->status(), "Uit");
        EXPECT_FALSE(logger->recording());
        EXPECT_FALSE(logger->currentFile());

        const QString one = hourFile(c.firstDay, c.firstHour), two = hourFile(c.secondDay, c.secondHour);
        expectAAC(one);
        expectAAC(two);
        // Nothing missing at the hour: each file ends with everything its encoder held.
        EXPECT_GE(audioFrames(one), 72000) << one.toStdString();
        EXPECT_GE(audioFrames(two), 48000);
        EXPECT_NEAR(double(audioFrames(one) + audioFrames(two)), double(fed), 0.05 * 48000);
        logger.reset();
    }
}

TEST_F(ProgramLoggerTest, TheRepeatedHourOfAutumnGoesOnInTheSameFile) {
    // 27 October 2024 in Amsterdam: 03:00 summer time is 02:00 winter time again.
    ManualClock clock(QDateTime(QDate(2024, 10, 27), QTime(0, 59, 59), Qt::UTC).toLocalTime());
    create();
    logger->start();
    ASSERT_TRUE(fileIs("2024-10-27 02.00.aac"));
    feed(1.0);
    const QString path = hourFile("2024-10-27", "02");
    clock.set(QDateTime(QDate(2024, 10, 27), QTime(1, 0, 0, 200), Qt::UTC).toLocalTime()); // 02:00:00.2 again
    // The same name, a new hour: the file is closed and opened again, and grows.
    ASSERT_TRUE(settle([&] { return QFileInfo(path).size() > 0 && logger->currentFile() == "2024-10-27 02.00.aac"; }));
    feed(1.0);
    stopAndWait();
    EXPECT_EQ(QDir(root + "/2024-10-27").entryList(QDir::Files), QStringList{"2024-10-27 02.00.aac"});
    // Two encoders' streams, one after the other: both whole, with their priming each.
    EXPECT_NEAR(double(audioFrames(path) - 1024), double(fed), 0.05 * 48000);
}

TEST_F(ProgramLoggerTest, AStartWithinTheHourAppendsToItsFile) {
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    create();
    logger->start();
    ASSERT_TRUE(fileIs("2024-05-01 10.00.aac"));
    feed(1.0);
    stopAndWait();
    const QString path = hourFile("2024-05-01", "10");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray firstRun = file.readAll();
    file.close();
    EXPECT_GT(firstRun.size(), 10000);

    logger->start();
    ASSERT_TRUE(statusIs("Neemt op"));
    feed(1.0);
    stopAndWait();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray both = file.readAll();
    EXPECT_TRUE(both.startsWith(firstRun));
    EXPECT_GT(both.size(), firstRun.size() + 10000);
    EXPECT_NEAR(double(audioFrames(path) - 1024), double(fed), 0.05 * 48000);
    EXPECT_EQ(logCount(AppLog::Kind::info, "Logger aan: " + root), 2);
}

TEST_F(ProgramLoggerTest, WithTheInputOffItWaitsAndSaysSoOncePerGap) {
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    capturing = false;
    create();
    logger->start();
    const QString warning = "Logger: program-ingang staat uit, er wordt niets opgenomen";
    ASSERT_TRUE(statusIs("Wacht op de program-ingang"));
    EXPECT_FALSE(logger->recording());
    // The word reaches the log after the status: waited for, then nothing more comes.
    ASSERT_TRUE(settle([&] { return logCount(AppLog::Kind::warning, warning) == 1; }));
    pause(600);
    EXPECT_EQ(logCount(AppLog::Kind::warning, warning), 1);
    // Stopped while waiting, started with the input still off: no new word, still "Uit".
    stopAndWait();
    EXPECT_EQ(logger->status(), "Uit");
    logger->start();
    pause(600);
    EXPECT_EQ(logger->status(), "Uit");
    EXPECT_EQ(logCount(AppLog::Kind::warning, warning), 1);
    // Audio of the gap is not recorded: the tap starts afresh when the input is back.
    writeTone(input.loggerTap(), 48000);
    capturing = true;
    ASSERT_TRUE(statusIs("Neemt op"));
    feed(0.5);
    stopAndWait();
    EXPECT_NEAR(double(audioFrames(hourFile("2024-05-01", "10"))), 0.5 * 48000, 0.05 * 48000);
    // The next gap is said again.
    capturing = false;
    logger->start();
    ASSERT_TRUE(statusIs("Wacht op de program-ingang"));
    EXPECT_TRUE(settle([&] { return logCount(AppLog::Kind::warning, warning) == 2; }));
}

TEST_F(ProgramLoggerTest, OldDaysGoToTheTrashAndOtherNamesStay) {
    ManualClock clock(local(2024, 4, 10, 12, 0, 0));
    for (const char* folder : {"2024-01-11", "2024-01-10", "notes", "2024-1-5"}) QDir().mkpath(root + "/" + folder);
    for (const char* name : {"2024-01-09", "2024-01-01.txt"}) {
        QFile file(root + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Settings::setText("logger.keepDays", "abc"); // counts as absent: 90
    create();
    logger->start();
    ASSERT_TRUE(statusIs("Neemt op"));
    ASSERT_TRUE(settle([&] { return logCount(AppLog::Kind::info, "Logger: 2 dag(en) ouder dan 90 dagen naar de prullenmand") == 1; }));
    QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"2024-01-01.txt", "2024-01-11", "2024-04-10", "2024-1-5", "notes"}));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    EXPECT_TRUE(QFileInfo(trash + "/2024-01-10").isDir());
    EXPECT_TRUE(QFileInfo(trash + "/2024-01-09").isFile());
    stopAndWait();

    // Kept for ever with 0 days; and at most once an hour anyway.
    Settings::setInteger("logger.keepDays", 0);
    QDir().mkpath(root + "/2023-01-01");
    logger->start();
    ASSERT_TRUE(statusIs("Neemt op"));
    pause(500);
    EXPECT_TRUE(QFileInfo(root + "/2023-01-01").isDir());
}

TEST_F(ProgramLoggerTest, StoredSettingsAndTheirDefaults) {
    // The bit rate: only a whole number counts. The encoder is exact, so the same audio
    // at the same rate gives the same bytes.
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    auto recorded = [&](const std::optional<QString>& bitrate) {
        if (bitrate) Settings::setText("logger.bitrate", *bitrate);
        else Settings::remove("logger.bitrate");
        QDir(root).removeRecursively();
        fed = 0;
        create();
        logger->start();
        EXPECT_TRUE(statusIs("Neemt op"));
        feed(1.0);
        stopAndWait();
        logger.reset();
        QFile file(hourFile("2024-05-01", "10"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    const QByteArray at96 = recorded(std::nullopt);
    ASSERT_FALSE(at96.isEmpty());
    for (const char* stored : {"x", "96.5", "96", "96.0"}) EXPECT_EQ(recorded(QString(stored)), at96) << stored;
    EXPECT_NE(recorded(QString("192")), at96);

    // An empty folder is the default one.
    Settings::setText("logger.folder", "");
    EXPECT_EQ(ProgramLogger::folder(), PathRoots::music() + "/Logger");
    create();
    logger->start();
    ASSERT_TRUE(statusIs("Neemt op"));
    EXPECT_TRUE(QFileInfo::exists(PathRoots::music() + "/Logger/2024-05-01/2024-05-01 10.00.aac"));
}

TEST_F(ProgramLoggerTest, AFolderThatIsAFileIsRetriedEachTick) {
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    {
        QFile file(root);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    create();
    logger->start();
    ASSERT_TRUE(settle([&] { return logger->status().startsWith("Map niet te maken: "); })) << logger->status().toStdString();
    EXPECT_FALSE(logger->recording());
    writeTone(input.loggerTap(), 24000); // kept in the tap meanwhile
    QFile::remove(root);
    ASSERT_TRUE(statusIs("Neemt op"));
    stopAndWait();
    EXPECT_NEAR(double(audioFrames(hourFile("2024-05-01", "10"))), 24000, 2400);
}

TEST_F(ProgramLoggerTest, APipeInPlaceOfTheHourFileHoldsNothingUp) {
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    QDir().mkpath(root + "/2024-05-01");
    ASSERT_EQ(::mkfifo(QFile::encodeName(hourFile("2024-05-01", "10")).constData(), 0644), 0);
    create();
    logger->start();
    EXPECT_TRUE(statusIs("Bestand niet te openen"));
    // The queue still answers at once.
    QElapsedTimer answered;
    answered.start();
    logger->queue().sync([] {});
    EXPECT_LT(answered.elapsed(), 500);
}

TEST_F(ProgramLoggerTest, AReadOnlyFolderSaysWhy) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root";
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    QDir().mkpath(root);
    FaultMount mount;
    ASSERT_TRUE(mount.readOnly(root));
    create();
    logger->start();
    ASSERT_TRUE(settle([&] { return logger->status().startsWith("Map niet te maken: "); })) << logger->status().toStdString();
    stopAndWait();
}

TEST_F(ProgramLoggerTest, AFullDiskLosesNothingThatFitsInTheTap) {
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root";
    ManualClock clock(local(2024, 5, 1, 10, 15, 0));
    QDir().mkpath(root);
    FaultMount mount;
    ASSERT_TRUE(mount.smallDisk(root, 256));
    create();
    logger->start();
    ASSERT_TRUE(statusIs("Neemt op"));
    feed(1.0);
    const QString filler = fillDisk(root);
    writeTone(input.loggerTap(), 48000 * 2, fed);
    fed += 48000 * 2;
    ASSERT_TRUE(settle([&] { return logger->status().startsWith("Schrijven mislukt: "); })) << logger->status().toStdString();
    EXPECT_FALSE(logger->recording());
    pause(600); // retried five times a second meanwhile
    QFile::remove(filler);
    ASSERT_TRUE(statusIs("Neemt op"));
    feed(0.5);
    stopAndWait();
    // Every second that was given, the three and a half, is in the file.
    EXPECT_NEAR(double(audioFrames(hourFile("2024-05-01", "10")) - 2 * 1024), double(fed), 0.1 * 48000);
}
