/*
 * Runs the traffic service against a local HTTP peer with hand-driven timers, so that downloads,
 * failures, throttling and switching off can be checked without the real feed. The fixture points
 * the service at the peer through an environment variable. A typical test chooses a reply,
 * triggers a fetch and waits until errorChanged has been counted, then reads the published state.
 * Log checks count lines from a remembered position, because the log is shared and may already
 * hold lines.
 */
#include "Traffic/TrafficInfo.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Traffic/HandTimers.h"
#include "Traffic/TrafficFixtures.h"
#include "support/StreamTestPeer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;
using Level = TrafficInfo::Level;

namespace {

// Content-Length comes from the body itself, so a damaged body still arrives as a complete HTTP
// answer. The failure then shows up in unpacking or parsing, not in the transfer.
StreamTestPeer::Reply answer(const QByteArray& status, const QByteArray& body) {
    return {StreamTestPeer::head("HTTP/1.1 " + status, {"Content-Length: " + QByteArray::number(body.size()),
                                                        "Connection: close"}) +
            body};
}

// Jams on the shipped table's A2 (Vianen to Everdingen), A12 (Woerden to Gouda) and N201.
QByteArray feed(const QList<double>& metres, const QList<QByteArray>& others = {}) {
    // Each pair holds the second point first and the primary point last, and at() takes them the
    // other way round: the first jam becomes at(900001, 900002). There are three places, so metres
    // may hold at most three lengths.
    const std::pair<qint64, qint64> places[] = {{900002, 900001}, {900010, 900011}, {900041, 900040}};
    QList<QByteArray> records;
    for (int i = 0; i < metres.size(); ++i)
        records << record("AbnormalTraffic", "jam" + QByteArray::number(i),
                          at(places[i].second, places[i].first) +
                              element("queueLength", QByteArray::number(metres[i], 'f', 1)));
    // The other records join the same situation, after the jams.
    records << others;
    return gzipped(publication({situation(records)}));
}

// mark is an earlier line count, which makes it the index of the first line written since. The
// prefix keeps warnings from elsewhere out of the count.
int warningsSince(qsizetype mark) {
    int count = 0;
    const auto& lines = AppLog::shared().lines();
    for (qsizetype i = mark; i < lines.size(); ++i)
        if (lines[i].kind == AppLog::Kind::warning && lines[i].text.startsWith("Verkeersinformatie: "))
            ++count;
    return count;
}

// The order of the members matters, since they are destroyed in reverse: the spy goes before the
// service it watches, and the service goes before the timers and the peer it uses.
class TrafficService : public ::testing::Test {
protected:
    void SetUp() override {
        AppLanguage::shared().set("nl");
        Settings::setFlag(TrafficInfo::Keys::enabled, true);
        // Tests build their service after this, so it finds the peer's address. TearDown removes
        // the variable again to keep it from leaking into other tests of the process.
        qputenv("VORN_TRAFFIC_FEED", peer.url("/actueel_beeld.xml.gz").toEncoded());
        serve(answer("200 OK", feed({3600})));
        logMark = AppLog::shared().lines().size();
    }
    void TearDown() override { qunsetenv("VORN_TRAFFIC_FEED"); }

    void serve(StreamTestPeer::Reply reply) {
        // The reply is captured by value because the peer calls this function later, when serve()
        // has long returned.
        peer.respond = [reply](const QByteArray&) { return reply; };
    }

    // adjust runs after the defaults, so a test can override them. The short transfer timeout lets
    // the tests with a hanging server finish quickly. The spy is attached before anything can
    // start the service, so its count covers the first publication too. The returned reference is
    // valid until the next call or the end of the test.
    TrafficInfo& service(std::function<void(TrafficInfo::Options&)> adjust = {}) {
        TrafficInfo::Options options;
        options.timers = timers.factory();
        options.transferTimeoutMilliseconds = 400;
        if (adjust) adjust(options);
        made = std::make_unique<TrafficInfo>(options);
        published = std::make_unique<QSignalSpy>(made.get(), &TrafficInfo::errorChanged);
        return *made;
    }

    // Every publication, success or failure, ends with errorChanged.
    void waitForPublications(int count) {
        // count is the total since service() was called, not a number of further publications.
        // Waiting runs the event loop, which the download needs to make progress.
        EXPECT_TRUE(QTest::qWaitFor([&] { return published->count() >= count; }, 15000))
            << "publications: " << published->count();
    }

    // The count is read before fetch(), so a publication made during the call itself is not
    // missed. The service must be switched on and idle; otherwise fetch() publishes nothing and
    // the wait runs into its limit.
    void fetchOnce(TrafficInfo& traffic) {
        const int before = int(published->count());
        traffic.fetch();
        waitForPublications(before + 1);
    }

    int requests() const { return int(peer.requests.size()); }

    StreamTestPeer peer;
    HandTimers timers;
    std::unique_ptr<TrafficInfo> made;
    std::unique_ptr<QSignalSpy> published;
    qsizetype logMark = 0;
};

} // namespace

// The default feed has one jam of 3600 metres, which must come out as 3.6 km.
TEST_F(TrafficService, PublishesTheItemsOfTheFeed) {
    TrafficInfo& traffic = service();
    EXPECT_FALSE(traffic.running());
    traffic.start();
    EXPECT_TRUE(traffic.running());
    EXPECT_EQ(timers.lastInterval(), 60000);
    // No timer has fired yet, so this publication comes from start() itself.
    waitForPublications(1);
    ASSERT_EQ(traffic.items().size(), 1);
    const auto& item = traffic.items().first();
    EXPECT_EQ(item.road, "A2");
    EXPECT_EQ(item.between, "tussen Vianen en Everdingen");
    EXPECT_EQ(item.from, "Utrecht");
    EXPECT_EQ(item.to, "Amsterdam");
    EXPECT_EQ(item.provinces, QStringList({"Utrecht"}));
    EXPECT_EQ(item.km, 3.6);
    EXPECT_TRUE(traffic.updated());
    EXPECT_FALSE(traffic.error());
    ASSERT_EQ(requests(), 1);
    EXPECT_TRUE(peer.requests[0].startsWith("GET /actueel_beeld.xml.gz HTTP/1.1\r\n"));
    EXPECT_TRUE(peer.requests[0].contains("\r\nUser-Agent: Vorn Playout\r\n"));
    EXPECT_EQ(warningsSince(logMark), 0) << "successes write nothing";

    traffic.start();
    EXPECT_EQ(timers.live(), 1) << "a running service is not started twice";
    timers.fire();
    waitForPublications(2);
    EXPECT_EQ(requests(), 2) << "the minute tick fetches";
}

// The body is sent without gzip, and the service has to tell this from the content: the reply
// carries no header about it.
TEST_F(TrafficService, ReadsAPlainDocumentAsItIs) {
    serve(answer("200 OK", publication({situation({record("Accident", "a", at(900011))})})));
    TrafficInfo& traffic = service();
    fetchOnce(traffic);
    ASSERT_EQ(traffic.items().size(), 1);
    EXPECT_EQ(traffic.items()[0].kind, TrafficInfo::Item::Kind::accident);
}

// A failure replaces the error but leaves the items and their time alone, so users keep seeing the
// last known traffic together with its real age.
TEST_F(TrafficService, NamesEveryFailureAndKeepsTheLastGoodList) {
    TrafficInfo& traffic = service();
    fetchOnce(traffic);
    ASSERT_EQ(traffic.items().size(), 1);
    const QDateTime good = *traffic.updated();

    const struct {
        StreamTestPeer::Reply reply;
        QString message;
    } failures[] = {
        {answer("404 Not Found", "weg"), "NDW: HTTP 404"},
        {answer("503 Service Unavailable", {}), "NDW: HTTP 503"},
        {answer("200 OK", {}), "NDW: bestand niet uit te pakken"},
        {answer("200 OK", feed({3600}).chopped(30)), "NDW: bestand niet uit te pakken"},
        {answer("200 OK", "<html><body>Onderhoud</body>"), "NDW: onleesbaar bestand"},
    };
    // The order of the rows matters for the log count below. The empty body and the archive cut
    // short by 30 bytes give the same message one after the other, so five failures write four
    // lines. The last row is plain text with an unclosed html element: it passes unpacking and
    // fails in the parser.
    for (const auto& failure : failures) {
        serve(failure.reply);
        fetchOnce(traffic);
        EXPECT_EQ(traffic.error(), failure.message);
        EXPECT_EQ(traffic.items().size(), 1) << failure.message.toStdString();
        EXPECT_EQ(traffic.updated(), good);
    }
    EXPECT_EQ(warningsSince(logMark), 4) << "the two unpacking failures in a row are one line";
    EXPECT_TRUE(AppLog::shared().lines().last().text == "Verkeersinformatie: NDW: onleesbaar bestand");

    // Two jams instead of one show that the list was really replaced after the failures.
    serve(answer("200 OK", feed({1000, 2000})));
    fetchOnce(traffic);
    EXPECT_FALSE(traffic.error());
    EXPECT_EQ(traffic.items().size(), 2);
}

// All runs share one service, so the last message carries over from one run to the next. That is
// why the later runs begin with a success.
TEST_F(TrafficService, LogsAMessageOnlyWhenItChanges) {
    TrafficInfo& traffic = service();
    const auto run = [&](const QList<QByteArray>& statuses) {
        const qsizetype mark = AppLog::shared().lines().size();
        for (const QByteArray& status : statuses) {
            serve(status == "200" ? answer("200 OK", feed({1000})) : answer(status + " Fout", {}));
            fetchOnce(traffic);
        }
        return warningsSince(mark);
    };
    EXPECT_EQ(run({"503", "503"}), 1);
    EXPECT_EQ(AppLog::shared().lines().last().text, "Verkeersinformatie: NDW: HTTP 503");
    // The 200 clears the earlier 503, so 503 is logged again; 500 differs from it, and the last
    // 503 differs from 500. That makes three lines.
    EXPECT_EQ(run({"200", "503", "500", "503"}), 3);
    EXPECT_EQ(run({"200", "503", "200", "503"}), 2) << "a success clears the message";
}

// The peer sends no bytes, so the transfer timeout of 400 ms ends the download. The wording of the
// error is not fixed here, just that it is not empty, lacks the NDW prefix and reaches the log
// unchanged.
TEST_F(TrafficService, GivesUpOnAServerThatNeverAnswers) {
    peer.respond = [](const QByteArray&) { return StreamTestPeer::Reply{{}, false}; };
    TrafficInfo& traffic = service();
    fetchOnce(traffic);
    ASSERT_TRUE(traffic.error());
    EXPECT_FALSE(traffic.error()->isEmpty());
    EXPECT_FALSE(traffic.error()->startsWith("NDW"));
    EXPECT_EQ(AppLog::shared().lines().last().text, "Verkeersinformatie: " + *traffic.error());
    EXPECT_FALSE(traffic.updated());
}

TEST_F(TrafficService, CutsOffAnAnswerLargerThanAnyFeed) {
    // One block of 1048576 bytes sent 100 times makes exactly the 104857600 bytes that the header
    // announces, so the length itself is no reason to fail.
    const QByteArray megabyte(1 << 20, 'x');
    peer.respond = [&](const QByteArray&) {
        return StreamTestPeer::Reply{StreamTestPeer::head("HTTP/1.1 200 OK", {"Content-Length: 104857600"}),
                                     true, megabyte, 100};
    };
    TrafficInfo& traffic = service();
    fetchOnce(traffic);
    // The body is plain text, yet the message is the one for unpacking. The html page in the
    // failure test, also plain and no XML, got as far as the parser.
    EXPECT_EQ(traffic.error(), "NDW: bestand niet uit te pakken");
}

// The table is loaded through an option, which lets the test play a missing file. Without it
// neither items nor the list of provinces can be made.
TEST_F(TrafficService, ReportsAMissingTableAfterEveryDownload) {
    TrafficInfo& traffic =
        service([](TrafficInfo::Options& options) { options.loadTable = [] { return std::nullopt; }; });
    fetchOnce(traffic);
    EXPECT_EQ(traffic.error(), "vild.json ontbreekt");
    EXPECT_TRUE(traffic.provinces().isEmpty());
    EXPECT_EQ(requests(), 1) << "the download happens first";
}

// The flag is first cleared without telling the service, and later enabledChanged() is called. In
// between, each call has to look at the flag itself, while the old items stay published.
TEST_F(TrafficService, DoesNothingWhileOff) {
    TrafficInfo& traffic = service();
    fetchOnce(traffic);
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    traffic.fetch();
    traffic.refreshSoon();
    EXPECT_EQ(requests(), 1);
    // With the service off, the summary must not pass old items off as current. The status still
    // hands them out, but with "uit" as the error.
    EXPECT_EQ(traffic.summary("", 0, 0).level, Level::noData) << "even with items still published";
    EXPECT_EQ(traffic.items().size(), 1);
    const QJsonObject status = traffic.statusJSON();
    EXPECT_EQ(status.value("error"), "uit");
    EXPECT_EQ(status.value("updated").toInteger(), traffic.updated()->toMSecsSinceEpoch());
    EXPECT_EQ(status.value("source"), "NDW");
    EXPECT_EQ(status.value("items").toArray().size(), 1);
    EXPECT_EQ(status.value("provinces").toArray().size(), 12);

    // Only this call empties the list and the time, and stops the service.
    traffic.enabledChanged();
    EXPECT_FALSE(traffic.running());
    EXPECT_TRUE(traffic.items().isEmpty());
    EXPECT_FALSE(traffic.updated());
    EXPECT_FALSE(traffic.statusJSON().contains("updated"));
    EXPECT_FALSE(traffic.running()) << "the status does not start a service that is off";
    traffic.start();
    EXPECT_EQ(requests(), 1);
}

// Asking for the status is enough to start an enabled service. The first answer is made before the
// download can finish, so it has neither a time nor an error.
TEST_F(TrafficService, TheStatusStartsAnEnabledService) {
    TrafficInfo& traffic = service();
    const QJsonObject first = traffic.statusJSON();
    EXPECT_TRUE(traffic.running());
    EXPECT_FALSE(first.contains("updated"));
    EXPECT_FALSE(first.contains("error"));
    waitForPublications(1);
    EXPECT_EQ(requests(), 1);
    const QJsonObject second = traffic.statusJSON();
    EXPECT_EQ(second.value("updated").toInteger(), traffic.updated()->toMSecsSinceEpoch());
    EXPECT_EQ(second.value("items").toArray().first().toObject().value("type"), "jam");
}

// The clock moves by hand, so the limit can be tested exactly: at 14.9 seconds after the first
// download a refresh is ignored, at 15.0 it fetches.
TEST_F(TrafficService, RefreshesAtMostEveryFifteenSeconds) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    TrafficInfo& traffic = service();
    traffic.refreshSoon();
    EXPECT_TRUE(traffic.running()) << "a service that is not running starts";
    waitForPublications(1);
    clock.advance(14.9);
    traffic.refreshSoon();
    EXPECT_EQ(requests(), 1);
    clock.advance(0.1);
    traffic.refreshSoon();
    waitForPublications(2);
    EXPECT_EQ(requests(), 2);
}

// Calls made during a download are dropped, not queued, and they do not move the start of the
// fifteen seconds. The download starts at 0 and the calls come at 10. If they counted, the refresh
// at 15 would be refused.
TEST_F(TrafficService, AFetchWhileOneRunsChangesNothing) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    peer.respond = [](const QByteArray&) { return StreamTestPeer::Reply{{}, false}; };
    TrafficInfo& traffic = service();
    traffic.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() == 1; }, 5000));
    clock.advance(10);
    traffic.fetch();
    traffic.refreshSoon();
    // The timeout runs in real time, so the manual clock still stands at 10 afterwards.
    waitForPublications(1); // the hanging download times out
    EXPECT_EQ(requests(), 1);
    serve(answer("200 OK", feed({1000})));
    clock.advance(4.9);
    traffic.refreshSoon();
    EXPECT_EQ(requests(), 1) << "measured from the start of the running download";
    clock.advance(0.1);
    traffic.refreshSoon();
    waitForPublications(2);
    EXPECT_EQ(requests(), 2);
}

// The clock never advances here, so refreshSoon() would ignore a second fetch. The first
// publication is awaited before the second call because a fetch during a running download does
// nothing.
TEST_F(TrafficService, SwitchingOnFetchesAtOnce) {
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    TrafficInfo& traffic = service();
    traffic.enabledChanged();
    EXPECT_TRUE(traffic.running());
    waitForPublications(1);
    traffic.enabledChanged();
    waitForPublications(2);
    EXPECT_EQ(requests(), 2) << "without the fifteen-second rule";
}

TEST_F(TrafficService, DropsADownloadThatEndsAfterSwitchingOff) {
    // The request being answered is already in the list, so the first one sees a count of 1. The
    // dropped download holds one jam and the later one two, which tells them apart.
    peer.respond = [this](const QByteArray&) {
        return answer("200 OK", requests() == 1 ? feed({3600}) : feed({1000, 2000}));
    };
    TrafficInfo& traffic = service();
    traffic.start();
    Settings::setFlag(TrafficInfo::Keys::enabled, false);
    traffic.enabledChanged();
    // No open connection means that the answer has been sent, but unpacking and parsing may still
    // be going on. The extra wait gives a wrong publication time to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() == 1 && peer.openConnections() == 0; }, 5000));
    QTest::qWait(500); // the queue reads a document this small in microseconds
    EXPECT_TRUE(traffic.items().isEmpty());
    EXPECT_FALSE(traffic.updated());
    EXPECT_FALSE(traffic.error());
    EXPECT_EQ(published->count(), 1) << "only the switch-off's own change";

    Settings::setFlag(TrafficInfo::Keys::enabled, true);
    traffic.enabledChanged();
    // The dropped download no longer holds the service busy.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A fetch is ignored while the service is still busy, so the tick is repeated until
            // the second request arrives. After that the timer is left alone.
            if (requests() < 2) timers.fire();
            return traffic.items().size() == 2;
        },
        15000));
}

// Jams decide the level, and the border is at 25 km in total: 12.5 and 12.4 make 24.9, which is
// moderate, while 12.5 twice is heavy.
TEST_F(TrafficService, SummarisesTheJamsThatPassTheFilter) {
    TrafficInfo& traffic = service();
    EXPECT_EQ(traffic.summary("", 0, 0).level, Level::noData) << "nothing published yet";
    const struct {
        QList<double> metres;
        Level level;
        int files;
        double km;
    } cases[] = {
        {{12500, 12400}, Level::moderate, 2, 24.9},
        {{12500, 12500}, Level::heavy, 2, 25.0},
        {{}, Level::clear, 0, 0},
    };
    for (const auto& each : cases) {
        // The accident and the closure are in each feed. They add two items to the list but must
        // not count as files, so a feed without jams is still clear.
        serve(answer("200 OK",
                     feed(each.metres, {record("Accident", "a", at(900053)),
                                        record("RoadOrCarriagewayOrLaneManagement", "c",
                                               at(900055) + element("roadOrCarriagewayOrLaneManagementType",
                                                                    "roadClosed"))})));
        fetchOnce(traffic);
        ASSERT_EQ(traffic.items().size(), each.metres.size() + 2);
        const TrafficInfo::Summary summary = traffic.summary("", 0, 0);
        EXPECT_EQ(summary.level, each.level);
        EXPECT_EQ(summary.files, each.files);
        EXPECT_DOUBLE_EQ(summary.km, each.km);
    }
    serve(answer("200 OK", feed({12500, 12400})));
    fetchOnce(traffic);
    EXPECT_EQ(traffic.summary("Utrecht", 0, 0).files, 2) << "the A12 jam lies in Utrecht and Zuid-Holland";
    // No match in a published list means clear. noData is for having no list to judge.
    EXPECT_EQ(traffic.summary("Zeeland", 0, 0).level, Level::clear);
    // Both jams are shorter than the minimum of 13 km.
    EXPECT_EQ(traffic.summary("", 13, 0).level, Level::clear);
    EXPECT_EQ(traffic.filtered("", 0, 0).size(), 2);
}
