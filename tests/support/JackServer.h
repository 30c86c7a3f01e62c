#pragma once

#include <QProcess>
#include <QString>
#include <memory>

namespace vorn::test {

// A real JACK server with the dummy driver. shared() is the one most tests use: 8
// playback and 8 capture ports at 48 kHz, period 256, selected through
// JACK_DEFAULT_SERVER, started on first use and stopped at the end. A test that must
// stop, restart or re-rate a server makes one of its own.
// JACK tests run one at a time (tests/CMakeLists.txt), so the servers have fixed
// names: JACK keeps a machine-wide table of a few servers, and only an entry of the
// same name is reclaimed after a server that did not end cleanly.
class JackServer {
public:
    static JackServer& shared();

    JackServer(QString name, int sampleRate, int playbackPorts, int capturePorts);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Starts the server and waits until a client can connect; throws when it cannot.
    void start();
    void stop();
    // Makes this the server that clients of this process reach by default.
    void select() const;
    // Stops the server's process (SIGSTOP), so it takes connections and answers
    // nothing, and lets it go on again (SIGCONT).
    void pause();
    void resume();
    // Ends the server's process at once (SIGKILL), as a crash would: its clients are
    // not told, and it leaves its semaphores behind (removed at the next stop()).
    void kill();

    const QString& name() const { return serverName; }
    bool running() const;
    int sampleRate() const { return rate; }
    int period() const { return 256; }

private:
    QString serverName;
    int rate;
    int playback;
    int capture;
    void removeSemaphores();

    std::unique_ptr<QProcess> process;
    bool paused = false;
    bool killed = false;
};

} // namespace vorn::test
