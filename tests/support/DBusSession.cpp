/*
 * Launches a forking dbus-daemon, puts the address it prints into the environment and keeps the
 * pid so that stop() can end it.
 */
#include "support/DBusSession.h"

#include <QProcess>
#include <csignal>
#include <stdexcept>

namespace vorn::test {

DBusSession::DBusSession() {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
               QStringLiteral("--print-pid=1")});
    // With --fork the launched process exits once the daemon runs on its own, so its end is the
    // sign to go on.
    if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
        throw std::runtime_error("dbus-daemon did not start");
    const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() < 2) throw std::runtime_error("dbus-daemon printed no address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed());
    busPid = lines[1].trimmed().toLongLong();
}

DBusSession::~DBusSession() { stop(); }

void DBusSession::stop() {
    if (busPid > 0) {
        ::kill(pid_t(busPid), SIGTERM);
        // Zeroed so that the destructor sends no second signal after an explicit stop().
        busPid = 0;
    }
}

} // namespace vorn::test
