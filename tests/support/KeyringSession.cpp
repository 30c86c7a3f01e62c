#include "support/KeyringSession.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace vorn::test {

KeyringSession& KeyringSession::shared() {
    static KeyringSession session;
    return session;
}

KeyringSession::KeyringSession() { startDaemon(); }

void KeyringSession::startDaemon() {
    stopDaemon();
    keyring = std::make_unique<QProcess>();
    keyring->setStandardOutputFile(QProcess::nullDevice());
    keyring->setStandardErrorFile(QProcess::nullDevice());
    keyring->start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--replace"), QStringLiteral("--unlock"),
         QStringLiteral("--components=secrets")});
    if (!keyring->waitForStarted(5000)) throw std::runtime_error("gnome-keyring-daemon did not start");
    // The daemon reads the unlock password until end of input; without an event loop
    // the bytes only leave once waited for.
    keyring->write("vorn-test-keyring");
    keyring->waitForBytesWritten(5000);
    keyring->closeWriteChannel();

    // Ready once our daemon owns the Secret Service name on the bus.
    const QString ours = QString::number(keyring->processId());
    for (int attempt = 0; attempt < 200; ++attempt) {
        QProcess probe;
        probe.start(QStringLiteral("dbus-send"),
                    {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                     QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                     QStringLiteral("string:org.freedesktop.secrets")});
        probe.waitForFinished(5000);
        if (probe.readAllStandardOutput().trimmed().endsWith(("uint32 " + ours).toUtf8())) return;
        QThread::msleep(50);
    }
    throw std::runtime_error("the Secret Service did not appear");
}

KeyringSession::~KeyringSession() { stop(); }

void KeyringSession::pauseDaemon() {
    if (keyring) ::kill(pid_t(keyring->processId()), SIGSTOP);
}

// Running again is not answering yet: the calls that came while it stood still are
// answered first, which on a loaded machine can take longer than a call may wait. A
// property read of the service is answered in turn after them (a ping is answered
// out of turn, by the bus library's own thread).
void KeyringSession::resumeDaemon() {
    if (!keyring) return;
    ::kill(pid_t(keyring->processId()), SIGCONT);
    QProcess probe;
    probe.start(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--reply-timeout=60000"), QStringLiteral("--dest=org.freedesktop.secrets"),
         QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
         QStringLiteral("string:org.freedesktop.Secret.Service"), QStringLiteral("string:Collections")});
    if (!probe.waitForFinished(65000) || probe.exitCode() != 0)
        throw std::runtime_error("the resumed keyring does not answer");
}

void KeyringSession::stopDaemon() {
    if (!keyring) return;
    // A stopped process would take the SIGTERM only once it runs again.
    ::kill(pid_t(keyring->processId()), SIGCONT);
    keyring->terminate();
    if (!keyring->waitForFinished(5000)) keyring->kill();
    keyring.reset();
}

void KeyringSession::forgetKeyrings() {
    stopDaemon();
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/keyrings"))
        .removeRecursively();
}

void KeyringSession::stop() {
    stopDaemon();
    bus.stop();
}

QByteArray KeyringSession::lookup(const QStringList& attributes) {
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
}

} // namespace vorn::test
