/*
 * Takes two independent locks over D-Bus in the constructor and gives them back in the destructor.
 * The system bus yields a file descriptor that is itself the lock; the session bus yields a number
 * that has to be sent back to end the inhibit. Both requests go through one blocking helper that
 * turns a failure into an empty optional, so a request that fails leaves its member at its initial
 * value and does not stop the other.
 */
#include "Core/ProcessActivity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>
#include <fcntl.h>
#include <unistd.h>

namespace vorn {

namespace {

// A missing service answers at once; a hanging one must not hold up the start for long.
constexpr int callTimeoutMilliseconds = 2000;

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// An error reply, a timeout and a reply without arguments all come back as nothing, so callers may
// take the first argument without checking for one.
std::optional<QDBusMessage> call(QDBusConnection bus, const QDBusMessage& message) {
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage reply = bus.call(message, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply;
}

} // namespace

ProcessActivity::ProcessActivity(const QString& application, const QString& reason) {
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep:idle") << application << reason << QStringLiteral("block");
    if (const auto reply = call(QDBusConnection::systemBus(), inhibit)) {
        const auto descriptor = reply->arguments().constFirst().value<QDBusUnixFileDescriptor>();
        // The message's descriptor closes with it; a duplicate keeps the lock for our lifetime.
        if (descriptor.isValid()) sleepLock = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    }

    QDBusMessage screenSaver = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                              screenSaverService, QStringLiteral("Inhibit"));
    screenSaver << application << reason;
    if (const auto reply = call(QDBusConnection::sessionBus(), screenSaver)) {
        // A first argument that is no number leaves the cookie unset and the destructor then sends
        // no UnInhibit; a cookie of 0 counts as held.
        bool ok = false;
        const unsigned cookie = reply->arguments().constFirst().toUInt(&ok);
        if (ok) screenSaverCookie = cookie;
    }
}

ProcessActivity::~ProcessActivity() {
    if (sleepLock >= 0) ::close(sleepLock);
    if (screenSaverCookie) {
        QDBusMessage release = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                              screenSaverService, QStringLiteral("UnInhibit"));
        release << *screenSaverCookie;
        // Sent without waiting for an answer, so a screen saver that hangs cannot hold up
        // destruction.
        QDBusConnection::sessionBus().call(release, QDBus::NoBlock);
    }
}

} // namespace vorn
