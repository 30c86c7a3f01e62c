#include "support/JackServer.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace vorn::test {

namespace {

// Asked from a separate process: a client opened and closed in the test process would
// disturb libjack's bookkeeping of the clients a test keeps across a server restart.
bool clientCanConnect(const QString& server) {
    QProcess probe;
    probe.setStandardOutputFile(QProcess::nullDevice());
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(QStringLiteral(VORN_TEST_HELPER), {QStringLiteral("jack-probe"), server});
    return probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// SIGSTOP only asks: on a loaded machine a thread of the server can still answer a
// request or two before it stops. Every thread's state in /proc says when it has.
bool everyThreadStopped(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) return false;
    for (const QString& thread : threads) {
        QFile stat(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue; // a thread that ended
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')'); // "pid (name) state ..."
        if (nameEnd < 0 || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'T') return false;
    }
    return true;
}

} // namespace

JackServer& JackServer::shared() {
    static JackServer server(QStringLiteral("vorn-test"), 48000, 8, 8);
    static const bool started = (server.select(), server.start(), true);
    (void)started;
    return server;
}

JackServer::JackServer(QString name, int sampleRate, int playbackPorts, int capturePorts)
    : serverName(std::move(name)), rate(sampleRate), playback(playbackPorts), capture(capturePorts) {}

void JackServer::select() const {
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8());
    qputenv("JACK_NO_START_SERVER", "1");
}

void JackServer::start() {
    // JACK refuses a server while too many others run on the machine; tests started
    // at the same moment free their slots within seconds, so a refused start is retried.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        // The server must not outlive a test that crashes: it would hold a slot.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // Real-time, as a studio runs it: on a loaded machine a server without it drops
        // periods. Without the right to real-time scheduling jackd carries on without.
        process->start(QStringLiteral("jackd"),
                       {QStringLiteral("--realtime"), QStringLiteral("-n"), serverName,
                        QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                        QString::number(rate), QStringLiteral("-p"), QString::number(period()),
                        QStringLiteral("-P"), QString::number(playback), QStringLiteral("-C"),
                        QString::number(capture)});
        if (!process->waitForStarted(5000)) throw std::runtime_error("jackd did not start");
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (clientCanConnect(serverName)) return;
            if (process->state() == QProcess::NotRunning) break;
            QThread::msleep(50);
        }
        if (process->state() != QProcess::NotRunning) break;
        process->waitForFinished(1000);
        QThread::msleep(500);
    }
    throw std::runtime_error("jackd did not accept clients");
}

void JackServer::pause() {
    if (!process || paused) return;
    ::kill(pid_t(process->processId()), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    while (!everyThreadStopped(process->processId()) && waited.elapsed() < 5000) QThread::msleep(1);
    paused = true;
}

void JackServer::resume() {
    if (!process || !paused) return;
    ::kill(pid_t(process->processId()), SIGCONT);
    paused = false;
}

void JackServer::kill() {
    if (!process) return;
    process->kill();
    process->waitForFinished(5000);
    process.reset();
    paused = false;
    killed = true;
}

void JackServer::stop() {
    if (killed && !process) removeSemaphores();
    if (!process) return;
    // A stopped process would not hear the end; once going again it first clears away
    // the clients of processes that ended meanwhile, which an end would have to wait for.
    const bool wasPaused = paused;
    resume();
    if (wasPaused) {
        QElapsedTimer waited;
        waited.start();
        while (!clientCanConnect(serverName) && waited.elapsed() < 5000) QThread::msleep(50);
    }
    process->terminate();
    // jackd gives a client that opens during its shutdown five seconds; one killed
    // meanwhile leaves its entry and its metadata locks behind for every later server.
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
    if (killed) removeSemaphores();
}

void JackServer::removeSemaphores() {
    QDir shm("/dev/shm");
    for (const QString& file : shm.entryList({"jack_sem.*_" + serverName + "_*"}, QDir::Files)) shm.remove(file);
    killed = false;
}

JackServer::~JackServer() { stop(); }

bool JackServer::running() const { return process && process->state() == QProcess::Running; }

} // namespace vorn::test
