/*
 * Runs icecast2 and ffmpeg as child processes and talks to the server over blocking sockets, so no
 * event loop is needed. start() writes a configuration, launches the server and polls its status
 * page; startSource() then launches one ffmpeg per mount and polls the mount itself. Requests go
 * through fetch(), whose answer get(), setTitle() and mountStatus() read in different ways. They
 * all use the port that start() chose, so start() must come first.
 */
#include "support/IcecastServer.h"
#include "support/FreePort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace vorn::test {

namespace {

// Children must not outlive a test that crashes: they would hold ports and CPU.
void dieWithParent(QProcess& process) {
    // The modifier runs in the child between fork and exec, so it has to be set before the process
    // starts. Linux ties the signal to the thread that forked, so that thread must live as long as
    // the child should.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks with SIGTERM first and turns to SIGKILL after five seconds, so a hanging child holds up a
// test for a limited time.
void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QByteArray configuration(quint16 port, const QString& logs) {
    QByteArray xml = R"(<icecast>
  <location>loopback</location>
  <admin>test@localhost</admin>
  <limits>
    <clients>50</clients>
    <sources>10</sources>
    <queue-size>1048576</queue-size>
    <client-timeout>30</client-timeout>
    <header-timeout>15</header-timeout>
    <source-timeout>10</source-timeout>
    <burst-on-connect>1</burst-on-connect>
    <burst-size>65536</burst-size>
  </limits>
  <authentication>
    <source-password>@SOURCE@</source-password>
    <relay-password>@SOURCE@</relay-password>
    <admin-user>admin</admin-user>
    <admin-password>@ADMIN@</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket>
    <port>@PORT@</port>
    <bind-address>127.0.0.1</bind-address>
  </listen-socket>
  <fileserve>1</fileserve>
  <paths>
    <basedir>/usr/share/icecast2</basedir>
    <logdir>@LOGS@</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog>
    <errorlog>error.log</errorlog>
    <loglevel>3</loglevel>
  </logging>
  <security>
    <chroot>0</chroot>
@OWNER@  </security>
</icecast>
)";
    xml.replace("@SOURCE@", IcecastServer::sourcePassword);
    xml.replace("@ADMIN@", IcecastServer::adminPassword);
    xml.replace("@PORT@", QByteArray::number(port));
    xml.replace("@LOGS@", logs.toUtf8());
    // icecast2 refuses to run as root; it drops to this user once the port is bound.
    xml.replace("@OWNER@", ::geteuid() == 0
                               ? "    <changeowner><user>nobody</user><group>nogroup</group></changeowner>\n"
                               : "");
    return xml;
}

} // namespace

IcecastServer::IcecastServer() = default;

IcecastServer::~IcecastServer() { stop(); }

// The mount must bring its own leading slash, since nothing else separates it from the port.
QUrl IcecastServer::url(const QString& mount) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(listenPort).arg(mount));
}

void IcecastServer::start() {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorn-icecast-XXXXXX"));
    if (!folder->isValid()) throw std::runtime_error("no folder for icecast2");
    const QString logs = folder->filePath(QStringLiteral("log"));
    QDir().mkpath(logs);
    // The server writes its logs after dropping to nobody.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther;
    // A temporary folder is open to its owner alone, so other users need read and enter rights
    // here, and write rights on the log folder below.
    QFile::setPermissions(folder->path(), open);
    QFile::setPermissions(logs, open | QFileDevice::WriteGroup | QFileDevice::WriteOther);

    for (int attempt = 0; attempt < 5; ++attempt) {
        listenPort = freePort();
        const QString config = folder->filePath(QStringLiteral("icecast.xml"));
        QFile file(config);
        // Opening for writing empties the file, so each attempt replaces the configuration of the
        // previous port.
        if (!file.open(QIODevice::WriteOnly) || file.write(configuration(listenPort, logs)) < 0)
            throw std::runtime_error("cannot write the icecast2 configuration");
        file.close();

        server = std::make_unique<QProcess>();
        server->setProcessChannelMode(QProcess::MergedChannels);
        dieWithParent(*server);
        server->start(QStringLiteral("icecast2"), {QStringLiteral("-c"), config});
        if (!server->waitForStarted(5000)) throw std::runtime_error("icecast2 did not start");
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000 && server->state() == QProcess::Running) {
            // get() yields 0 while nothing accepts the connection, so a server that is still
            // starting just means another round.
            if (get(QStringLiteral("/status-json.xsl")) == 200) return;
            QThread::msleep(50);
        }
        // Most likely another process took the port between the probe and the start.
        end(*server);
    }
    throw std::runtime_error("icecast2 did not answer: " + server->readAll().toStdString());
}

// Sources end before the server they send to. Emptying the map and the pointer makes a repeated
// call do nothing, as when the destructor follows an explicit stop().
void IcecastServer::stop() {
    for (auto& [mount, source] : sources) end(*source);
    sources.clear();
    if (server) end(*server);
    server.reset();
}

void IcecastServer::startSource(const QString& mount, Codec codec, int sampleRate) {
    auto source = std::make_unique<QProcess>();
    source->setProcessChannelMode(QProcess::MergedChannels);
    // Merged channels send the errors here too, so ffmpeg cannot stall on a full pipe that no one
    // reads.
    source->setStandardOutputFile(QProcess::nullDevice());
    dieWithParent(*source);
    const QString tone =
        QStringLiteral("aevalsrc=0.5*sin(440*2*PI*t)|0.5*sin(660*2*PI*t):s=%1").arg(sampleRate);
    // -re paces the generated input in real time; without it ffmpeg would send the tone as fast as
    // it can compute it.
    QStringList arguments = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"),        QStringLiteral("-re"),
                             QStringLiteral("-f"),           QStringLiteral("lavfi"),
                             QStringLiteral("-i"),           tone};
    if (codec == Codec::mp3)
        arguments << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
                  << QStringLiteral("128k") << QStringLiteral("-content_type") << QStringLiteral("audio/mpeg")
                  << QStringLiteral("-f") << QStringLiteral("mp3");
    else
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                  << QStringLiteral("128k") << QStringLiteral("-content_type") << QStringLiteral("audio/aac")
                  << QStringLiteral("-f") << QStringLiteral("adts");
    arguments << QStringLiteral("icecast://source:%1@127.0.0.1:%2%3")
                     .arg(sourcePassword)
                     .arg(listenPort)
                     .arg(mount);
    source->start(QStringLiteral("ffmpeg"), arguments);
    if (!source->waitForStarted(5000)) throw std::runtime_error("ffmpeg did not start");

    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000 && source->state() == QProcess::Running) {
        // A process enters the map once its mount answers. Until then the local pointer owns it,
        // and QProcess kills it on destruction if this method throws.
        if (get(mount) == 200) {
            sources[mount] = std::move(source);
            return;
        }
        QThread::msleep(50);
    }
    throw std::runtime_error("the icecast2 mount did not come up");
}

void IcecastServer::stopSource(const QString& mount) {
    auto found = sources.find(mount);
    if (found == sources.end()) return;
    // Ended before the erase, because destroying a running QProcess kills it without the SIGTERM
    // that lets ffmpeg finish in order.
    end(*found->second);
    sources.erase(found);
}

bool IcecastServer::setTitle(const QString& mount, const QString& song) {
    // Both values go in through one arg() call, which fills the places in a single pass. The
    // encoded "/radio.mp3" is "%2Fradio.mp3", and a chained second call would take its "%2" for a
    // place to fill.
    const QString query = QStringLiteral("/admin/metadata?mount=%1&mode=updinfo&song=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(mount)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(song)));
    const QByteArray credentials = QByteArray("admin:") + adminPassword;
    return get(query, "Basic " + credentials.toBase64()) == 200;
}

int IcecastServer::get(const QString& pathAndQuery, const QByteArray& authorization) const {
    return fetch(pathAndQuery, authorization).first;
}

std::pair<int, QByteArray> IcecastServer::fetch(const QString& pathAndQuery, const QByteArray& authorization) const {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, listenPort);
    if (!socket.waitForConnected(2000)) return {0, {}};
    // HTTP/1.0 without keep-alive lets the server close after the reply, which marks the end of
    // the status page.
    QByteArray request = "GET " + pathAndQuery.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!authorization.isEmpty()) request += "Authorization: " + authorization + "\r\n";
    request += "\r\n";
    socket.write(request);
    // A page ends where the server closes; a mount's audio never does, so stop at its status line.
    const bool wholePage = pathAndQuery.startsWith(QStringLiteral("/status"));
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        if (!wholePage && answer.contains('\n')) break;
        // A wait without data is no end by itself: the loop goes on while the socket is connected
        // and stops once it has closed.
        if (!socket.waitForReadyRead(200) && socket.state() != QAbstractSocket::ConnectedState) break;
        answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.abort();
    // "HTTP/1.0 200 OK" splits into three parts and gives 200. An empty answer splits into one
    // empty part and gives 0, the same as a failed connection.
    const QList<QByteArray> parts = answer.left(answer.indexOf('\n')).split(' ');
    const qsizetype bodyStart = answer.indexOf("\r\n\r\n");
    return {parts.size() >= 2 ? parts[1].toInt() : 0, bodyStart < 0 ? QByteArray() : answer.mid(bodyStart + 4)};
}

QJsonObject IcecastServer::mountStatus(const QString& mount) const {
    // A failed fetch or a page without sources leaves this value undefined; it becomes a list of
    // one entry without a listenurl, so the search finds nothing.
    const QJsonValue sources =
        QJsonDocument::fromJson(fetch(QStringLiteral("/status-json.xsl"), {}).second)[QStringLiteral("icestats")]
                                                                                     [QStringLiteral("source")];
    // One mount is an object of its own; several are a list.
    const QJsonArray list = sources.isArray() ? sources.toArray() : QJsonArray{sources};
    // The listen URL ends in the mount's path, and the leading slash keeps "/a.mp3" from matching
    // "/ba.mp3".
    for (const QJsonValue& source : list)
        if (source[QStringLiteral("listenurl")].toString().endsWith(mount)) return source.toObject();
    return {};
}

} // namespace vorn::test
