#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace vorn::test {

// A real JACK server with the dummy driver (8 playback and 8 capture ports at
// 48 kHz, period 256), under a name unique to this test process and selected
// through JACK_DEFAULT_SERVER. Started on first use, stopped at process end.
class JackServer {
public:
    static JackServer& shared();
    ~JackServer();

    const QString& name() const { return serverName; }
    bool running() const;
    int sampleRate() const { return 48000; }
    int period() const { return 256; }

private:
    JackServer();
    QString serverName;
    std::unique_ptr<QProcess> process;
};

} // namespace vorn::test
