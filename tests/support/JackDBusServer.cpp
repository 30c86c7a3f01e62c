/*
 * Starts a private D-Bus daemon, then runs jack_control once per step against it to configure and
 * start a JACK server. start() must come first, since it fills the environment that every later
 * control() call hands to its child process. This process's own variables change only in select().
 */
#include "support/JackDBusServer.h"

#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace vorn::test {

JackDBusServer::JackDBusServer(QString name, int sampleRate, int playbackPorts, int capturePorts)
    : serverName(std::move(name)), rate(sampleRate), playback(playbackPorts), capture(capturePorts) {}

JackDBusServer::~JackDBusServer() { stop(); }

void JackDBusServer::select() const {
    // Affects the whole test process, so it has to run before a client opens; the second variable
    // keeps libjack from launching a server itself.
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8());
    qputenv("JACK_NO_START_SERVER", "1");
}

void JackDBusServer::control(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("jack_control"), arguments);
    // A timeout and a non-zero exit both throw, with stdout and stderr merged into the message.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        throw std::runtime_error("jack_control " + arguments.join(' ').toStdString() +
                                 " failed: " + process.readAll().toStdString());
}

void JackDBusServer::start() {
    bus = std::make_unique<QProcess>();
    // Runs in the child before exec, so the daemon gets SIGTERM if the test dies without reaching
    // stop().
    bus->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
    if (!bus->waitForStarted(5000) || !bus->waitForReadyRead(5000))
        throw std::runtime_error("no D-Bus session");
    const QString address = QString::fromUtf8(bus->readLine()).trimmed();
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    control({QStringLiteral("eps"), QStringLiteral("name"), serverName});
    control({QStringLiteral("eps"), QStringLiteral("realtime"), QStringLiteral("False")});
    // The driver is chosen before its parameters, because dps sets those of the selected driver.
    control({QStringLiteral("ds"), QStringLiteral("dummy")});
    control({QStringLiteral("dps"), QStringLiteral("rate"), QString::number(rate)});
    control({QStringLiteral("dps"), QStringLiteral("period"), QStringLiteral("256")});
    control({QStringLiteral("dps"), QStringLiteral("playback"), QString::number(playback)});
    control({QStringLiteral("dps"), QStringLiteral("capture"), QString::number(capture)});
    control({QStringLiteral("start")});
    // Reached only when every step succeeded; after a throw, stop() skips the exit command and
    // just ends the bus.
    started = true;
}

void JackDBusServer::switchRate(int sampleRate) {
    rate = sampleRate;
    control({QStringLiteral("dps"), QStringLiteral("rate"), QString::number(rate)});
    control({QStringLiteral("sm")});
}

void JackDBusServer::stop() {
    if (started) {
        // Cleared first so a second stop(), such as the destructor's, does not send exit again.
        // Failures are swallowed because an exception leaving the destructor would terminate the
        // program.
        started = false;
        try {
            control({QStringLiteral("exit")}); // stops the server and ends jackdbus
        } catch (const std::exception&) {
        }
    }
    if (bus) {
        bus->terminate();
        bus->waitForFinished(5000);
        bus.reset();
    }
}

} // namespace vorn::test
