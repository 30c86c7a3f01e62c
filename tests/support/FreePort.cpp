/*
 * Draws random ports below the kernel's ephemeral range and returns the first one that can be
 * bound, giving up after 1000 tries.
 */
#include "support/FreePort.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <stdexcept>

namespace vorn::test {

namespace {

int firstEphemeralPort() {
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly)) return 32768;
    const int first = QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toInt();
    // Text that is no number parses as 0 and takes the fallback too.
    return first > 2048 ? first : 32768;
}

bool listensOn(const QHostAddress& address, quint16 port) {
    QTcpServer probe;
    return probe.listen(address, port);
}

} // namespace

quint16 freePort() {
    static const int below = firstEphemeralPort();
    // With 32768 the draw covers 16384 to 32767, because bounded() leaves out its upper end.
    const int lowest = std::max(1024, below / 2);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(lowest, below));
        if (listensOn(QHostAddress::Any, port) && listensOn(QHostAddress::LocalHost, port)) return port;
    }
    throw std::runtime_error("no free port below the ephemeral range");
}

} // namespace vorn::test
