/*
 * Pins down how raw HTTP bytes become a request and how an answer becomes bytes, without a socket
 * or a running server. headLength() finds where a head ends, parse() turns a head into method,
 * path, headers and query or into nothing, and the host and cross-site checks then judge the
 * parsed headers. The response tests compare complete output, so the order of head lines and JSON
 * keys counts. Most cases sit in tables, and the failure message names the input that broke.
 */
#include "Surfaces/RemoteRequest.h"
#include "Surfaces/RemoteResponse.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;

TEST(RemoteRequest, ParsesTheRequestLineHeadersPathAndQuery) {
    // The head is passed without its closing empty line, and the last header has no line end at
    // all. The lower-case method comes out as GET, and the line without a colon is skipped rather
    // than making the parse fail.
    const auto request =
        RemoteRequest::parse("get /api/press?code=next&pin=12%2034&code=stopa&empty&a+b=c+d HTTP/1.1\r\n"
                             "X-Vorn-Pin: \t 1234 \t\r\n"
                             "Host : studio:8080\r\n"
                             "no colon here\r\n"
                             "x-vorn-pin:5678\r\n"
                             "Referer: http://a:b/c");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "/api/press?code=next&pin=12%2034&code=stopa&empty&a+b=c+d");
    EXPECT_EQ(request->path, "/api/press");
    EXPECT_EQ(request->header("x-vorn-pin"), "5678");   // the later line wins
    EXPECT_EQ(request->header("host "), "studio:8080"); // names are not trimmed
    EXPECT_FALSE(request->header("host"));
    EXPECT_EQ(request->header("referer"), "http://a:b/c"); // only the first colon splits
    // The query holds code=next and later code=stopa; the last one counts, as with repeated
    // headers.
    EXPECT_EQ(request->queryItem("code"), "stopa");
    // Percent escapes are decoded in queryItem() and path, while target above keeps them as sent.
    EXPECT_EQ(request->queryItem("pin"), "12 34");
    EXPECT_EQ(request->queryItem("empty"), "");
    EXPECT_EQ(request->queryItem("a+b"), "c+d"); // a plus is not a blank in a query
    EXPECT_FALSE(request->queryItem("Code"));
}

TEST(RemoteRequest, OddRequestLinesAndTargets) {
    // A request line needs a method and a target. Blanks collapse, so the padded GET in the next
    // case is still a single piece. A leading empty line is taken as the request line and not
    // skipped, which makes the last case fail.
    EXPECT_FALSE(RemoteRequest::parse("GET"));
    EXPECT_FALSE(RemoteRequest::parse("   GET   "));
    EXPECT_FALSE(RemoteRequest::parse(""));
    EXPECT_FALSE(RemoteRequest::parse("\r\nGET / HTTP/1.1"));

    // Accepted targets. The path is percent-decoded but otherwise left alone: a trailing slash,
    // dot segments and a decoded NUL all stay, so none of these spellings can turn into plain
    // /api/status by clean-up. The asterisk is accepted here with OPTIONS, and refused below with
    // GET.
    const struct {
        QByteArray head;
        QString path;
    } cases[] = {
        {"GET /api/status", "/api/status"},                    // no version: two pieces are enough
        {"GET   /api/status   HTTP/1.1 extra", "/api/status"}, // blanks collapse, extra pieces ignored
        {"GET /api/status/ HTTP/1.1", "/api/status/"},
        {"GET /a%20b HTTP/1.1", "/a b"},
        {"GET /api/status%00 HTTP/1.1", QString("/api/status") + QChar(0)},
        {"GET /a/../api/status HTTP/1.1", "/a/../api/status"}, // no route: nothing here reads files
        {"OPTIONS * HTTP/1.1", "*"},
    };
    for (const auto& c : cases) {
        const auto request = RemoteRequest::parse(c.head);
        ASSERT_TRUE(request) << c.head.constData();
        EXPECT_EQ(request->path, c.path) << c.head.constData();
    }
    // Targets that are no path: the server answers 400.
    for (const QByteArray& head : {
             // Broken escapes, raw control characters, bytes outside ASCII, backslashes and
             // targets without a leading slash each make the whole parse fail, so no request
             // object exists for them.
             QByteArray("GET /%zz HTTP/1.1"),
             QByteArray("GET <script> HTTP/1.1"),
             QByteArray("GET http://evil.example/api/status HTTP/1.1"), // absolute form
             QByteArray("GET \xff\xfe/x HTTP/1.1"),
             QByteArray("GET /\xc3\xa9 HTTP/1.1"),
             QByteArray("GET /..\\..\\etc\\passwd HTTP/1.1"),
             QByteArray("GET /api/status\0 HTTP/1.1", 26),
             QByteArray("GET /a\tb HTTP/1.1"),
             QByteArray("GET /a\x7f HTTP/1.1"),
             QByteArray("GET * HTTP/1.1"),
             QByteArray("GET api/status HTTP/1.1"),
         })
        EXPECT_FALSE(RemoteRequest::parse(head)) << head.constData();
    // The length is given because a QByteArray made from a plain C string stops at the first NUL.
    // The 25 bytes are 15 for the request line, 2 for its end, 6 for the header with its NUL and 2
    // for the last line end.
    const auto withNul = RemoteRequest::parse(QByteArray("GET /x HTTP/1.1\r\nA: b\0c\r\n", 25));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(withNul->header("a"), QString("b") + QChar(0) + "c");
}

// Lines end in CR LF or in a line feed alone, and so does the head.
TEST(RemoteRequest, BareLineFeedsEndLinesAndTheHead) {
    const auto request = RemoteRequest::parse("GET /api/status?pin=1 HTTP/1.1\nHost: studio\r\nX-A: b\rc\n");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/api/status");
    EXPECT_EQ(request->header("host"), "studio");
    EXPECT_EQ(request->header("x-a"), "b\rc"); // a lone carriage return ends nothing

    // The expected head is the number of bytes before the line end that the empty line follows. In
    // the first case that is 14 for the request line, 2 for CR LF and 7 for "Host: a", so 23; with
    // a bare line feed it is 22. No value means the end has not arrived yet: a final lone CR may
    // still become CR LF, and a line holding an extra CR is not empty.
    const struct {
        QByteArray buffer;
        std::optional<qsizetype> head;
    } ends[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\nbody", 23},
        {"GET / HTTP/1.1\nHost: a\n\nbody", 22},
        {"GET / HTTP/1.1\r\nHost: a\r\n\n", 23},
        {"GET / HTTP/1.1\nHost: a\n\r\n", 22},
        {"GET / HTTP/1.1\r\nHost: a\r\n", std::nullopt},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r", std::nullopt},
        {"GET / HTTP/1.1\r\n\r\r\n", std::nullopt},
        {"\n\n", 0},
        {"\r\n\r\n", 0},
    };
    for (const auto& e : ends)
        EXPECT_EQ(RemoteRequest::headLength(e.buffer), e.head) << e.buffer.toHex().constData();
    // Searched from a later place, an end that began before it is still found.
    EXPECT_EQ(RemoteRequest::headLength("GET / HTTP/1.1\r\n\r\n", 15), 14);
}

// A Host header that names this machine; any other name may be one that an outside
// page made resolve to it (DNS rebinding).
TEST(RemoteRequest, TheHostMustNameThisMachine) {
    // Literal IP addresses pass whatever machine they belong to, since no DNS name is involved.
    // Names must equal localhost or the given machine name, with or without .local, in any letter
    // case and with at most one trailing dot. A port, when its colon is there, needs digits only,
    // and six of them are too many.
    const struct {
        const char* host; // nullptr: no Host header
        bool ours;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8080", true},
        {"192.168.1.20:8080", true},
        {"[::1]:8080", true},
        {"[fe80::1]", true},
        {"localhost", true},
        {"LOCALHOST:8080", true},
        {"localhost.:8080", true},
        {"studio-pc.local.", true},
        {"localhost..", false},
        {".", false},
        {"evil.example.", false},
        {"studio-pc:8080", true},
        {"Studio-PC", true},
        {"studio-pc.local:8080", true},
        {"STUDIO-PC.LOCAL", true},
        {"evil.example:8080", false},
        {"studio-pc.evil.example", false},
        {"localhost.evil.example", false},
        {"127.0.0.1.evil.example", false},
        {"evil.example:8080@127.0.0.1", false},
        {"studio-pc:80a", false},
        {"studio-pc:", false},
        {"studio-pc:123456", false},
        {"::1", false}, // IPv6 only in brackets
        {"[::1", false},
        {"[::1]x", false},
        {"[studio-pc]", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        QByteArray head = "GET /api/status HTTP/1.1";
        // A null host leaves the header out, while "" sends an empty one; both must be refused.
        if (c.host) head += QByteArray("\r\nHost: ") + c.host;
        const auto request = RemoteRequest::parse(head);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->hostIsThisMachine("studio-pc"), c.ours) << (c.host ? c.host : "(none)");
    }
    // The machine's name as the addresses show it: blanks become dashes.
    EXPECT_TRUE(RemoteRequest::namesThisMachine("studio-pc.local:8080", "studio pc"));
    // With an empty machine name, a bare ".local" or an empty host would equal the name being
    // built, so both are checked to stay refused.
    EXPECT_FALSE(RemoteRequest::namesThisMachine(".local", ""));
    EXPECT_FALSE(RemoteRequest::namesThisMachine("", ""));
}

TEST(RemoteRequest, CrossSitePresses) {
    const struct {
        const char* origin; // nullptr: no Origin header
        const char* host;   // nullptr: no Host header
        bool crossSite;
    } cases[] = {
        {nullptr, "studio:8080", false},
        {nullptr, nullptr, false},
        {"http://studio:8080", "studio:8080", false},
        {"http://STUDIO:8080", "studio:8080", false},
        {"http://127.0.0.1:8080", "127.0.0.1:8080", false},
        {"http://[::1]:8080", "[::1]:8080", false},
        {"http://studio", "studio:80", false},
        {"http://studio:80", "studio", false},
        {"http://studio:8081", "studio:8080", true},
        {"http://evil.example", "studio:8080", true},
        {"https://studio:8080", "studio:8080", false},
        {"https://studio", "studio", true}, // 443 against 80
        {"null", "studio:8080", true},
        {"http://studio:8080", nullptr, true},
        {"http://studio:8080", "", true},
        {"", "studio:8080", true},
        {"http://studio:8080/page", "studio:8080", true},
        {"http://user@studio:8080", "studio:8080", true},
        {"http://localhost:8080", "127.0.0.1:8080", true},
    };
    for (const auto& c : cases) {
        QByteArray head = "POST /api/press?code=NEXT HTTP/1.1";
        if (c.origin) head += QByteArray("\r\nOrigin: ") + c.origin;
        if (c.host) head += QByteArray("\r\nHost: ") + c.host;
        const auto request = RemoteRequest::parse(head);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->isCrossSite(), c.crossSite)
            << (c.origin ? c.origin : "(none)") << " → " << (c.host ? c.host : "(none)");
    }
}

// An IPv4 client seen through an IPv6 socket arrives in mapped form and must give the same text as
// plain IPv4, or one client would count as two. The scope after the percent sign is dropped as
// well.
TEST(RemoteRequest, ClientsAreCountedByTheirAddressText) {
    EXPECT_EQ(RemoteRequest::hostText(QHostAddress("::ffff:192.168.1.20")), "192.168.1.20");
    EXPECT_EQ(RemoteRequest::hostText(QHostAddress("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(RemoteRequest::hostText(QHostAddress("fe80::1%lo")), "fe80::1");
    EXPECT_EQ(RemoteRequest::hostText(QHostAddress("2001:db8::5")), "2001:db8::5");
}

TEST(RemoteResponse, HeadLinesInTheirOrder) {
    // Content-Length 15 is the compact body {"error":"pin"}, counted in bytes.
    const RemoteResponse response = RemoteResponse::json(401, QJsonObject{{"error", "pin"}});
    EXPECT_EQ(response.bytes(true), QByteArray("HTTP/1.1 401 Unauthorized\r\n"
                                               "Content-Type: application/json; charset=utf-8\r\n"
                                               "Content-Length: 15\r\n"
                                               "Cache-Control: no-store\r\n"
                                               "Access-Control-Allow-Origin: *\r\n"
                                               "Access-Control-Allow-Headers: X-Vorn-Pin\r\n"
                                               "Connection: close\r\n\r\n"
                                               "{\"error\":\"pin\"}"));
    // Without the body, the head still announces the length the body would have had.
    const QByteArray withoutBody = response.bytes(false);
    EXPECT_TRUE(withoutBody.endsWith("Connection: close\r\n\r\n"));
    EXPECT_TRUE(withoutBody.contains("Content-Length: 15\r\n"));

    const struct {
        int status;
        const char* reason;
    } reasons[] = {
        {200, "OK"},        {204, "No Content"}, {400, "Bad Request"},        {401, "Unauthorized"},
        {403, "Forbidden"}, {404, "Not Found"},  {405, "Method Not Allowed"}, {500, "OK"}};
    for (const auto& r : reasons) EXPECT_EQ(RemoteResponse::reason(r.status), r.reason) << r.status;
}

TEST(RemoteResponse, NumbersThatAreNotFiniteAreSentAsZero) {
    // JSON has no NaN or infinity, so the replacement has to reach nested objects and arrays too;
    // the finite 2.5 stays as it is. QJsonObject sorts its keys, which is why "a" comes first in
    // the expected text.
    const QJsonObject status{{"remaining", std::nan("")},
                             {"a", QJsonObject{{"toNext", INFINITY}, {"title", "x"}}},
                             {"queue", QJsonArray{QJsonObject{{"length", -INFINITY}}, 2.5}}};
    EXPECT_EQ(RemoteResponse::json(200, status).body,
              QByteArray(R"({"a":{"title":"x","toNext":0},"queue":[{"length":0},2.5],"remaining":0})"));
    EXPECT_EQ(RemoteResponse::json(200, QJsonObject()).body, QByteArray("{}"));
}
