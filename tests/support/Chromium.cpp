#include "support/Chromium.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <unistd.h>

namespace vorn::test {

QByteArray Chromium::dumpDom(const QUrl& url, int virtualTimeMs) {
    QTemporaryDir profile;
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-extensions"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--user-data-dir=") + profile.path(),
                          QStringLiteral("--virtual-time-budget=%1").arg(virtualTimeMs),
                          QStringLiteral("--dump-dom"),
                          url.toString()};
    // Chromium's sandbox cannot run as root; everywhere else it stays on.
    if (::geteuid() == 0) arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess browser;
    browser.setProgram(QStringLiteral("chromium"));
    browser.setArguments(arguments);
    browser.start();
    if (!browser.waitForStarted(10000)) throw std::runtime_error("chromium did not start");
    if (!QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 60000)) {
        browser.kill();
        browser.waitForFinished(5000);
        throw std::runtime_error("chromium did not finish");
    }
    return browser.readAllStandardOutput();
}

} // namespace vorn::test
