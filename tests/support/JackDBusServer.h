#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vorn::test {

// A JACK server whose rate can change under running clients, as PipeWire's does
// when a card is re-clocked: jackdbus with the dummy driver on a D-Bus session of
// its own, driven with jack_control; a rate change is a switch of the master driver
// to the same driver at another rate, which the server announces to every client.
// Its configuration and log live in a temporary home. select() makes it the server
// this process's clients reach.
class JackDBusServer {
public:
    JackDBusServer(QString name, int sampleRate, int playbackPorts, int capturePorts);
    ~JackDBusServer();
    JackDBusServer(const JackDBusServer&) = delete;
    JackDBusServer& operator=(const JackDBusServer&) = delete;

    // Starts the server and waits until a client can connect; throws when it cannot.
    void start();
    void switchRate(int sampleRate);
    void stop();
    void select() const;
    const QString& name() const { return serverName; }

private:
    void control(const QStringList& arguments);

    QString serverName;
    int rate, playback, capture;
    QTemporaryDir home;
    std::unique_ptr<QProcess> bus;
    QProcessEnvironment environment;
    bool started = false;
};

} // namespace vorn::test
