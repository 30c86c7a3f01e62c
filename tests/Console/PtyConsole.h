#pragma once

// The console's end of a serial line: socat joins two pseudo-terminals, the link opens
// one of them and the test reads and writes the other as the console would.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace vorn::test {

class PtyConsole {
public:
    PtyConsole() {
        const QString base = TestEnvironment::home() + QLatin1Char('/') + TestEnvironment::uniqueName(QStringLiteral("pty"));
        linkPath = base + QStringLiteral("-link");
        consolePath = base + QStringLiteral("-console");
        socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + linkPath,
                                             QStringLiteral("pty,raw,echo=0,link=") + consolePath});
        socat.waitForStarted();
        // socat makes both links before it relays; each appears once its terminal exists.
        for (int i = 0; i < 2000 && !(QFileInfo::exists(linkPath) && QFileInfo::exists(consolePath)); ++i)
            QThread::msleep(5);
        fd = ::open(consolePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            termios attributes{};
            tcgetattr(fd, &attributes);
            cfmakeraw(&attributes);
            tcsetattr(fd, TCSANOW, &attributes);
        }
    }
    ~PtyConsole() { hangUp(); }
    bool ready() const { return fd >= 0; }
    const QString& path() const { return linkPath; } // the link opens this one

    void write(const std::vector<uint8_t>& bytes) { [[maybe_unused]] auto n = ::write(fd, bytes.data(), bytes.size()); }

    // Everything the link wrote until `count` bytes have come, the main thread's events
    // running meanwhile; fewer when the line stays silent for the whole wait.
    std::vector<uint8_t> read(size_t count, int milliseconds = 5000) {
        std::vector<uint8_t> got;
        for (int waited = 0; got.size() < count && waited < milliseconds; waited += 5) {
            QCoreApplication::processEvents();
            pollfd one{fd, POLLIN, 0};
            if (::poll(&one, 1, 5) <= 0) continue;
            uint8_t buffer[256];
            const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    // What the link wrote so far, read until the line has been quiet for a moment.
    std::vector<uint8_t> drain() { return read(SIZE_MAX, 200); }

    // The console goes away: both terminals close, as when an adapter is pulled.
    void hangUp() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        socat.terminate();
        socat.waitForFinished();
    }

private:
    QProcess socat;
    QString linkPath;
    QString consolePath;
    int fd = -1;
};

} // namespace vorn::test
