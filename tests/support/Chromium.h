#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class QWebSocket;

namespace vorn::test {

// Headless Chromium as a real browser for the program's web pages. The test's event
// loop keeps running while it works, so a server in the test process answers meanwhile.
class Chromium {
public:
    // Loads a page, runs its scripts for a stretch of virtual time (network fetches hold
    // that clock) and hands back the document as it then stands.
    static QByteArray dumpDom(const QUrl& url, int virtualTimeMs = 3000);
};

// A page kept open in headless Chromium and driven over the DevTools protocol, for
// what a user does on it: clicks, typing, waiting for what the page shows.
class ChromiumPage {
public:
    explicit ChromiumPage(const QUrl& url); // throws when the browser cannot be reached
    ~ChromiumPage();
    ChromiumPage(const ChromiumPage&) = delete;
    ChromiumPage& operator=(const ChromiumPage&) = delete;

    // The value of a script expression in the page (promises are awaited).
    QJsonValue evaluate(const QString& expression, int timeoutMs = 10000);
    // Evaluates the condition until it is true or the time is up.
    bool waitFor(const QString& condition, int timeoutMs = 10000);

private:
    QJsonObject call(const QString& method, const QJsonObject& params, int timeoutMs);

    QTemporaryDir profile;
    QProcess browser;
    std::unique_ptr<QWebSocket> socket;
    QHash<int, QJsonObject> replies;
    int nextId = 1;
};

} // namespace vorn::test
