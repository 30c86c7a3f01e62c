#pragma once

#include "support/FreePort.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorn::test {

// A plain blocking TCP client on loopback, for exact bytes. Used from any thread; the
// test's main thread keeps its event loop running through exchange().
class RemotePeer {
public:
    explicit RemotePeer(quint16 port, const QString& from = QStringLiteral("127.0.0.1"));
    ~RemotePeer();
    RemotePeer(const RemotePeer&) = delete;
    RemotePeer& operator=(const RemotePeer&) = delete;

    bool connected() const { return fd >= 0; }
    void send(const QByteArray& bytes);
    void shutdownWrite();
    // Reads until the server closes or the time is up; true when it closed.
    bool readUntilClosed(int timeoutMs);
    // True while nothing arrived and the server kept the connection open for that long.
    bool staysOpen(int milliseconds);
    const QByteArray& received() const { return bytes; }

private:
    int fd = -1;
    QByteArray bytes;
};

// One request, one answer: every byte the server sent before it closed. The main
// thread's event loop runs meanwhile, so work queued for it is done.
QByteArray exchange(quint16 port, const QByteArray& request,
                    const QString& from = QStringLiteral("127.0.0.1"));

struct ParsedAnswer {
    int status = 0;
    QList<QByteArray> lines; // head lines after the status line, as sent
    QByteArray body;
    QByteArray header(const QByteArray& name) const; // the value of "Name: value"
};
ParsedAnswer parseAnswer(const QByteArray& bytes);

} // namespace vorn::test
