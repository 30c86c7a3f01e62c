#include "Surfaces/RemoteServer.h"

#include "Surfaces/RemoteRequest.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>

namespace vorn {

// One accepted socket from its first byte to its close.
class RemoteServer::Connection {
public:
    enum class Phase { readingHead, waitingForAnswer, closing };

    Connection(RemoteServer& server, quint64 id, QTcpSocket* socket, QString host)
        : server(server), id(id), socket(socket), host(std::move(host)) {
        socket->setReadBufferSize(readSize);
        // A peer that never completes its head, or never reads its answer, is let go.
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, socket, [this] { this->server.finish(this->id); });
        timer.start(headTimeoutMs);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { read(); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket,
                         [this] { this->server.finish(this->id); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this] { written(); });
    }

    ~Connection() {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }

    void read() {
        while (socket->bytesAvailable() > 0) {
            const QByteArray chunk = socket->read(readSize);
            if (chunk.isEmpty()) break;
            if (phase != Phase::readingHead) continue; // a body or a second request: never read
            // The end may begin in the last two bytes of what came before.
            const qsizetype searchFrom = buffer.size() - 2;
            buffer += chunk;
            const auto end = RemoteRequest::headLength(buffer, searchFrom);
            // Also a head whose end came in the same read as the bytes past the limit.
            if (end ? *end > headLimit : buffer.size() > headLimit) {
                server.finish(id);
                return;
            }
            if (end) {
                phase = Phase::waitingForAnswer;
                timer.stop();
                const QByteArray head = buffer.left(*end);
                buffer.clear();
                server.handler(id, host, head);
                return; // `this` may be gone once an answer has closed the connection
            }
        }
    }

    void send(const QByteArray& bytes) {
        if (phase != Phase::waitingForAnswer) return;
        phase = Phase::closing;
        timer.start(closeTimeoutMs);
        socket->write(bytes);
    }

    void written() {
        if (phase != Phase::closing || socket->bytesToWrite() > 0) return;
        // Half-close and drain: closing with unread request bytes in the socket would
        // reset the connection and could cost the peer the answer it has not read yet.
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }

    RemoteServer& server;
    const quint64 id;
    QTcpSocket* socket;
    const QString host;
    QByteArray buffer;
    QTimer timer;
    Phase phase = Phase::readingHead;
};

RemoteServer::RemoteServer(Handler handler) : handler(std::move(handler)), thread(new QThread) {
    thread->setObjectName(QStringLiteral("Vorn remote"));
    moveToThread(thread);
    thread->start();
}

RemoteServer::~RemoteServer() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            close();
            const auto open = connections;
            connections.clear();
            perAddress.clear();
            for (Connection* connection : open) delete connection;
        },
        thread == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

void RemoteServer::post(std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool RemoteServer::listen(quint16 port, QString* error) {
    close();
    listener = new QTcpServer(this);
    // Pending sockets are taken at once and counted against the limit here, not by Qt.
    connect(listener, &QTcpServer::newConnection, this, [this] { accept(); });
    if (listener->listen(QHostAddress::Any, port)) return true;
    if (error) *error = listener->errorString();
    delete listener;
    listener = nullptr;
    return false;
}

void RemoteServer::close() {
    if (!listener) return;
    listener->close();
    delete listener;
    listener = nullptr;
}

void RemoteServer::accept() {
    while (listener && listener->hasPendingConnections()) {
        QTcpSocket* socket = listener->nextPendingConnection();
        socket->setParent(nullptr);
        const QString host = RemoteRequest::hostText(socket->peerAddress());
        if (!makeRoomFor(host)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const quint64 id = nextId++;
        ++perAddress[host];
        connections.insert(id, new Connection(*this, id, socket, host));
        // Bytes that came with the connection are there before the first readyRead.
        if (socket->bytesAvailable() > 0) {
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (Connection* connection = connections.value(id)) connection->read();
                },
                Qt::QueuedConnection);
        }
    }
}

// At a limit, the oldest connection that has not sent its whole head yet gives way (of
// this address at its own limit): idle sockets never keep a working client out, and a
// request that is being answered is never dropped.
bool RemoteServer::makeRoomFor(const QString& host) {
    const bool addressFull = perAddress.value(host) >= maximumPerAddress;
    if (!addressFull && connections.size() < maximumConnections) return true;
    const Connection* oldest = nullptr;
    for (const Connection* connection : std::as_const(connections)) {
        if (connection->phase != Connection::Phase::readingHead) continue;
        if (addressFull && connection->host != host) continue;
        if (!oldest || connection->id < oldest->id) oldest = connection;
    }
    if (!oldest) return false;
    finish(oldest->id);
    // A full address freed a place of its own; the whole table may still be full.
    return connections.size() < maximumConnections || makeRoomFor(host);
}

void RemoteServer::reply(quint64 id, const RemoteResponse& response, bool withBody) {
    QByteArray bytes = response.bytes(withBody);
    auto task = [this, id, bytes = std::move(bytes)] {
        if (Connection* connection = connections.value(id)) connection->send(bytes);
    };
    if (QThread::currentThread() == thread) task();
    else QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void RemoteServer::finish(quint64 id) {
    // Deferred: finish is reached from the connection's own socket signals.
    Connection* connection = connections.take(id);
    if (!connection) return;
    if (--perAddress[connection->host] <= 0) perAddress.remove(connection->host);
    connection->phase = Connection::Phase::closing;
    connection->timer.stop();
    connection->socket->disconnect();
    QMetaObject::invokeMethod(
        this, [connection] { delete connection; }, Qt::QueuedConnection);
}

int RemoteServer::openConnections() const { return int(connections.size()); }

} // namespace vorn
