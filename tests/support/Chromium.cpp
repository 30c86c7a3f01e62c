/*
 * Drives a headless Chromium for tests, either for one dump of a page's DOM or as a live page
 * steered over the DevTools protocol. For a live page the constructor starts the browser, reads
 * the chosen port from its error output, asks that port for the page's socket and connects to it.
 * After that call() sends numbered messages and waits for the reply with the same number;
 * evaluate() and waitFor() build on it. Waiting mostly goes through QTest::qWaitFor, which keeps
 * the test's own event loop running.
 */
#include "support/Chromium.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QWebSocket>
#include <stdexcept>
#include <unistd.h>

namespace vorn::test {

namespace {

// The profile folder must outlive the browser, as only its path is passed on.
QStringList commonArguments(const QTemporaryDir& profile) {
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-extensions"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--user-data-dir=") + profile.path()};
    // Chromium's sandbox cannot run as root; everywhere else it stays on.
    if (::geteuid() == 0) arguments.prepend(QStringLiteral("--no-sandbox"));
    return arguments;
}

} // namespace

QByteArray Chromium::dumpDom(const QUrl& url, int virtualTimeMs) {
    // Declared before the process, so it is removed only after the process object is gone.
    QTemporaryDir profile;
    QProcess browser;
    browser.setProgram(QStringLiteral("chromium"));
    browser.setArguments(commonArguments(profile) +
                         QStringList{QStringLiteral("--virtual-time-budget=%1").arg(virtualTimeMs),
                                     QStringLiteral("--dump-dom"), url.toString()});
    browser.start();
    if (!browser.waitForStarted(10000)) throw std::runtime_error("chromium did not start");
    // Events go on being handled meanwhile, so a server within the test itself can answer the
    // page.
    if (!QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 60000)) {
        // The browser is stopped before the exception leaves, so that it does not outlast the
        // call.
        browser.kill();
        browser.waitForFinished(5000);
        throw std::runtime_error("chromium did not finish");
    }
    return browser.readAllStandardOutput();
}

ChromiumPage::ChromiumPage(const QUrl& url) {
    browser.setProgram(QStringLiteral("chromium"));
    // Port 0 lets the system pick a free one, so several browsers can run side by side; the number
    // has to be read back below.
    browser.setArguments(commonArguments(profile) +
                         QStringList{QStringLiteral("--remote-debugging-port=0"), url.toString()});
    browser.start();
    if (!browser.waitForStarted(10000)) throw std::runtime_error("chromium did not start");

    // The browser names its DevTools port on its error output once it listens.
    QByteArray errors;
    const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
    QRegularExpressionMatch match;
    const bool found = QTest::qWaitFor(
        [&] {
            // The line may arrive in pieces, so the output is gathered and searched as a whole
            // each time.
            errors += browser.readAllStandardError();
            match = listening.match(QString::fromUtf8(errors));
            // Also ends when the browser has quit, instead of sitting out the 30 seconds; hence
            // the second look at the match below.
            return match.hasMatch() || browser.state() == QProcess::NotRunning;
        },
        30000);
    if (!found || !match.hasMatch()) throw std::runtime_error("chromium opened no DevTools port");
    const QString devtools = QStringLiteral("http://127.0.0.1:%1").arg(match.captured(1));

    // The page's own endpoint, once the tab is listed.
    QNetworkAccessManager network;
    QString pageSocket;
    // The port can be open before the page is listed, so this asks up to 100 times with 50 ms
    // between. A failed or empty answer parses to an empty array and leads to the next try.
    for (int attempt = 0; attempt < 100 && pageSocket.isEmpty(); ++attempt) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(devtools + QStringLiteral("/json/list"))));
        (void)QTest::qWaitFor([&] { return reply->isFinished(); }, 5000);
        for (const QJsonValue& target : QJsonDocument::fromJson(reply->readAll()).array()) {
            if (target[QStringLiteral("type")].toString() == QLatin1String("page"))
                pageSocket = target[QStringLiteral("webSocketDebuggerUrl")].toString();
        }
        reply->deleteLater();
        if (pageSocket.isEmpty()) QTest::qWait(50);
    }
    if (pageSocket.isEmpty()) throw std::runtime_error("chromium listed no page");

    socket = std::make_unique<QWebSocket>();
    QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
                     [this](const QString& text) {
                         const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                         // Messages without an id are events rather than replies, and are dropped.
                         if (message.contains(QStringLiteral("id")))
                             replies.insert(message[QStringLiteral("id")].toInt(), message);
                     });
    socket->open(QUrl(pageSocket));
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 10000))
        throw std::runtime_error("no connection to the page's DevTools socket");
}

// Asks the browser to end and kills it after 5 seconds, so that the profile folder is no longer in
// use when it is removed.
ChromiumPage::~ChromiumPage() {
    if (socket) socket->close();
    browser.terminate();
    if (!browser.waitForFinished(5000)) {
        browser.kill();
        browser.waitForFinished(5000);
    }
}

// Replies are kept by id, so one that arrives while another call is waiting is not mistaken for
// its answer. Gives an empty object when the time runs out.
QJsonObject ChromiumPage::call(const QString& method, const QJsonObject& params, int timeoutMs) {
    const int id = nextId++;
    const QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    if (!QTest::qWaitFor([&] { return replies.contains(id); }, timeoutMs)) return {};
    return replies.take(id);
}

// A promise is awaited and its result returned as plain JSON. The outer result belongs to the
// protocol's reply, the inner one describes the value. After a timeout the lookups find nothing
// and give an undefined value.
QJsonValue ChromiumPage::evaluate(const QString& expression, int timeoutMs) {
    const QJsonObject reply = call(QStringLiteral("Runtime.evaluate"),
                                   {{QStringLiteral("expression"), expression},
                                    {QStringLiteral("awaitPromise"), true},
                                    {QStringLiteral("returnByValue"), true}},
                                   timeoutMs);
    return reply[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")];
}

bool ChromiumPage::waitFor(const QString& condition, int timeoutMs) {
    // toBool() gives false for anything but a JSON boolean, so !! is needed: a length of 3 would
    // otherwise count as false. The brackets keep a condition such as a || b whole.
    return QTest::qWaitFor([&] { return evaluate(QStringLiteral("!!(%1)").arg(condition), 2000).toBool(); },
                           timeoutMs);
}

} // namespace vorn::test
