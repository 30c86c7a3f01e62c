/*
 * Drives the spoken traffic report from a published feed to the playlist items it delivers, and
 * checks the Dutch log lines on the way. A test first publishes a feed through the fixture, then
 * builds a service on that data, then asks it for items and waits on the event loop for the
 * answer. Synthesis, voices, timers and the fallback program are replaced through the options,
 * while a manual clock and hand-fired timers make the time limits exact. Settings, log, language
 * and report folder are shared by the whole process, so the fixture resets what the tests depend
 * on before each one.
 */
#include "Traffic/TrafficSpeech.h"

#include "Audio/DeckTestRig.h"
#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/Settings.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Playout/StationTestRig.h"
#include "Traffic/HandTimers.h"
#include "Traffic/TrafficFixtures.h"
#include "support/KeyringSession.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utime.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A synthesizer that makes no sound until it is told to stop.
bool silent(const QString&, const QString&, int, const EspeakEngine::Sink& sink) {
    // A count of zero hands over no audio but still asks the sink whether to go on. Its false
    // return is what ends the loop, so a service that never says stop would keep this running.
    static const short none = 0;
    while (sink(&none, 0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// One second of a tone, then nothing until it is told to stop: no end marker.
bool toneThenQuiet(const QString&, const QString&, int, const EspeakEngine::Sink& sink) {
    // 22050 samples last one second only at 22050 Hz, so a test using this must set the synthesis
    // rate to the same number.
    std::vector<short> second(22050, 1000);
    if (!sink(second.data(), int(second.size()))) return true;
    static const short none = 0;
    while (sink(&none, 0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

// The mark is a line count taken earlier, which makes it the index of the first line logged
// afterwards. If nothing was logged since, the result is empty.
QStringList logSince(qsizetype mark) {
    QStringList texts;
    const auto& lines = AppLog::shared().lines();
    for (qsizetype i = mark; i < lines.size(); ++i) texts << lines[i].text;
    return texts;
}

// Holds the feed, the service made on it and the log mark for one test. Call publish before
// speech, because the service takes the feed pointer as it is at that moment.
class TrafficSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        // Removing the keys brings the defaults back, so a jingle, gain or voice stored by one
        // test does not change the item counts in the next.
        for (const QString& key :
             {TrafficSpeech::Keys::intro, TrafficSpeech::Keys::outro, TrafficSpeech::Keys::gainDB,
              TrafficSpeech::Keys::rate, TrafficSpeech::Keys::voice, TrafficSpeech::Keys::whenEmpty})
            Settings::remove(key);
        Settings::setFlag(TrafficInfo::Keys::enabled, true);
        // Some tests stop the clock and expect an exact file name. A report left behind with that
        // name would push the new one to a numbered name.
        QDir(TrafficSpeech::folder()).removeRecursively();
        // Taken last, so that lines logged while setting up do not count as the test's own.
        logMark = AppLog::shared().lines().size();
    }
    // The variable belongs to the process and would otherwise point later tests at this test's
    // feed file.
    void TearDown() override { qunsetenv("VORN_TRAFFIC_FEED"); }

    // A feed service with one jam on the A2 published, read from a file.
    void publish(const QByteArray& document) {
        // Writes the compressed feed, points the environment at it and fetches. The ASSERT macros
        // return from this helper and not from the calling test, which runs on after a failure
        // here.
        const QString path = TestEnvironment::home() + "/feed.xml.gz";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(gzipped(document));
        // Closing flushes the buffered bytes, so the fetch reads a complete file.
        file.close();
        qputenv("VORN_TRAFFIC_FEED", QUrl::fromLocalFile(path).toEncoded());
        // An existing object is reused, because a service made earlier holds its bare pointer.
        // Publishing again thus gives that same service new data.
        if (!traffic) traffic = std::make_unique<TrafficInfo>();
        // The spy is connected before the fetch so that an early signal is not missed. The signal
        // also comes when the fetch succeeds, which is why the error itself is checked afterwards.
        QSignalSpy published(traffic.get(), &TrafficInfo::errorChanged);
        traffic->fetch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 10000));
        ASSERT_FALSE(traffic->error()) << traffic->error()->toStdString();
    }
    void publishJam() {
        publish(publication({situation({record("AbnormalTraffic", "j",
                                               at(900001, 900002) + element("queueLength", "3600") +
                                                   element("delayTimeValue", "720"))})}));
    }

    // Builds a service on the current feed, which may still be null. The adjustment runs after the
    // feed is filled in, so it can override any option. Each call destroys the service made before
    // it, and a reference from an earlier call may not be used any more.
    TrafficSpeech& speech(std::function<void(TrafficSpeech::Options&)> adjust = {}) {
        TrafficSpeech::Options options;
        options.traffic = traffic.get();
        if (adjust) adjust(options);
        made = std::make_unique<TrafficSpeech>(options);
        return *made;
    }

    // The items `makeItems` delivers, and how often it delivered.
    struct Delivery {
        int count = 0;
        QList<PlaylistItem> items;
    };
    // The callback shares ownership of the delivery, so an answer that comes late, or twice, still
    // has somewhere to land. A count of 0 means no answer yet, which an empty item list alone
    // could not tell from a refusal.
    std::shared_ptr<Delivery> ask(TrafficSpeech& service) {
        auto delivery = std::make_shared<Delivery>();
        service.makeItems([delivery](QList<PlaylistItem> items) {
            ++delivery->count;
            delivery->items = std::move(items);
        });
        return delivery;
    }
    // Runs the event loop while it waits, so signals, timers and process results get through. It
    // returns false when the time is up.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
        return QTest::qWaitFor(condition, milliseconds);
    }

    // A file of these bytes in the test's home.
    static QString written(const QString& name, const QByteArray& bytes) {
        // The file is closed when the QFile goes out of scope at the return, so the caller gets
        // the path of a finished file.
        const QString path = TestEnvironment::home() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Length is given in seconds and turned into frames at 48000 Hz: 2 seconds becomes 96000
    // frames.
    QString wav(const QString& name, double seconds) {
        const QString path = TestEnvironment::home() + "/" + name + ".wav";
        EXPECT_TRUE(writeConstantWav(path, 48000, qint64(seconds * 48000), 0.2f, 0.2f));
        return path;
    }

    // Declared before the service that points to it. Members are destroyed in reverse order, so
    // the service goes first.
    std::unique_ptr<TrafficInfo> traffic;
    std::unique_ptr<TrafficSpeech> made;
    HandTimers timers;
    qsizetype logMark = 0;
};

} // namespace

// Runs with the real synthesizer and the real clock, so it needs an installed Dutch voice and can
// check only the shape of the file name and log line, not fixed values.
TEST_F(TrafficSpeechTest, SpeaksTheReportWithTheDutchVoiceBetweenItsJingles) {
    publishJam();
    Settings::setText(TrafficSpeech::Keys::intro, wav("intro", 2));
    Settings::setText(TrafficSpeech::Keys::outro, wav("outro", 3));
    TrafficSpeech& service = speech();
    ASSERT_TRUE(service.voice()) << "espeak-ng-data holds a Dutch voice";
    EXPECT_EQ(service.voice()->language, "nl");
    QSignalSpy busy(&service, &TrafficSpeech::busyChanged);
    const auto delivery = ask(service);
    EXPECT_TRUE(service.busy());
    ASSERT_TRUE(waitFor([&] { return delivery->count > 0; }));
    EXPECT_FALSE(service.busy());
    // One change when the report starts and one when it is delivered.
    EXPECT_EQ(busy.count(), 2);

    ASSERT_EQ(delivery->items.size(), 3);
    const PlaylistItem& report = delivery->items[1];
    // The intro is linked to the report and the report to the outro. The chain must end there, or
    // the outro would pull in whatever follows it in the playlist.
    EXPECT_EQ(delivery->items[0].linkNext, true);
    EXPECT_EQ(report.linkNext, true);
    EXPECT_FALSE(delivery->items[2].linkNext.value_or(false));
    EXPECT_EQ(report.title, "Verkeersinformatie");
    EXPECT_EQ(report.artist, "Vorn");
    // Passes for a gain that is unset as well as for one stored as zero.
    EXPECT_FALSE(report.gainDB.value_or(0) != 0) << "gain 0 leaves the item as the factory made it";
    const QFileInfo file(report.url.toLocalFile());
    EXPECT_EQ(file.absolutePath(),
              QFileInfo(TrackDatabase::fileURL().toLocalFile()).absolutePath() + "/Verkeer");
    EXPECT_TRUE(QRegularExpression(R"(^Verkeer \d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.caf$)")
                    .match(file.fileName())
                    .hasMatch())
        << file.fileName().toStdString();
    const auto length = PlaylistItemFactory::audioLength(file.absoluteFilePath());
    ASSERT_TRUE(length) << "FFmpeg reads the report";
    EXPECT_GT(length->seconds(), 1.0);
    // The file keeps the synthesizer's own rate and is not resampled to that of the jingles.
    EXPECT_EQ(length->sampleRate, EspeakEngine::sampleRate());

    const QStringList lines = logSince(logMark);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(QRegularExpression(R"(^Verkeer voorlezen: bericht gemaakt \(\d+:\d\d\)$)")
                    .match(lines.last())
                    .hasMatch())
        << lines.last().toStdString();
    // The logged length covers the jingles too and drops the fraction of a second. With 2 s of
    // intro, a report of 4.6 s and 3 s of outro the sum is 9.6, which reads as 0:09.
    const int total =
        int(delivery->items[0].airLength() + report.airLength() + delivery->items[2].airLength());
    EXPECT_TRUE(
        lines.last().contains(QStringLiteral("(%1:%2)").arg(total / 60).arg(total % 60, 2, 10, QChar('0'))));
}

// Walks through the reasons for refusing in turn: switched off, no data, nothing to tell, no
// voice. Each answer is there when the request returns, so no waiting is needed.
TEST_F(TrafficSpeechTest, SaysWhyThereIsNoReport) {
    TrafficSpeech& off = speech();
    // Switched off after the service was made, which shows that the flag is read at each request
    // and not once at construction.
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    auto delivery = ask(off);
    EXPECT_EQ(delivery->count, 1) << "at once";
    EXPECT_TRUE(delivery->items.isEmpty());
    EXPECT_EQ(logSince(logMark),
              QStringList({"Verkeer voorlezen: verkeersinformatie staat uit (Instellingen → Algemeen)"}));
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::warning);

    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    // A feed object that has never fetched, so the service has nothing to read from.
    traffic = std::make_unique<TrafficInfo>();
    TrafficSpeech& noData = speech();
    logMark = AppLog::shared().lines().size();
    delivery = ask(noData);
    EXPECT_EQ(delivery->count, 1);
    EXPECT_EQ(logSince(logMark), QStringList({"Verkeer voorlezen: nog geen gegevens van NDW"}));

    // An empty publication is data as well. It goes into the feed object this service already
    // points to, so the reason moves from missing data to no jams.
    publish(publication({}));
    Settings::setText(TrafficSpeech::Keys::whenEmpty, "skip");
    logMark = AppLog::shared().lines().size();
    delivery = ask(noData);
    EXPECT_EQ(delivery->count, 1);
    EXPECT_EQ(logSince(logMark), QStringList({"Verkeer voorlezen: geen files, overgeslagen"}));
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::info);

    // The list holds a voice, but not a Dutch one. The empty choice goes back to the short report
    // below, because a skipped report would end before the voice matters.
    TrafficSpeech& mute = speech([](TrafficSpeech::Options& options) {
        options.voices = [] { return QList<EspeakEngine::Voice>{{"gmw/de", "German", "de"}}; };
    });
    Settings::setText(TrafficSpeech::Keys::whenEmpty, "short");
    logMark = AppLog::shared().lines().size();
    delivery = ask(mute);
    EXPECT_EQ(delivery->count, 1);
    EXPECT_EQ(
        logSince(logMark),
        QStringList(
            {"Verkeer voorlezen: geen Nederlandse stem gevonden (installeer het pakket espeak-ng-data)"}));
    EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::error);
}

TEST_F(TrafficSpeechTest, OldDataIsReadAfterAWarning) {
    // The clock is in place before the feed is fetched, so the age of the data is measured on it
    // alone.
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    publishJam();
    // Ten minutes are 600 seconds, so 601 is just past the limit.
    clock.advance(601);
    TrafficSpeech& service = speech([](TrafficSpeech::Options& options) { options.synthesize = &silent; });
    const auto delivery = ask(service);
    EXPECT_EQ(logSince(logMark).value(0), "Verkeer voorlezen: gegevens van NDW zijn ouder dan 10 minuten");
    EXPECT_TRUE(service.busy()) << "and the report is made all the same";
    EXPECT_EQ(delivery->count, 0);
}

// Follows the change from library to program: the watchdog sees no audio for more than five
// seconds, stops itself, and a timer of 60000 ms guards the program instead. The program then
// really runs.
TEST_F(TrafficSpeechTest, TheProgramSpeaksWhenTheLibraryStaysSilent) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    publishJam();
    Settings::setNumber(TrafficSpeech::Keys::gainDB, -3);
    TrafficSpeech& service = speech([this](TrafficSpeech::Options& options) {
        options.synthesize = &silent;
        options.timers = timers.factory();
    });
    const auto delivery = ask(service);
    // The clock moves before the timer is fired, since the watchdog compares clock times and a
    // tick by itself proves nothing. At 5.0 s it keeps waiting, at 5.25 s it gives up.
    clock.advance(5.0);
    timers.fire(250);
    EXPECT_EQ(timers.live(250), 1) << "5.0 s is not more than 5 s";
    clock.advance(0.25);
    timers.fire(250);
    EXPECT_EQ(timers.live(250), 0) << "the watchdog stops when the program takes over";
    EXPECT_EQ(timers.live(60000), 1);
    ASSERT_TRUE(waitFor([&] { return delivery->count > 0; }));
    ASSERT_EQ(delivery->items.size(), 1);
    // The fallback report has the same base name, with the time of the request and not of the
    // takeover, but its own extension.
    EXPECT_EQ(delivery->items[0].url.toLocalFile(),
              TrafficSpeech::folder() + "/Verkeer 2026-03-05_10-00-00.aiff");
    EXPECT_EQ(delivery->items[0].gainDB, -3.0);
    EXPECT_EQ(delivery->items[0].title, "Verkeersinformatie");
    EXPECT_FALSE(delivery->items[0].linkNext) << "one item keeps its link as made";
    const auto length = PlaylistItemFactory::audioLength(delivery->items[0].url.toLocalFile());
    ASSERT_TRUE(length);
    EXPECT_GT(length->seconds(), 1.0);
    // The abandoned attempt of the library leaves no file beside the finished one.
    EXPECT_FALSE(QFile::exists(TrafficSpeech::folder() + "/Verkeer 2026-03-05_10-00-00.caf"));
    EXPECT_FALSE(service.busy());
}

TEST_F(TrafficSpeechTest, TheFallbackSaysWhatWentWrong) {
    publishJam();
    // With exec the sleep takes the place of the shell, so ending the process ends the sleep too
    // and no child stays behind.
    const QString script = written("hangs.sh", "#!/bin/sh\nexec sleep 30\n");
    // Without the execute bit the script could not be started, and this case would test the same
    // failure as the first one.
    QFile(script).setPermissions(QFile(script).permissions() | QFileDevice::ExeOwner);
    // Three ways to fail, each with its own message: a program that cannot be started, one that
    // ends with an error, and one that does not finish in time.
    const struct {
        QString program;
        QString error;
    } cases[] = {
        {"/nonexistent/espeak-ng", "Verkeer voorlezen: audio maken mislukt (ook niet via de oudere methode)"},
        {"false", "Verkeer voorlezen: audio maken mislukt (oudere methode)"},
        {script, "Verkeer voorlezen: audio maken duurde te lang"},
    };
    for (const auto& each : cases) {
        ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        // New timers for each case, so that firing them cannot reach a timer left by the case
        // before.
        HandTimers local;
        TrafficSpeech& service = speech([&](TrafficSpeech::Options& options) {
            options.synthesize = &silent;
            options.timers = local.factory();
            options.fallbackProgram = each.program;
        });
        logMark = AppLog::shared().lines().size();
        const auto delivery = ask(service);
        clock.advance(5.1);
        local.fire(250);
        if (each.program == script) {
            // Gives the script time to start and shows that a hanging program yields no answer by
            // itself. Only the 60000 ms timer ends the wait.
            QTest::qWait(100);
            EXPECT_EQ(delivery->count, 0);
            local.fire(60000);
        }
        ASSERT_TRUE(waitFor([&] { return delivery->count > 0; })) << each.program.toStdString();
        EXPECT_TRUE(delivery->items.isEmpty());
        EXPECT_EQ(logSince(logMark).value(0), each.error);
        EXPECT_EQ(AppLog::shared().lines().last().kind, AppLog::Kind::error);
        EXPECT_FALSE(service.busy());
        // A late exit signal of the ended process could bring a second answer, so the loop runs a
        // little longer before counting again.
        QTest::qWait(50);
        EXPECT_EQ(delivery->count, 1) << "one answer only";
    }
}

// Once audio has come, the limit is more than one second of quiet, much shorter than the five
// seconds allowed before the first sound. The report then counts as finished and is not handed to
// the fallback.
TEST_F(TrafficSpeechTest, AFileIsClosedAfterASecondWithoutAudio) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    publishJam();
    TrafficSpeech& service = speech([this](TrafficSpeech::Options& options) {
        options.synthesize = &toneThenQuiet;
        options.synthesisRate = 22050;
        options.timers = timers.factory();
    });
    const auto delivery = ask(service);
    const QString target = TrafficSpeech::folder() + "/Verkeer 2026-03-05_10-00-00.caf";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(target); }, 5000));
    // The file may exist before the whole tone has been handled, so the loop gets a moment more
    // before the clock moves.
    QTest::qWait(50);
    clock.advance(1.0);
    timers.fire(250);
    EXPECT_TRUE(service.busy()) << "1.0 s of quiet is not yet more than a second";
    clock.advance(0.1);
    timers.fire(250);
    ASSERT_TRUE(waitFor([&] { return delivery->count > 0; }));
    ASSERT_EQ(delivery->items.size(), 1);
    // The length is that of the tone, 22050 samples at 22050 Hz. The quiet that followed adds
    // nothing to it.
    EXPECT_NEAR(delivery->items[0].duration, 1.0, 0.01);
}

// The silent synthesizer keeps the first request open, so the second one is sure to meet a busy
// service. It is refused at once with an empty list and leaves the first untouched.
TEST_F(TrafficSpeechTest, OneReportAtATime) {
    publishJam();
    TrafficSpeech& service = speech([](TrafficSpeech::Options& options) { options.synthesize = &silent; });
    const auto first = ask(service);
    ASSERT_TRUE(service.busy());
    const auto second = ask(service);
    EXPECT_EQ(second->count, 1);
    EXPECT_TRUE(second->items.isEmpty());
    EXPECT_EQ(AppLog::shared().lines().last().text, "Verkeer voorlezen: er wordt al een bericht gemaakt");
    EXPECT_TRUE(service.busy()) << "the running report goes on";
    EXPECT_EQ(first->count, 0);

    // Inserting directly obeys the same rule as asking for items, and the playlist keeps its one
    // item.
    StationRig rig;
    rig.station->setPlaylist({rig.item("nummer", 1.0)});
    service.insertNow(*rig.station);
    EXPECT_EQ(rig.station->playlist().size(), 1) << "nothing while busy";
}

TEST_F(TrafficSpeechTest, InsertNowPlacesTheReportNext) {
    publishJam();
    StationRig rig;
    QList<PlaylistItem> list{rig.item("gespeeld", 1.0), rig.item("volgende", 1.0)};
    // With the first item played and the second still waiting, the report belongs at index 1,
    // between them.
    list[0].status = PlaylistItem::Status::played;
    rig.station->setPlaylist(list);
    TrafficSpeech& service = speech();
    service.insertNow(*rig.station);
    ASSERT_TRUE(rig.settleUntil([&] { return rig.station->playlist().size() == 3; }, 30000));
    EXPECT_EQ(rig.station->playlist()[1].title, "Verkeersinformatie") << "after the last played item";
}

TEST_F(TrafficSpeechTest, JinglesThatCannotPlayAreLeftOut) {
    publishJam();
    // Has the name of a sound file but holds plain text, so a check on existence or extension
    // would let it through.
    const QString text = written("notes.wav", "geen geluid");
    // Nothing at the path, a folder, and a file that is no audio. In each case the intro drops out
    // while the report stays linked to the outro, which leaves two items.
    for (const QString& intro : {TestEnvironment::home() + "/missing.wav", TestEnvironment::home(), text}) {
        Settings::setText(TrafficSpeech::Keys::intro, intro);
        Settings::setText(TrafficSpeech::Keys::outro, wav("outro", 1));
        TrafficSpeech& service = speech();
        const auto delivery = ask(service);
        ASSERT_TRUE(waitFor([&] { return delivery->count > 0; })) << intro.toStdString();
        ASSERT_EQ(delivery->items.size(), 2) << intro.toStdString();
        EXPECT_EQ(delivery->items[0].title, "Verkeersinformatie");
        EXPECT_EQ(delivery->items[0].linkNext, true);
        EXPECT_EQ(delivery->items[1].url.toLocalFile(), TestEnvironment::home() + "/outro.wav");
    }
}

TEST_F(TrafficSpeechTest, AnUnwritableFolderEndsWithOneError) {
    publishJam();
    const QString folder = TrafficSpeech::folder();
    QFile blocker(folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TrafficSpeech& service = speech();
    const auto delivery = ask(service);
    ASSERT_TRUE(waitFor([&] { return delivery->count > 0; }));
    EXPECT_TRUE(delivery->items.isEmpty());
    EXPECT_FALSE(service.busy());
    // Counts the matching lines, because a failure that repeats for each piece of audio would fill
    // the log.
    const QStringList errors = logSince(logMark).filter("bestand niet aan te maken");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Verkeer voorlezen: bestand niet aan te maken ("))
        << errors[0].toStdString();
    // The clearing in SetUp removes a folder but not a plain file, so this one would block the
    // reports of later tests.
    QFile::remove(folder);
}

TEST_F(TrafficSpeechTest, ASecondReportInTheSameSecondGetsItsOwnFile) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    publishJam();
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        // A new service each round on a clock that stands still. It cannot remember the earlier
        // names, so the number has to come from the files already on disk.
        TrafficSpeech& service = speech();
        const auto delivery = ask(service);
        ASSERT_TRUE(waitFor([&] { return delivery->count > 0; }));
        ASSERT_EQ(delivery->items.size(), 1);
        files << QFileInfo(delivery->items[0].url.toLocalFile()).fileName();
    }
    EXPECT_EQ(files, QStringList({"Verkeer 2026-03-05_10-00-00.caf", "Verkeer 2026-03-05_10-00-00 2.caf",
                                  "Verkeer 2026-03-05_10-00-00 3.caf"}));
}

TEST_F(TrafficSpeechTest, CleanUpKeepsTheTwentyNewestReports) {
    const QString folder = TestEnvironment::home() + "/reports";
    QDir().mkpath(folder);
    // The age is in seconds before a fixed moment. The times are set by hand, as files made in one
    // quick loop would hardly differ in age.
    const auto make = [&](const QString& name, int age) {
        const QString path = folder + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.close();
        const time_t when = time_t(1767225600 - age);
        const utimbuf times{when, when};
        utime(QFile::encodeName(path).constData(), &times);
    };
    // A higher number is an older file, one minute apart. The two extensions alternate, which
    // shows that they share one limit of twenty.
    for (int i = 0; i < 25; ++i)
        make(QStringLiteral("Verkeer %1.%2").arg(i).arg(i % 2 ? "caf" : "aiff"), i * 60);
    // Far older than the oldest report at 1440 seconds, so these two would be the first to go if
    // they were counted.
    make("notes.txt", 100000);
    make("oud.CAF", 100000);
    TrafficSpeech::cleanUp(folder);
    const QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Twenty of the 25 reports plus the two files that do not count.
    EXPECT_EQ(left.size(), 22);
    EXPECT_TRUE(left.contains("notes.txt"));
    EXPECT_TRUE(left.contains("oud.CAF")) << "only the exact extensions are reports";
    for (int i = 20; i < 25; ++i)
        EXPECT_FALSE(left.contains(QStringLiteral("Verkeer %1.%2").arg(i).arg(i % 2 ? "caf" : "aiff"))) << i;
    // A folder that does not exist must not be a problem, as on a first start.
    TrafficSpeech::cleanUp(TestEnvironment::home() + "/nowhere");
}

TEST_F(TrafficSpeechTest, ReadsRateGainAndVoice) {
    // Slow and fast values are held within bounds: 0.1 gives the same 105 words as 0.3. Text that
    // is no finite number gives 175, the same as a missing key.
    const struct {
        QString stored;
        int wordsPerMinute;
    } rates[] = {{"0.1", 105},  {"0.3", 105}, {"0.5", 175}, {"0.9", 245},
                 {"snel", 175}, {"nan", 175}, {"inf", 175}};
    for (const auto& each : rates) {
        Settings::setText(TrafficSpeech::Keys::rate, each.stored);
        EXPECT_EQ(TrafficSpeech::wordsPerMinute(TrafficSpeech::rate()), each.wordsPerMinute)
            << each.stored.toStdString();
    }
    Settings::remove(TrafficSpeech::Keys::rate);
    EXPECT_EQ(TrafficSpeech::wordsPerMinute(TrafficSpeech::rate()), 175);
    // Qt can read this text as a number, so checking that the conversion worked is not enough to
    // keep an infinite gain out.
    Settings::setText(TrafficSpeech::Keys::gainDB, "-inf");
    EXPECT_EQ(TrafficSpeech::gainDB(), 0);

    // The German voice drops out and the two nl-nl voices lead. Plain nl does not count as nl-nl
    // here and comes after nl-be.
    TrafficSpeech& service = speech([](TrafficSpeech::Options& options) {
        options.voices = [] {
            return QList<EspeakEngine::Voice>{{"b/nl-be", "Vlaams", "nl-be"},
                                              {"d/de", "Deutsch", "de"},
                                              {"z/nl", "Zeeuws", "nl-nl"},
                                              {"a/nl", "Amsterdams", "nl-nl"},
                                              {"n/nl", "Nederlands", "nl"}};
        };
    });
    QStringList order;
    for (const auto& voice : service.dutchVoices()) order << voice.identifier;
    EXPECT_EQ(order, QStringList({"a/nl", "z/nl", "b/nl-be", "n/nl"}))
        << "the Netherlands first, then by name";
    EXPECT_EQ(service.voice()->identifier, "a/nl");
    Settings::setText(TrafficSpeech::Keys::voice, "b/nl-be");
    EXPECT_EQ(service.voice()->identifier, "b/nl-be");
    // A stored voice can disappear when packages change, and the report must still find one to
    // speak with.
    Settings::setText(TrafficSpeech::Keys::voice, "verdwenen/stem");
    EXPECT_EQ(service.voice()->identifier, "a/nl") << "an unknown voice: the first Dutch one";
    EXPECT_EQ(TrafficSpeech::qualityLabel(service.dutchVoices().first()), "standaard");
}

TEST_F(TrafficSpeechTest, TheOldSpeechServiceKeyGoesOnce) {
    // Sets up the test keyring before secret-tool is started, so the key is stored there.
    KeyringSession::shared();
    // The tool reads the secret from its standard input until that is closed. No line end is
    // written, since it would become part of the secret and the comparison below would fail.
    const auto store = [] {
        QProcess tool;
        tool.start("secret-tool",
                   {"store", "--label=oud", "service", "nl.vorn.playout", "account", "google-tts"});
        tool.waitForStarted();
        tool.write("geheime-sleutel");
        tool.closeWriteChannel();
        tool.waitForFinished(10000);
        return tool.exitCode() == 0;
    };
    ASSERT_TRUE(store());
    ASSERT_EQ(Keychain::read("google-tts").password, "geheime-sleutel");
    // Without this mark the clean-up counts as not yet done, so the call below makes a real
    // attempt.
    Settings::remove(TrafficSpeech::Keys::googleKeyRemoved);
    Settings::setText(TrafficSpeech::Keys::engine, "google");
    Settings::setText(TrafficSpeech::Keys::googleVoice, "nl-NL-Wavenet-B");
    // A locked keyring keeps the key: the clean-up is tried again at the next start.
    KeyringSession::shared().stopDaemon();
    // While the keyring cannot be reached, neither the mark nor the old settings may change. A
    // mark set here would leave the key in the keyring for good.
    TrafficSpeech::removeOldGoogleKey();
    EXPECT_FALSE(Settings::contains(TrafficSpeech::Keys::googleKeyRemoved));
    EXPECT_TRUE(Settings::contains(TrafficSpeech::Keys::engine));
    KeyringSession::shared().startDaemon();
    TrafficSpeech::removeOldGoogleKey();
    EXPECT_FALSE(Keychain::read("google-tts").password);
    EXPECT_FALSE(Settings::contains(TrafficSpeech::Keys::engine));
    EXPECT_FALSE(Settings::contains(TrafficSpeech::Keys::googleVoice));
    EXPECT_EQ(Settings::flag(TrafficSpeech::Keys::googleKeyRemoved), true);

    // The key and a setting are put back while the mark stands, so both staying proves that the
    // mark alone stops the second run.
    ASSERT_TRUE(store());
    Settings::setText(TrafficSpeech::Keys::engine, "google");
    TrafficSpeech::removeOldGoogleKey();
    EXPECT_EQ(Keychain::read("google-tts").password, "geheime-sleutel") << "a second run does nothing";
    EXPECT_TRUE(Settings::contains(TrafficSpeech::Keys::engine));
}
