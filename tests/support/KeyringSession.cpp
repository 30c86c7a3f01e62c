#include "support/KeyringSession.h"

#include <QProcess>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace vorn::test {

KeyringSession& KeyringSession::shared() {
    static KeyringSession session;
    return session;
}

KeyringSession::KeyringSession() {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
               QStringLiteral("--print-pid=1")});
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
        throw std::runtime_error("dbus-daemon did not start");
    const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) throw std::runtime_error("dbus-daemon printed no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed());
    busPid = lines[1].trimmed().toLongLong();

    keyring = std::make_unique<QProcess>();
    keyring->setStandardOutputFile(QProcess::nullDevice());
    keyring->setStandardErrorFile(QProcess::nullDevice());
    keyring->start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!keyring->waitForStarted(5000)) throw std::runtime_error("gnome-keyring-daemon did not start");
    // The daemon reads the unlock password until end of input; without an event loop
    // the bytes only leave once waited for.
    keyring->write("vorn-test-keyring");
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();

    // Ready once the Secret Service name is owned on the bus.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                     QStringLiteral("string:org.freedesktop.secrets")});
        probe.waitForFinished(5000);
        if (probe.readAllStandardOutput().contains("boolean true")) return;
        QThread::msleep(50);
    }
    throw std::runtime_error("the Secret Service did not appear");
}

KeyringSession::~KeyringSession() { stop(); }

void KeyringSession::stop() {
    if (keyring) {
        keyring->terminate();
        if (!keyring->waitForFinished(5000)) keyring->kill();
        keyring.reset();
    }
    if (busPid > 0) {
        ::kill(pid_t(busPid), SIGTERM);
        busPid = 0;
    }
}

} // namespace vorn::test
