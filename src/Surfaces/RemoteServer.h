#pragma once

#include "Surfaces/RemoteResponse.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QThread;

namespace vorn {

// The socket side of the remote control, on its own "Vorn remote" thread: the listener,
// reading each connection up to the end of its head, and writing the one answer. One
// request per connection; the answer closes it. Nothing here waits on the main thread.
class RemoteServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype readSize = 16384;
    static constexpr qsizetype headLimit = 65536;
    static constexpr int maximumConnections = 64;
    static constexpr int maximumPerAddress = 16; // one peer never takes every place
    static constexpr int headTimeoutMs = 5000; // from the connection to its whole head
    static constexpr int closeTimeoutMs = 5000;

    // Called on the server's thread with each complete head (every byte before the empty
    // line that ends it) and the client's address text; the answer goes back through reply().
    using Handler = std::function<void(quint64 id, const QString& host, const QByteArray& head)>;

    explicit RemoteServer(Handler handler);
    ~RemoteServer() override; // stops the thread and closes every connection

    // Runs a task on the server's thread, after what is queued there.
    void post(std::function<void()> task);
    // Server thread: listen on every IPv4 and IPv6 address; false with the error text.
    bool listen(quint16 port, QString* error);
    void close(); // server thread: stops listening; open connections still get their answer
    // Any thread. An answer for a connection that is gone is dropped.
    void reply(quint64 id, const RemoteResponse& response, bool withBody);

    int openConnections() const; // server thread

private:
    class Connection;
    void accept();
    bool makeRoomFor(const QString& host);
    void finish(quint64 id);

    Handler handler;
    QThread* thread;
    QTcpServer* listener = nullptr;
    QHash<quint64, Connection*> connections;
    QHash<QString, int> perAddress; // open connections by client address
    quint64 nextId = 1;
};

} // namespace vorn
