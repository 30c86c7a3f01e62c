#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>

namespace vorn::test {

// A real icecast2 server on a free loopback port, with a generated configuration in a
// folder of its own, and real source clients: ffmpeg sending a generated stereo tone
// (left 440 Hz, right 660 Hz) in real time. Started by start(), stopped with its
// sources when the fixture goes. As root the server drops to nobody:nogroup, which
// icecast2 insists on.
class IcecastServer {
public:
    enum class Codec { mp3, aac };
    static constexpr const char* sourcePassword = "vorn-source";
    static constexpr const char* adminPassword = "vorn-admin";

    IcecastServer();
    ~IcecastServer();
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    // Starts the server and waits until it answers; throws when it does not.
    void start();
    void stop();
    quint16 port() const { return listenPort; }
    QUrl url(const QString& mount) const;

    // Starts ffmpeg feeding `mount` (e.g. "/radio.mp3") and waits until listeners get
    // audio from it; throws when they do not.
    void startSource(const QString& mount, Codec codec, int sampleRate = 44100);
    void stopSource(const QString& mount);
    // Icecast's admin metadata call; answers whether the server took the title.
    bool setTitle(const QString& mount, const QString& song);

    // A plain blocking GET on loopback: the status code (0 when nothing answered).
    int get(const QString& pathAndQuery, const QByteArray& authorization = {}) const;
    // What the server's status page says of one mount ("server_name", "audio_info", …);
    // empty while the mount has no source.
    QJsonObject mountStatus(const QString& mount) const;

private:
    // The status line and the body of a GET (read until the server closes).
    std::pair<int, QByteArray> fetch(const QString& pathAndQuery, const QByteArray& authorization) const;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> server;
    std::map<QString, std::unique_ptr<QProcess>> sources;
    quint16 listenPort = 0;
};

} // namespace vorn::test
