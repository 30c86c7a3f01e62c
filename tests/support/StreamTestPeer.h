#pragma once

#include "Core/Clock.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace vorn::test {

// A scripted HTTP peer on loopback for the cases a real server never produces:
// garbage, stalls, lies about sizes, redirect loops, connections that drop. Lives on
// the test's main thread; the stream code under test runs its network on its own.
// Given a TLS configuration (a certificate and key), it speaks HTTPS.
class StreamTestPeer : public QObject {
public:
    struct Reply {
        QByteArray bytes;         // written at once: head and the start of the body
        bool close = true;        // close after writing
        QByteArray repeat;        // then written every 10 ms while the connection lasts
        int repeatTimes = -1;     // how often (-1: until the client goes), then close
        bool stopReading = false; // take nothing more from the client: its sends back up
    };
    // Decides the reply from the request line and headers (the whole request head).
    std::function<Reply(const QByteArray& request)> respond;
    QList<QByteArray> requests;
    QList<double> times; // when each request head was complete, on the Clock::elapsed() time line
    QList<QByteArray> bodies; // what each client sent after its request head, by connection
    QByteArray body() const { return bodies.join(); }

    explicit StreamTestPeer(quint16 port = 0) : StreamTestPeer(std::nullopt, port) {}
    explicit StreamTestPeer(std::optional<QSslConfiguration> tls, quint16 port = 0) : server(std::move(tls)) {
        server.listen(QHostAddress::LocalHost, port);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
        });
    }

    ~StreamTestPeer() override {
        // The server deletes its sockets after this object's members are gone.
        for (const QPointer<QTcpSocket>& socket : open)
            if (socket) socket->disconnect(this);
    }

    quint16 port() const { return server.serverPort(); }
    QUrl url(const QString& pathAndQuery, const QString& host = QStringLiteral("127.0.0.1")) const {
        return QUrl(QStringLiteral("%1://%2:%3%4")
                        .arg(server.tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                        .arg(port())
                        .arg(pathAndQuery));
    }
    bool listening() const { return server.isListening(); }
    int openConnections() const { return int(open.size()); }
    void closeAll() {
        for (const QPointer<QTcpSocket>& socket : open)
            if (socket) socket->disconnectFromHost();
    }

    static QByteArray head(const QByteArray& statusLine, const QList<QByteArray>& headers = {}) {
        QByteArray out = statusLine + "\r\n";
        for (const QByteArray& h : headers) out += h + "\r\n";
        return out + "\r\n";
    }
    // A whole 200 answer with its length.
    static QByteArray ok(const QByteArray& body, const QByteArray& type = "application/octet-stream") {
        return head("HTTP/1.1 200 OK",
                    {"Content-Type: " + type, "Content-Length: " + QByteArray::number(body.size())}) +
               body;
    }
    // The value of a header of a recorded request; empty when it has none.
    static QByteArray header(const QByteArray& request, const QByteArray& name) {
        for (const QByteArray& line : request.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
        }
        return {};
    }

private:
    void serve(QTcpSocket* socket) {
        open.append(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto index = std::make_shared<qsizetype>(-1);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            open.removeAll(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, index] {
            if (buffer->contains("\r\n\r\n")) {
                if (socket->readBufferSize() != 1) bodies[*index] += socket->readAll();
                return;
            }
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            *index = bodies.size();
            bodies.append(buffer->mid(headEnd + 4));
            requests.append(buffer->left(headEnd + 4));
            times.append(Clock::elapsed());
            const Reply reply = respond ? respond(requests.last()) : Reply{head("HTTP/1.1 404 Not Found")};
            // Qt stops taking from the kernel once its buffer holds this much: the
            // kernel's buffers fill and TCP holds the client back.
            if (reply.stopReading) socket->setReadBufferSize(1);
            socket->write(reply.bytes);
            if (!reply.repeat.isEmpty()) {
                auto* timer = new QTimer(socket);
                auto left = std::make_shared<int>(reply.repeatTimes);
                connect(timer, &QTimer::timeout, socket, [socket, timer, left, data = reply.repeat] {
                    if (*left == 0) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    if (*left > 0) --*left;
                    socket->write(data);
                });
                timer->start(10);
            } else if (reply.close) {
                socket->disconnectFromHost();
            }
        });
    }

    // Hands out plain sockets, or with TLS sockets that start the server's side of the
    // handshake at once; what they read is the decrypted request.
    class Server : public QTcpServer {
    public:
        explicit Server(std::optional<QSslConfiguration> tls) : tls(std::move(tls)) {}
        std::optional<QSslConfiguration> tls;

    protected:
        void incomingConnection(qintptr descriptor) override {
            if (!tls) return QTcpServer::incomingConnection(descriptor);
            auto* socket = new QSslSocket(this);
            socket->setSslConfiguration(*tls);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            socket->startServerEncryption();
            addPendingConnection(socket);
        }
    };

    QList<QPointer<QTcpSocket>> open;
    Server server;
};

} // namespace vorn::test
