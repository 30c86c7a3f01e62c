#include "support/JackServer.h"

#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QThread>
#include <jack/jack.h>
#include <stdexcept>

namespace vorn::test {

namespace {

bool clientCanConnect(const QString& server) {
    jack_status_t status{};
    const QByteArray name = server.toUtf8();
    jack_client_t* client = jack_client_open("vorn-probe", jack_options_t(JackNoStartServer | JackServerName),
                                             &status, name.constData());
    if (!client) return false;
    jack_client_close(client);
    return true;
}

void silenceJackErrors(const char*) {}

} // namespace

JackServer& JackServer::shared() {
    static JackServer server;
    return server;
}

JackServer::JackServer() : serverName(TestEnvironment::uniqueName(QStringLiteral("vorn-test"))) {
    jack_set_error_function(silenceJackErrors); // the probe's refusals while the server starts are expected
    qputenv("JACK_DEFAULT_SERVER", serverName.toUtf8());
    qputenv("JACK_NO_START_SERVER", "1");
    // JACK refuses a server while too many others run on the machine; tests started
    // at the same moment free their slots within seconds, so a refused start is retried.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("jackd"),
                       {QStringLiteral("--no-realtime"), QStringLiteral("-n"), serverName, QStringLiteral("-d"),
                        QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                        QStringLiteral("256"), QStringLiteral("-P"), QStringLiteral("8"), QStringLiteral("-C"),
                        QStringLiteral("8")});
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

JackServer::~JackServer() {
    if (!process) return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

bool JackServer::running() const { return process && process->state() == QProcess::Running; }

} // namespace vorn::test
