#include "support/KeyringSession.h"

#include <QProcess>
#include <QThread>
#include <stdexcept>

namespace vorn::test {

KeyringSession& KeyringSession::shared() {
    static KeyringSession session;
    return session;
}

KeyringSession::KeyringSession() {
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
    bus.stop();
}

} // namespace vorn::test
