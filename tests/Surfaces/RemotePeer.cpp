#include "RemotePeer.h"

#include <QTcpServer>
#include <QTest>
#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn::test {

RemotePeer::RemotePeer(quint16 port, const QString& from) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return;
    // The port stays 0 from the zeroed struct, so the system picks a free one and the bind fixes
    // only the source address.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        fd = -1;
    }
}

RemotePeer::~RemotePeer() {
    if (fd >= 0) ::close(fd);
}

void RemotePeer::send(const QByteArray& data) {
    qsizetype sent = 0;
    while (fd >= 0 && sent < data.size()) {
        // One call may take only part of the data, so the loop goes on from sent. MSG_NOSIGNAL
        // makes a write to a closed connection return an error instead of raising SIGPIPE, which
        // would end the test process.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}

void RemotePeer::shutdownWrite() {
    if (fd >= 0) ::shutdown(fd, SHUT_WR);
}

bool RemotePeer::readUntilClosed(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return true; // closed (or reset)
        bytes.append(buffer, n);
    }
    return false;
}

bool RemotePeer::staysOpen(int milliseconds) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, milliseconds) == 0;
}

QByteArray exchange(quint16 port, const QByteArray& request, const QString& from) {
    // The reading limit of 10 s lies inside the 15 s wait below, so get() normally finds the
    // answer ready and does not block the event loop.
    auto answer = std::async(std::launch::async, [port, request, from] {
        RemotePeer peer(port, from);
        peer.send(request);
        peer.readUntilClosed(10000);
        return peer.received();
    });
    (void)QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    return answer.get();
}

QByteArray ParsedAnswer::header(const QByteArray& name) const {
    for (const QByteArray& line : lines)
        if (line.startsWith(name + ": ")) return line.mid(name.size() + 2);
    return {};
}

ParsedAnswer parseAnswer(const QByteArray& bytes) {
    ParsedAnswer answer;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) return answer;
    QList<QByteArray> lines = bytes.left(end).split('\n');
    // Splitting at the line feed leaves a carriage return on each line. Once it is gone, "HTTP/1.1
    // 401 Unauthorized" gives status 401.
    for (QByteArray& line : lines) line.chop(line.endsWith('\r') ? 1 : 0);
    const QList<QByteArray> statusLine = lines.takeFirst().split(' ');
    if (statusLine.size() >= 2) answer.status = statusLine[1].toInt();
    answer.lines = lines;
    answer.body = bytes.mid(end + 4);
    return answer;
}

} // namespace vorn::test
