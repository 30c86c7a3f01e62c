#pragma once

#include <QProcess>
#include <QString>
#include <QThread>
#include <jack/jack.h>

namespace vorn::bench {

// A jackd of the benchmark's own with the dummy driver, period 256 at 48 kHz; the
// program's clients reach it as the default server while it runs. Its name is fixed:
// the machine's table of JACK servers keeps the names of servers that ended.
class BenchJackServer {
public:
    BenchJackServer(const QString& serverName, int playbackChannels) : name(serverName) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("jackd"), {QStringLiteral("-n"), name, QStringLiteral("-d"),
                                                QStringLiteral("dummy"), QStringLiteral("-r"),
                                                QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("256"),
                                                QStringLiteral("-P"), QString::number(playbackChannels),
                                                QStringLiteral("-C"), QStringLiteral("2")});
        qputenv("JACK_DEFAULT_SERVER", name.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        for (int attempt = 0; attempt < 200 && !ready; ++attempt) {
            jack_status_t status{};
            if (jack_client_t* client = jack_client_open("vorn-bench-probe", JackNoStartServer, &status)) {
                jack_client_close(client);
                ready = true;
            } else {
                QThread::msleep(50);
            }
        }
    }
    ~BenchJackServer() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
    }
    BenchJackServer(const BenchJackServer&) = delete;
    BenchJackServer& operator=(const BenchJackServer&) = delete;

    bool ready = false;

private:
    QString name;
    QProcess process;
};

} // namespace vorn::bench
