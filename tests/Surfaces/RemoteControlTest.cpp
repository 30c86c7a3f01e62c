#include "Surfaces/RemoteControl.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/MainThread.h"
#include "Core/Product.h"
#include "Core/Settings.h"
#include "RemotePeer.h"
#include "Surfaces/RemotePage.h"
#include "support/KeyringSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <atomic>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <time.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QStringList controlLines() {
    QStringList lines;
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.kind == AppLog::Kind::control) lines.append(line.text);
    return lines;
}

bool logged(AppLog::Kind kind, const QString& text) {
    for (const AppLog::Line& line : AppLog::shared().lines())
        if (line.kind == kind && line.text == text) return true;
    return false;
}

class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = freePort();
        Settings::setFlag("remote.enabled", true);
        Settings::setInteger("remote.port", port);
        RemoteControl::Hooks hooks;
        hooks.status = [this] {
            ++statusCalls;
            onMain = onMain && MainThread::isCurrent();
            return status;
        };
        hooks.perform = [this](const RemoteControl::Command& command) {
            onMain = onMain && MainThread::isCurrent();
            performed.append(command.code());
            return performResult;
        };
        remote().setHooks(hooks);
        start();
    }

    static RemoteControl& remote() { return RemoteControl::shared(); }

    void start() {
        remote().restart();
        ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    }

    ParsedAnswer ask(const QByteArray& request, const QString& from = "127.0.0.1") {
        return parseAnswer(exchange(port, request, from));
    }
    ParsedAnswer get(const QByteArray& target, const QByteArray& headers = {}) {
        return ask("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    }
    ParsedAnswer post(const QByteArray& target, const QByteArray& headers = {}) {
        return ask("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
    }

    quint16 port = 0;
    QJsonObject status{{"station", "Vorn Playout"}, {"auto", true}};
    int statusCalls = 0;
    bool onMain = true;
    QStringList performed;
    bool performResult = true;
};

// PINs are kept in the keyring, so these cases run with one.
class RemotePinTest : public RemoteControlTest {
protected:
    void SetUp() override {
        KeyringSession::shared();
        RemoteControlTest::SetUp();
        ASSERT_TRUE(remote().setPin("1234"));
    }
};

} // namespace

TEST_F(RemoteControlTest, StatusAnswerHasExactlyTheFixedHeadLines) {
    status.insert("remaining", std::nan(""));
    const QByteArray bytes = exchange(port, "GET /api/status\r\nHost: localhost\r\n\r\n");
    const ParsedAnswer answer = parseAnswer(bytes);
    EXPECT_TRUE(bytes.startsWith("HTTP/1.1 200 OK\r\n"));
    ASSERT_EQ(answer.lines.size(), 6) << bytes.constData();
    EXPECT_EQ(answer.lines[0], "Content-Type: application/json; charset=utf-8");
    EXPECT_EQ(answer.lines[1], "Content-Length: " + QByteArray::number(answer.body.size()));
    EXPECT_EQ(answer.lines[2], "Cache-Control: no-store");
    EXPECT_EQ(answer.lines[3], "Access-Control-Allow-Origin: *");
    EXPECT_EQ(answer.lines[4], "Access-Control-Allow-Headers: X-Vorn-Pin");
    EXPECT_EQ(answer.lines[5], "Connection: close");
    EXPECT_EQ(answer.body, R"({"auto":true,"remaining":0,"station":"Vorn Playout"})");
    EXPECT_EQ(statusCalls, 1);
    EXPECT_TRUE(onMain);

    const ParsedAnswer options = ask("OPTIONS /api/press?code=NEXT HTTP/1.1\r\n\r\n");
    EXPECT_EQ(options.status, 204);
    EXPECT_EQ(options.header("Content-Length"), "0");
    EXPECT_EQ(options.header("Cache-Control"), "no-store");
    EXPECT_EQ(options.body, "");
    EXPECT_TRUE(performed.isEmpty());
}

TEST_F(RemoteControlTest, HeadGetsTheStatusAndLengthOfGetWithoutTheBody) {
    for (const QByteArray target : {"/api/status", "/eenvoudig", "/nergens"}) {
        const ParsedAnswer full = get(target);
        const QByteArray bytes = exchange(port, "HEAD " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const ParsedAnswer head = parseAnswer(bytes);
        EXPECT_EQ(head.status, full.status) << target.constData();
        EXPECT_EQ(head.lines, full.lines) << target.constData();
        EXPECT_FALSE(full.body.isEmpty());
        EXPECT_TRUE(bytes.endsWith("Connection: close\r\n\r\n")) << target.constData();
    }
}

TEST_F(RemoteControlTest, Routes) {
    const QByteArray simple = RemotePage::simplePage();
    const QByteArray host = "Host: 127.0.0.1\r\n";
    const struct {
        QByteArray request;
        int status;
        QByteArray type;
        QByteArray body;
    } cases[] = {
        {"GET\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"GET / HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", simple}, // no panel page: the simple one
        {"GET /index.html HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", simple},
        {"GET /eenvoudig HTTP/1.1\r\n\r\n", 200, "text/html; charset=utf-8", simple},
        {"GET /api/status/ HTTP/1.1\r\n\r\n", 404, "text/plain; charset=utf-8", "Niet gevonden"},
        {"GET /API/status HTTP/1.1\r\n\r\n", 404, "text/plain; charset=utf-8", "Niet gevonden"},
        {"GET /api/status%00 HTTP/1.1\r\n\r\n", 404, "text/plain; charset=utf-8", "Niet gevonden"},
        {"GET /api/traffic?refresh=1 HTTP/1.1\r\n" + host + "\r\n", 200, "application/json; charset=utf-8",
         R"({"error":"uit","items":[],"provinces":[],"source":"NDW"})"},
        {"GET /api/press?code=NEXT HTTP/1.1\r\n\r\n", 405, "application/json; charset=utf-8",
         R"({"error":"POST"})"},
        {"HEAD /api/press?code=NEXT HTTP/1.1\r\n\r\n", 405, "application/json; charset=utf-8", ""},
        // Methods a route does not take; a path no route has is not found with any method.
        {"FOO /api/status HTTP/1.1\r\n" + host + "\r\n", 405, "application/json; charset=utf-8",
         R"({"error":"GET"})"},
        {"PUT /api/traffic HTTP/1.1\r\n" + host + "\r\n", 405, "application/json; charset=utf-8",
         R"({"error":"GET"})"},
        {"TRACE /api/status HTTP/1.1\r\n" + host + "\r\n", 405, "application/json; charset=utf-8",
         R"({"error":"GET"})"},
        {"DELETE /simple HTTP/1.1\r\n\r\n", 405, "text/plain; charset=utf-8", "Methode niet toegestaan"},
        {"POST / HTTP/1.1\r\n\r\n", 405, "text/plain; charset=utf-8", "Methode niet toegestaan"},
        {"DELETE /nergens HTTP/1.1\r\n\r\n", 404, "text/plain; charset=utf-8", "Niet gevonden"},
        // The body is never read, so a POST to the status gets no status.
        {"POST /api/status HTTP/1.1\r\nContent-Length: 25\r\n\r\nGET /api/press?code=NEXT\r\n\r\n", 405,
         "application/json; charset=utf-8", R"({"error":"GET"})"},
        // Targets that are no path.
        {"GET /%zz HTTP/1.1\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"GET /..\\..\\etc\\passwd HTTP/1.1\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"GET http://127.0.0.1/api/status HTTP/1.1\r\n" + host + "\r\n", 400, "text/plain; charset=utf-8",
         "Bad request"},
        {"GET api/status HTTP/1.1\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"GET /caf\xc3\xa9 HTTP/1.1\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"GET * HTTP/1.1\r\n\r\n", 400, "text/plain; charset=utf-8", "Bad request"},
        {"OPTIONS * HTTP/1.1\r\n\r\n", 204, "text/plain; charset=utf-8", ""},
    };
    for (const auto& c : cases) {
        const ParsedAnswer answer = ask(c.request);
        EXPECT_EQ(answer.status, c.status) << c.request.constData();
        EXPECT_EQ(answer.header("Content-Type"), c.type) << c.request.constData();
        EXPECT_EQ(answer.body, c.body) << c.request.constData();
    }
    EXPECT_TRUE(performed.isEmpty());
    EXPECT_EQ(statusCalls, 0);

    // Bytes that are no text at all still get the answer of their request line.
    EXPECT_EQ(ask(QByteArray("\0\x01\xff\xfe\r\n\r\n", 8)).body, "Bad request");
    static const char withNul[] = "GET /api/status\0 HTTP/1.1\r\nX: \xc3\x28\0\r\n\r\n";
    EXPECT_EQ(ask(QByteArray(withNul, sizeof withNul - 1)).status, 400);
    // Invalid UTF-8 and NUL bytes in a header do not refuse the request.
    static const char badHeader[] = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX: \xc3\x28\0\r\n\r\n";
    EXPECT_EQ(ask(QByteArray(badHeader, sizeof badHeader - 1)).status, 200);
    EXPECT_EQ(statusCalls, 1);
}

// A head whose lines end in line feeds alone is answered at once, not when its time is up.
TEST_F(RemoteControlTest, HeadsEndingInBareLineFeedsAreAnsweredAtOnce) {
    for (const QByteArray& ending : {QByteArray("\n\n"), QByteArray("\r\n\n"), QByteArray("\n\r\n")}) {
        QElapsedTimer waited;
        waited.start();
        const ParsedAnswer answer = ask("GET /api/status HTTP/1.1\nHost: 127.0.0.1" + ending);
        EXPECT_LT(waited.elapsed(), 2000);
        EXPECT_EQ(answer.status, 200) << ending.toHex().constData();
        EXPECT_EQ(answer.body, R"({"auto":true,"station":"Vorn Playout"})");
    }
    EXPECT_EQ(statusCalls, 3);
}

TEST_F(RemoteControlTest, SocketsAreServedOnTheirOwnNamedThread) {
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly)) names.append(QString::fromUtf8(comm.readAll().trimmed()));
    }
    EXPECT_TRUE(names.contains("Vorn remote")) << names.join(", ").toStdString();
}

TEST_F(RemoteControlTest, EnglishSimplePage) {
    AppLanguage::shared().set("en");
    const QByteArray page = get("/eenvoudig").body;
    EXPECT_EQ(page, RemotePage::english(RemotePage::simplePage()));
    EXPECT_TRUE(page.contains("<html lang=\"en\">"));
    EXPECT_TRUE(page.contains("No connection to Vorn Playout…"));
    EXPECT_TRUE(page.contains(">Live<"));
    EXPECT_FALSE(page.contains("Automatisch"));
    AppLanguage::shared().set("nl");
    EXPECT_EQ(get("/simple").body, RemotePage::simplePage());
}

TEST_F(RemoteControlTest, PressCarriesOutTheCodeAndNamesItsCanonicalCode) {
    const ParsedAnswer next = post("/api/press?code=next");
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.body, R"({"ok":true})");
    EXPECT_EQ(performed, QStringList{"NEXT"});
    EXPECT_TRUE(onMain);
    EXPECT_EQ(controlLines(), QStringList{"Op afstand: NEXT"});

    // What the line names is what was done, never the request's own text.
    EXPECT_EQ(post("/api/press?code=%20c01%09").status, 200);
    EXPECT_EQ(post("/api/press?code=autoon").status, 200);
    EXPECT_EQ(controlLines(), (QStringList{"Op afstand: NEXT", "Op afstand: C1", "Op afstand: AUTOON"}));

    const struct {
        QByteArray target;
    } refused[] = {{"/api/press"},
                   {"/api/press?code="},
                   {"/api/press?code=FOO"},
                   {"/api/press?code=C5"},
                   {"/api/press?code=NEXT%0A"}};
    for (const auto& c : refused) {
        const ParsedAnswer answer = post(c.target);
        EXPECT_EQ(answer.status, 400) << c.target.constData();
        EXPECT_EQ(answer.body, R"({"ok":false})");
    }
    performResult = false;
    EXPECT_EQ(post("/api/press?code=PLAYA").status, 400);
    EXPECT_EQ(performed, (QStringList{"NEXT", "C1", "AUTOON", "PLAYA"}));
    EXPECT_EQ(controlLines().size(), 3);
}

TEST_F(RemoteControlTest, PressesFromAnotherSiteAreRefusedWithoutAPin) {
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const QByteArray sameOrigin = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const struct {
        QByteArray method;
        QByteArray headers;
        int status;
        QByteArray body;
    } cases[] = {
        {"POST", host + sameOrigin, 200, R"({"ok":true})"},
        {"POST", host, 200, R"({"ok":true})"}, // curl sends no Origin
        {"POST", host + "Origin: http://evil.example\r\n", 403, R"({"error":"origin"})"},
        {"POST", host + "Origin: null\r\n", 403, R"({"error":"origin"})"},
        {"POST", sameOrigin, 403, R"({"error":"host"})"}, // no Host
        {"POST", host + "Origin: http://127.0.0.1:1\r\n", 403, R"({"error":"origin"})"},
        {"GET", host + "Origin: http://evil.example\r\n", 405, R"({"error":"POST"})"},
        // A page whose own name was made to resolve to this machine: Origin and Host agree.
        {"POST", "Host: evil.example:" + QByteArray::number(port) + "\r\nOrigin: http://evil.example:" +
                     QByteArray::number(port) + "\r\n",
         403, R"({"error":"host"})"},
        {"POST", "Host: localhost:" + QByteArray::number(port) + "\r\n", 200, R"({"ok":true})"},
    };
    for (const auto& c : cases) {
        const ParsedAnswer answer = ask(c.method + " /api/press?code=NEXT HTTP/1.1\r\n" + c.headers + "\r\n");
        EXPECT_EQ(answer.status, c.status) << c.headers.constData();
        EXPECT_EQ(answer.body, c.body) << c.headers.constData();
    }
    EXPECT_EQ(performed.size(), 3);
    // Without a PIN the status is no one else's either.
    EXPECT_EQ(ask("GET /api/status HTTP/1.1\r\nHost: evil.example\r\n\r\n").body, R"({"error":"host"})");
    EXPECT_EQ(ask("GET /api/traffic HTTP/1.1\r\nHost: evil.example\r\n\r\n").status, 403);
    EXPECT_EQ(ask("GET /api/status HTTP/1.1\r\n\r\n").status, 403);
    EXPECT_EQ(statusCalls, 0);

    // The origin is checked before view-only mode.
    Settings::setFlag("remote.control", false);
    EXPECT_EQ(ask("POST /api/press?code=NEXT HTTP/1.1\r\n" + host + "Origin: http://evil.example\r\n\r\n").body,
              R"({"error":"origin"})");
    EXPECT_EQ(ask("POST /api/press?code=NEXT HTTP/1.1\r\n" + host + "\r\n").body, R"({"error":"alleen kijken"})");
}

TEST_F(RemotePinTest, PinInHeaderOrQuery) {
    const struct {
        QByteArray request;
        int status;
        QByteArray body;
    } cases[] = {
        {"GET /api/status HTTP/1.1\r\n\r\n", 401, R"({"error":"pin"})"},
        {"GET /api/status HTTP/1.1\r\nx-vorn-pin: 1234 \r\n\r\n", 200,
         R"({"auto":true,"station":"Vorn Playout"})"},
        {"GET /api/status HTTP/1.1\r\nX-VORN-PIN:\t1234\r\n\r\n", 200,
         R"({"auto":true,"station":"Vorn Playout"})"},
        {"GET /api/status?pin=1234 HTTP/1.1\r\n\r\n", 200, R"({"auto":true,"station":"Vorn Playout"})"},
        {"GET /api/status?pin=1234%20 HTTP/1.1\r\n\r\n", 401, R"({"error":"pin"})"},
        {"GET /api/status?pin=1235 HTTP/1.1\r\nX-Vorn-Pin: 1234\r\n\r\n", 200,
         R"({"auto":true,"station":"Vorn Playout"})"},
        {"GET /api/traffic HTTP/1.1\r\n\r\n", 401, R"({"error":"pin"})"},
        {"OPTIONS /api/status HTTP/1.1\r\n\r\n", 204, ""},
        {"GET /api/press?code=next HTTP/1.1\r\n\r\n", 405, R"({"error":"POST"})"},
        {"POST /api/press?code=next HTTP/1.1\r\n\r\n", 401, R"({"error":"pin"})"},
        // A page of another site that knows the PIN may press: the PIN is the guard then.
        {"POST /api/press?code=next&pin=1234 HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://elders:80\r\n\r\n",
         200, R"({"ok":true})"},
    };
    for (const auto& c : cases) {
        const ParsedAnswer answer = ask(c.request);
        EXPECT_EQ(answer.status, c.status) << c.request.constData();
        EXPECT_EQ(answer.body, c.body) << c.request.constData();
    }
    EXPECT_EQ(get("/eenvoudig").status, 200);
    EXPECT_EQ(get("/nergens").status, 404);
    EXPECT_EQ(performed, QStringList{"NEXT"});

    Settings::setFlag("remote.control", false);
    EXPECT_EQ(post("/api/press?code=NEXT&pin=1234").body, R"({"error":"alleen kijken"})");
    EXPECT_EQ(post("/api/press?code=NEXT&pin=1234").status, 403);
    EXPECT_EQ(get("/api/press?code=NEXT&pin=1234").status, 405);
    EXPECT_EQ(performed.size(), 1);
    Settings::setText("remote.control", "ja"); // not a flag: the default
    EXPECT_EQ(post("/api/press?code=NEXT&pin=1234").status, 200);
}

// A wrong PIN alone is refused, to the byte, in the header as in the query.
TEST_F(RemotePinTest, AWrongPinAloneIsRefusedToTheByte) {
    const QByteArray refused = "HTTP/1.1 401 Unauthorized\r\n"
                               "Content-Type: application/json; charset=utf-8\r\n"
                               "Content-Length: 15\r\n"
                               "Cache-Control: no-store\r\n"
                               "Access-Control-Allow-Origin: *\r\n"
                               "Access-Control-Allow-Headers: X-Vorn-Pin\r\n"
                               "Connection: close\r\n"
                               "\r\n"
                               R"({"error":"pin"})";
    for (const QByteArray& request : {
             QByteArray("GET /api/status HTTP/1.1\r\nX-Vorn-Pin: 4321\r\n\r\n"),
             QByteArray("GET /api/status?pin=4321 HTTP/1.1\r\n\r\n"),
             QByteArray("GET /api/traffic HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Vorn-Pin: 12345\r\n\r\n"),
             QByteArray("POST /api/press?code=NEXT&pin=123 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
             QByteArray("POST /api/press?code=NEXT HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Vorn-Pin: 1234x\r\n\r\n"),
         })
        EXPECT_EQ(exchange(port, request), refused) << request.constData();
    EXPECT_EQ(statusCalls, 0);
    EXPECT_TRUE(performed.isEmpty());
}

TEST_F(RemotePinTest, TenDifferentWrongPinsLockTheAddressOutForAMinute) {
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    const auto statusWith = [this](const QByteArray& pin, const QString& from = "127.0.0.1") {
        return ask("GET /api/status?pin=" + pin + " HTTP/1.1\r\n\r\n", from).status;
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(statusWith("90" + QByteArray::number(i)), 401);
    // Repeats of one wrong value, no PIN and an empty PIN do not count: a stale page polls.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(statusWith("900"), 401);
    EXPECT_EQ(ask("GET /api/status HTTP/1.1\r\n\r\n").status, 401);
    EXPECT_EQ(statusWith(""), 401);
    EXPECT_EQ(ask("GET /api/status HTTP/1.1\r\nX-Vorn-Pin: \r\n\r\n").status, 401);
    EXPECT_EQ(statusWith("1234"), 200);

    const QString lockedOut =
        "Bediening op afstand: 127.0.0.1 gaf tien verschillende verkeerde PIN's en wordt een minuut geweigerd";
    EXPECT_FALSE(logged(AppLog::Kind::warning, lockedOut));
    EXPECT_EQ(statusWith("999"), 401); // the tenth different one
    QTest::qWait(50);
    EXPECT_TRUE(logged(AppLog::Kind::warning, lockedOut));
    EXPECT_EQ(statusWith("1234"), 401);
    EXPECT_EQ(ask("GET /api/status HTTP/1.1\r\nX-Vorn-Pin: 1234\r\n\r\n").body, R"({"error":"pin"})");
    EXPECT_EQ(post("/api/press?code=NEXT&pin=1234").status, 401);
    EXPECT_EQ(statusWith("1234", "127.0.0.2"), 200); // another address is not locked
    EXPECT_EQ(get("/eenvoudig").status, 200);        // pages ask no PIN

    EXPECT_EQ(statusWith("998"), 401);
    clock.advance(59.9);
    EXPECT_EQ(statusWith("1234"), 401);
    clock.advance(0.1);
    EXPECT_EQ(statusWith("1234"), 200);
    EXPECT_TRUE(performed.isEmpty());
    // One line for the one lock-out.
    int lines = 0;
    for (const AppLog::Line& line : AppLog::shared().lines()) lines += line.text == lockedOut ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(RemoteControlTest, ClientsAreDistinctAddressesOfTheLastTenSeconds) {
    ManualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    get("/eenvoudig");
    clock.advance(5);
    get("/api/status");
    QTest::qWait(50);
    EXPECT_EQ(remote().clients(), 1);
    ask("GET /eenvoudig HTTP/1.1\r\n\r\n", "127.0.0.2");
    QTest::qWait(50);
    EXPECT_EQ(remote().clients(), 2);
    ask("GET\r\n\r\n", "127.0.0.3"); // a bad request line is not counted
    QTest::qWait(50);
    EXPECT_EQ(remote().clients(), 2);
    clock.advance(10);
    get("/eenvoudig");
    QTest::qWait(50);
    EXPECT_EQ(remote().clients(), 1);
}

// Requests from 40 000 different addresses: the client count costs each of them the same,
// however many came before, and its table stays bounded. Measured in the main thread's own
// CPU time between two pings queued to it, so a busy machine does not count.
TEST_F(RemoteControlTest, FortyThousandAddressesCostTheMainThreadNoLongTurn) {
    const auto mainCPU = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    std::vector<double> pings;
    std::atomic<bool> finished{false};
    std::thread pinger([&] {
        while (!finished.load()) {
            QMetaObject::invokeMethod(qApp, [&] { pings.push_back(mainCPU()); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([this, t, &answered] {
            for (int i = 0; i < 10000; ++i) {
                const QString from = QStringLiteral("127.%1.%2.%3").arg(10 + t).arg(i / 200).arg(1 + i % 200);
                RemotePeer peer(port, from);
                peer.send("GET /nergens HTTP/1.1\r\n\r\n");
                if (peer.readUntilClosed(5000) && parseAnswer(peer.received()).status == 404) ++answered;
            }
        });
    const bool allDone = QTest::qWaitFor([&] { return answered.load() == 40000; }, 240000);
    for (auto& sender : senders) sender.join();
    QTest::qWait(100); // the last counts reach the main thread
    finished.store(true);
    pinger.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(allDone) << answered.load();

    double longest = 0;
    for (size_t i = 1; i < pings.size(); ++i) longest = std::max(longest, pings[i] - pings[i - 1]);
    EXPECT_LT(longest, 0.005) << "over " << pings.size() << " pings";
    EXPECT_EQ(remote().clients(), int(RemoteControl::clientTableSize));
}

TEST_F(RemoteControlTest, HeadLimitAndPiecesAssembled) {
    {
        // A head in many small pieces.
        RemotePeer peer(port);
        for (const char c : QByteArray("GET /eenvoudig HTTP/1.1\r\n\r\n")) {
            peer.send(QByteArray(1, c));
            QThread::msleep(2);
        }
        ASSERT_TRUE(peer.readUntilClosed(5000));
        EXPECT_EQ(parseAnswer(peer.received()).body, RemotePage::simplePage());
    }
    const QByteArray start = "GET /eenvoudig?x=";
    {
        RemotePeer peer(port);
        peer.send(start + QByteArray(65536 - start.size(), 'a'));
        EXPECT_TRUE(peer.staysOpen(500));
        peer.send("\r\n\r\n");
        ASSERT_TRUE(peer.readUntilClosed(5000));
        EXPECT_EQ(parseAnswer(peer.received()).status, 200);
    }
    {
        RemotePeer peer(port);
        peer.send(start + QByteArray(65537 - start.size(), 'a'));
        EXPECT_TRUE(peer.readUntilClosed(5000));
        EXPECT_EQ(peer.received(), "");
    }
    // A head that comes whole with its end is held to the same limit.
    for (const auto& [length, answered] :
         {std::pair{65536, true}, std::pair{65537, false}, std::pair{70000, false}}) {
        RemotePeer peer(port);
        peer.send(start + QByteArray(length - start.size(), 'a') + "\r\n\r\n");
        EXPECT_TRUE(peer.readUntilClosed(5000)) << length;
        if (answered) EXPECT_EQ(parseAnswer(peer.received()).status, 200);
        else EXPECT_EQ(peer.received(), "") << length;
    }
    {
        // Thousands of header lines within the limit are read, all of them.
        QByteArray head = "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        while (head.size() < 60000) head += "X-A: b\r\n";
        EXPECT_EQ(ask(head + "\r\n").status, 200);
    }
    {
        // A peer that stops sending before its head ends gets no answer.
        RemotePeer peer(port);
        peer.send("GET /eenvoudig HTTP/1.1\r\n");
        peer.shutdownWrite();
        EXPECT_TRUE(peer.readUntilClosed(5000));
        EXPECT_EQ(peer.received(), "");
    }
}

TEST_F(RemoteControlTest, IdlePeersGiveWayAndAreLetGo) {
    // Sixteen from each of four addresses fill all 64 places with heads never finished.
    QElapsedTimer sinceOpened;
    sinceOpened.start();
    std::vector<std::unique_ptr<RemotePeer>> stalled;
    for (int i = 0; i < 64; ++i) {
        stalled.push_back(std::make_unique<RemotePeer>(port, QStringLiteral("127.0.0.%1").arg(1 + i / 16)));
        stalled.back()->send("GET /eenvoudig HTTP/1.1\r\n");
    }
    QThread::msleep(200);
    // The 65th is answered: the oldest idle one made room for it, unanswered.
    EXPECT_EQ(ask("GET /eenvoudig HTTP/1.1\r\n\r\n", "127.0.0.5").status, 200);
    EXPECT_TRUE(stalled.front()->readUntilClosed(2000));
    EXPECT_EQ(stalled.front()->received(), "");
    EXPECT_TRUE(stalled[1]->staysOpen(0));

    // Heads not complete within 5 s are closed unanswered (10 s would be far past this).
    for (auto& peer : stalled) ASSERT_TRUE(peer->readUntilClosed(int(std::max<qint64>(0, 8500 - sinceOpened.elapsed()))));
    for (auto& peer : stalled) EXPECT_EQ(peer->received(), "");
}

// A connection whose request is being answered keeps its place, however many idle
// ones come after it.
TEST_F(RemoteControlTest, ARequestInProgressIsNeverDroppedForANewConnection) {
    // The status is answered on the main thread, whose event loop waits here.
    RemotePeer asking(port, "127.0.0.1");
    asking.send("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QThread::msleep(200);
    std::vector<std::unique_ptr<RemotePeer>> idle;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RemotePeer>(port, QStringLiteral("127.0.0.%1").arg(2 + i / 10)));
    QThread::msleep(200);
    EXPECT_TRUE(asking.staysOpen(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asking.staysOpen(0); }, 10000));
    ASSERT_TRUE(asking.readUntilClosed(5000));
    EXPECT_EQ(parseAnswer(asking.received()).status, 200);
}

// Idle sockets from many addresses that open again as soon as they are closed keep the
// table full; a client that polls the status is still answered.
TEST_F(RemoteControlTest, APollerIsAnsweredWhileManyIdlePeersCrowdTheCap) {
    std::atomic<bool> crowding{true};
    std::thread crowd([this, &crowding] {
        std::vector<std::unique_ptr<RemotePeer>> peers(300);
        const auto open = [this](int i) {
            auto peer = std::make_unique<RemotePeer>(port, QStringLiteral("127.0.1.%1").arg(1 + i % 60));
            peer->send("GET /eenvoudig HTTP/1.1\r\n");
            return peer;
        };
        while (crowding) {
            for (int i = 0; i < int(peers.size()) && crowding; ++i)
                if (!peers[i] || !peers[i]->staysOpen(0)) peers[i] = open(i);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    QThread::msleep(500);
    const int polls = 60;
    int answered = 0;
    for (int i = 0; i < polls; ++i) {
        answered += ask("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "127.0.2.1").status == 200;
        QTest::qWait(100);
    }
    crowding = false;
    crowd.join();
    EXPECT_GE(answered, polls * 95 / 100);
}

// One address holds at most sixteen places, whatever it opens: the others stay free.
TEST_F(RemoteControlTest, OneAddressCannotKeepTheOthersOut) {
    std::vector<std::unique_ptr<RemotePeer>> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(std::make_unique<RemotePeer>(port, "127.0.0.9"));
    QThread::msleep(200);
    int open = 0;
    for (auto& peer : idle) open += peer->staysOpen(0) ? 1 : 0;
    EXPECT_EQ(open, 16);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(ask("GET /eenvoudig HTTP/1.1\r\n\r\n", "127.0.0.10").status, 200);
    EXPECT_LT(waited.elapsed(), 2000);
}

TEST_F(RemoteControlTest, PagesAreAnsweredWhileTheMainThreadIsBusy) {
    // The main thread is held inside a status request until a page request, sent only
    // once the main thread is held, has been answered: only the server's own thread can
    // answer it meanwhile.
    status.insert("x", 1);
    std::promise<void> mainHeld;
    std::promise<QByteArray> pageAnswered;
    auto pageBytes = pageAnswered.get_future().share();
    bool pageCameWhileHeld = false;
    RemoteControl::Hooks held;
    held.status = [this, pageBytes, &mainHeld, &pageCameWhileHeld] {
        mainHeld.set_value();
        pageCameWhileHeld = pageBytes.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        return status;
    };
    remote().setHooks(held);
    auto page = std::async(std::launch::async, [this, held = mainHeld.get_future(), &pageAnswered] {
        held.wait();
        RemotePeer peer(port);
        peer.send("GET /eenvoudig HTTP/1.1\r\n\r\n");
        peer.readUntilClosed(10000);
        pageAnswered.set_value(peer.received());
    });
    auto pending = std::async(std::launch::async, [this] {
        RemotePeer peer(port);
        peer.send("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        peer.readUntilClosed(20000);
        return peer.received();
    });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    page.get();
    EXPECT_TRUE(pageCameWhileHeld);
    EXPECT_EQ(parseAnswer(pageBytes.get()).status, 200);
    EXPECT_EQ(parseAnswer(pending.get()).status, 200);
}

TEST_F(RemoteControlTest, RestartListenerFailureAndPortSetting) {
    EXPECT_TRUE(
        logged(AppLog::Kind::info, QStringLiteral("Bediening op afstand actief op poort %1").arg(port)));
    EXPECT_FALSE(remote().lastError());

    Settings::setFlag("remote.enabled", false);
    remote().restart();
    QTest::qWait(200);
    EXPECT_FALSE(remote().running());
    EXPECT_FALSE(remote().lastError());
    EXPECT_FALSE(RemotePeer(port).connected());

    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
    Settings::setFlag("remote.enabled", true);
    Settings::setInteger("remote.port", occupant.serverPort());
    remote().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().lastError().has_value(); }, 5000));
    EXPECT_FALSE(remote().running());
    EXPECT_TRUE(logged(AppLog::Kind::error, "Bediening op afstand: " + *remote().lastError()));

    const struct {
        QString stored;
        quint16 port;
    } ports[] = {{"70000", 65535}, {"-5", 0}, {"abc", 8080}, {"8080.5", 8080}, {"1234", 1234}};
    for (const auto& p : ports) {
        Settings::setText("remote.port", p.stored);
        EXPECT_EQ(RemoteControl::port(), p.port) << p.stored.toStdString();
    }
    Settings::setText("remote.port", "9000");
    const QStringList addresses = RemoteControl::addresses();
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_TRUE(addresses.back().endsWith(".local:9000"));
    for (const QString& address : addresses) {
        EXPECT_TRUE(address.startsWith("http://") && address.endsWith(":9000")) << address.toStdString();
        EXPECT_FALSE(address.contains("127.0.0.1"));
        EXPECT_FALSE(address.contains(' '));
    }
}

TEST_F(RemoteControlTest, CurlIsAnsweredAsAnyHttpClientExpects) {
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const auto curl = [](const QStringList& arguments) {
        QProcess process;
        process.start("curl", QStringList{"-s", "-S", "--max-time", "10"} + arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return process.readAllStandardOutput();
    };
    EXPECT_EQ(curl({base + "/api/status"}), R"({"auto":true,"station":"Vorn Playout"})");
    // curl sends its data as a body; the server answers without reading it.
    EXPECT_EQ(curl({"-X", "POST", "--data", "code=STOPA", base + "/api/press?code=next"}), R"({"ok":true})");
    EXPECT_EQ(performed, QStringList{"NEXT"});
    const QByteArray head = curl({"--head", base + "/eenvoudig"});
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(head.contains("Content-Length: " + QByteArray::number(RemotePage::simplePage().size())));
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", base + "/nergens"}), "404");
    // The listener takes IPv6 as well.
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}",
                    QStringLiteral("http://[::1]:%1/eenvoudig").arg(port)}),
              "200");
}

TEST(RemoteControlPin, AnOldSettingsPinMovesIntoTheKeyring) {
    KeyringSession::shared();
    Settings::setText("remote.pin", "4321");
    const quint16 port = freePort();
    Settings::setFlag("remote.enabled", true);
    Settings::setInteger("remote.port", port);
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 5000));
    EXPECT_EQ(Keychain::read("remote").password, "4321");
    EXPECT_FALSE(Settings::contains("remote.pin"));
    EXPECT_EQ(RemoteControl::shared().pin(), "4321");
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status HTTP/1.1\r\n\r\n")).status, 401);
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status?pin=4321 HTTP/1.1\r\n\r\n")).status, 200);

    // Removing the PIN opens the routes and leaves nothing to move back.
    EXPECT_TRUE(RemoteControl::shared().setPin(""));
    EXPECT_FALSE(Keychain::read("remote").password);
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")).status, 200);
}

TEST(RemoteControlPin, WithoutAKeyringTheOldPinStaysAndStillGuards) {
    // No keyring session is started: nothing answers on the bus.
    Settings::setText("remote.pin", "4321");
    Settings::sync();
    const QString settingsFile = QSettings(QSettings::IniFormat, QSettings::UserScope, Product::organisation,
                                           Product::name)
                                     .fileName();
    ASSERT_EQ(::chmod(QFile::encodeName(settingsFile).constData(), 0644), 0);
    const auto mode = [&settingsFile] {
        struct stat info {};
        return ::stat(QFile::encodeName(settingsFile).constData(), &info) == 0 ? info.st_mode & 0777 : 0u;
    };
    const quint16 port = freePort();
    Settings::setFlag("remote.enabled", true);
    Settings::setInteger("remote.port", port);
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 15000));
    EXPECT_EQ(Settings::text("remote.pin"), "4321");
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status HTTP/1.1\r\n\r\n")).status, 401);
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status?pin=4321 HTTP/1.1\r\n\r\n")).status, 200);
    EXPECT_FALSE(RemoteControl::shared().setPin("9999"));
    EXPECT_EQ(RemoteControl::shared().pin(), "4321");
    // Kept in the settings only where no other user of the machine can read it, and said once.
    EXPECT_EQ(mode(), 0600u);
    const QString told = "Bediening op afstand: de PIN staat in de instellingen, want geen sleutelbos antwoordt";
    EXPECT_TRUE(logged(AppLog::Kind::warning, told));
    Settings::setText("remote.pin", "4321"); // the file written again keeps its mode
    Settings::sync();
    EXPECT_EQ(mode(), 0600u);

    // Once a keyring answers, a new PIN takes the old text out of the settings file.
    KeyringSession::shared();
    ASSERT_TRUE(RemoteControl::shared().setPin("5678"));
    Settings::sync();
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains("4321")) << stored.constData();
    EXPECT_EQ(parseAnswer(exchange(port, "GET /api/status?pin=4321 HTTP/1.1\r\n\r\n")).status, 401);
}

namespace {

// The remote started as an earlier run left it, the PIN in the keyring and the note that
// it is there, after `leave` put the keyring in the state under test.
// (A PIN once read is kept for the run, so each state has a process of its own.)
class StoredPinRemote {
public:
    explicit StoredPinRemote(const std::function<void()>& leave) {
        Settings::setFlag("remote.enabled", true);
        Settings::setInteger("remote.port", port);
        RemoteControl::Hooks hooks;
        hooks.status = [] { return QJsonObject{{"auto", true}}; };
        hooks.perform = [this](const RemoteControl::Command&) { return ++performed > 0; };
        RemoteControl::shared().setHooks(hooks);
        KeyringSession::shared();
        EXPECT_TRUE(Keychain::write("1234", "remote"));
        Settings::setFlag("remote.pinInKeychain", true);
        leave();
        QElapsedTimer waited;
        waited.start();
        RemoteControl::shared().restart();
        started = QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 15000);
        startedAfterMs = waited.elapsed();
    }

    int statusOf(const QByteArray& request) const { return parseAnswer(exchange(port, request)).status; }

    // Everything that needs the PIN is refused, with the old PIN or without one; the pages
    // ask for none.
    void expectShut() const {
        for (const QByteArray request : {"GET /api/status", "GET /api/status?pin=1234", "GET /api/traffic",
                                         "POST /api/press?code=NEXT", "POST /api/press?code=NEXT&pin=1234"})
            EXPECT_EQ(statusOf(request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 401) << request.constData();
        EXPECT_EQ(statusOf("GET /eenvoudig HTTP/1.1\r\n\r\n"), 200);
        EXPECT_EQ(performed, 0);
    }

    static int linesSaying(const QString& text) {
        int lines = 0;
        for (const AppLog::Line& line : AppLog::shared().lines()) lines += line.text == text ? 1 : 0;
        return lines;
    }

    const quint16 port = freePort();
    int performed = 0;
    bool started = false;
    qint64 startedAfterMs = 0;
};

} // namespace

// The PIN is in the keyring, and the keyring is locked (its daemon stopped, and the bus
// started a locked one) or does not answer (SIGSTOP): the remote listens within the
// keyring's call limit and stays shut for everything that needs the PIN until the PIN is
// read again: when the service comes back, or at the next read of every 30 s.
static void shutUntilTheKeyringIsBack(void (KeyringSession::*leave)(), void (KeyringSession::*restore)(),
                                      const QString& said) {
    const StoredPinRemote remote([leave] { (KeyringSession::shared().*leave)(); });
    ASSERT_TRUE(remote.started);
    // Far below the bus's own 25 s timeout, with room for a loaded machine.
    EXPECT_LT(remote.startedAfterMs, Keychain::callLimitMs + 3000);
    EXPECT_TRUE(RemoteControl::shared().pinUnreadable());
    remote.expectShut();
    EXPECT_EQ(StoredPinRemote::linesSaying(said), 1);

    // A restart reads again; still nothing, and said only once.
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 15000));
    EXPECT_TRUE(RemoteControl::shared().pinUnreadable());
    EXPECT_EQ(StoredPinRemote::linesSaying(said), 1);

    // The keyring answers again: the PIN is read without a restart and guards again.
    (KeyringSession::shared().*restore)();
    ASSERT_TRUE(QTest::qWaitFor([] { return !RemoteControl::shared().pinUnreadable(); }, 45000));
    EXPECT_EQ(RemoteControl::shared().pin(), "1234");
    EXPECT_EQ(remote.statusOf("GET /api/status?pin=1234 HTTP/1.1\r\n\r\n"), 200);
    EXPECT_EQ(remote.statusOf("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 401);
}

// The note says a PIN was stored, and the keyring answers that it holds none: the PIN is
// unknown, not gone. Shut as for a locked keyring, said once, and the note stays.
static void shutWhileThePinIsMissing(const StoredPinRemote& remote) {
    ASSERT_TRUE(remote.started);
    // A fresh daemon may come up only after the first read gave up; its arrival reads again.
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().pinMissing(); }, 15000));
    remote.expectShut();
    for (int press = 0; press < 8; ++press)
        EXPECT_EQ(remote.statusOf("POST /api/press?code=AUTOON HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 401);
    EXPECT_EQ(remote.performed, 0);
    EXPECT_TRUE(Settings::flag("remote.pinInKeychain", false));

    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().running(); }, 15000));
    EXPECT_TRUE(RemoteControl::shared().pinMissing());
    EXPECT_EQ(remote.statusOf("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 401);
    EXPECT_EQ(
        StoredPinRemote::linesSaying(
            "Bediening op afstand: de PIN staat niet meer in de sleutelbos; stel in de instellingen een "
            "nieuwe PIN in of wis hem"),
        1);
}

TEST(RemoteControlPin, ALockedKeyringShutsWhatNeedsThePinUntilItIsUnlocked) {
    shutUntilTheKeyringIsBack(&KeyringSession::stopDaemon, &KeyringSession::startDaemon,
                              "Bediening op afstand: de sleutelbos is op slot; alles wat de PIN vraagt wordt "
                              "geweigerd tot de PIN te lezen is");
}

TEST(RemoteControlPin, AKeyringThatDoesNotAnswerShutsWhatNeedsThePinUntilItAnswers) {
    shutUntilTheKeyringIsBack(&KeyringSession::pauseDaemon, &KeyringSession::resumeDaemon,
                              "Bediening op afstand: de PIN is niet te lezen uit de sleutelbos; alles wat de PIN "
                              "vraagt wordt geweigerd");
}

TEST(RemoteControlPin, AnEmptyOpenKeyringLeavesTheStoredPinUnknownUntilANewOneIsSet) {
    const StoredPinRemote remote([] { EXPECT_TRUE(Keychain::write("", "remote")); });
    shutWhileThePinIsMissing(remote);
    ASSERT_TRUE(RemoteControl::shared().setPin("5678"));
    EXPECT_FALSE(RemoteControl::shared().pinMissing());
    EXPECT_EQ(remote.statusOf("GET /api/status?pin=5678 HTTP/1.1\r\n\r\n"), 200);
    EXPECT_EQ(remote.statusOf("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 401);
}

TEST(RemoteControlPin, AFreshKeyringTheBusStartedLeavesTheStoredPinUnknown) {
    shutWhileThePinIsMissing(StoredPinRemote([] { KeyringSession::shared().forgetKeyrings(); }));
}

TEST(RemoteControlPin, TheKeyringPinWinsOverAnOldSettingsText) {
    KeyringSession::shared();
    ASSERT_TRUE(Keychain::write("1111", "remote"));
    Settings::setText("remote.pin", "2222");
    Settings::setFlag("remote.enabled", false);
    RemoteControl::shared().restart();
    ASSERT_TRUE(QTest::qWaitFor([] { return RemoteControl::shared().pin() == "1111"; }, 5000));
    EXPECT_EQ(Keychain::read("remote").password, "1111");
}

TEST_F(RemoteControlTest, TrafficRouteAsksForARefreshOnlyWithOne) {
    QList<bool> asked;
    RemoteControl::Hooks hooks;
    hooks.traffic = [&](bool refresh) {
        asked.append(refresh);
        return QJsonObject{{"source", "NDW"}, {"items", QJsonArray()}};
    };
    remote().setHooks(hooks);
    EXPECT_EQ(get("/api/traffic?refresh=1").body, R"({"items":[],"source":"NDW"})");
    get("/api/traffic?refresh=true");
    get("/api/traffic?refresh=01");
    get("/api/traffic");
    EXPECT_EQ(asked, (QList<bool>{true, false, false, false}));
}

TEST(RemoteControlCodes, OwnCodesCompareExactlyAndActionsAreCanonical) {
    using Own = RemoteControl::Command::Own;
    const struct {
        QString code;
        std::optional<Own> own; // nothing: no command at all
        QString canonical;
    } cases[] = {
        {"AUTOON", Own::autoOn, "AUTOON"},
        {"AUTOOFF", Own::autoOff, "AUTOOFF"},
        {"SILENCEOK", Own::silenceOK, "SILENCEOK"},
        {"autoon", std::nullopt, ""},
        {" AUTOON", std::nullopt, ""},
        {"NEXT", Own::none, "NEXT"},
        {" jp03 ", Own::none, "JP3"},
        {"", std::nullopt, ""},
        {"J41", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto command = RemoteControl::command(c.code);
        ASSERT_EQ(command.has_value(), c.own.has_value()) << c.code.toStdString();
        if (!command) continue;
        EXPECT_EQ(command->own, *c.own) << c.code.toStdString();
        EXPECT_EQ(command->code(), c.canonical);
    }
    // Without a station to carry it out nothing is done, and nothing claims otherwise.
    EXPECT_FALSE(RemoteControl::perform("NEXT"));
}

TEST(RemoteControlTraffic, UntilATrafficServiceFillsTheHookTheStoredFiltersAreReported) {
    Settings::setText("traffic.province", "Utrecht");
    Settings::setText("traffic.minKm", "5");
    Settings::setText("traffic.minDelay", "veel"); // not an integer: the default
    EXPECT_EQ(QJsonDocument(RemoteControl::shared().trafficKeys()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"trafficClosed":0,"trafficOpened":0,)"
                         R"("trafficView":{"kind":"jam","minDelay":0,"minKm":5,"province":"Utrecht"}})"));
    RemoteControl::Hooks hooks;
    hooks.trafficKeys = [] { return QJsonObject{{"trafficOpened", 17}}; };
    RemoteControl::shared().setHooks(hooks);
    EXPECT_EQ(RemoteControl::shared().trafficKeys(), (QJsonObject{{"trafficOpened", 17}}));
}
