#include "Console/DHDSerialLine.h"

#include "Core/Product.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vorn {

namespace {

constexpr size_t readSize = 512;

void setRaw8N1(int fd) {
    termios attributes{};
    if (tcgetattr(fd, &attributes) != 0) return; // the line works as it is, or not at all
    cfmakeraw(&attributes);
    cfsetispeed(&attributes, B38400);
    cfsetospeed(&attributes, B38400);
    attributes.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CREAD | PARENB | CLOCAL | CRTSCTS);
    attributes.c_cflag |= CS8 | CREAD | CLOCAL;
    tcsetattr(fd, TCSANOW, &attributes);
}

} // namespace

DHDSerialLine::DHDSerialLine(Handlers handlers)
    : handlers(std::move(handlers)), queue(Product::bundleIdentifier + QStringLiteral(".dhd")) {}

DHDSerialLine::~DHDSerialLine() { close(); }

int DHDSerialLine::open(const QString& path) {
    close();
    const int opened = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return errno;
    setRaw8N1(opened);
    const uint64_t opening = ++opens;
    queue.sync([this, opened, opening] {
        fd = opened;
        parser = {};
        notifier = new QSocketNotifier(opened, QSocketNotifier::Read, queue.context());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, opening] { readAvailable(opening); });
    });
    return 0;
}

void DHDSerialLine::close() {
    queue.sync([this] { closeOnQueue(); });
}

void DHDSerialLine::closeOnQueue() {
    if (notifier) {
        notifier->setEnabled(false);
        delete notifier;
        notifier = nullptr;
    }
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void DHDSerialLine::write(std::vector<uint8_t> bytes) {
    queue.async([this, bytes = std::move(bytes)] {
        if (fd < 0) return;
        // A failed or short write is not repeated: the console protocol never resends.
        [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    });
}

void DHDSerialLine::readAvailable(uint64_t opened) {
    uint8_t buffer[readSize];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (count <= 0) {
        // End of file or an error on a terminal means the device is gone (a USB adapter
        // pulled, the far end of a pseudo-terminal closed); the notifier would fire again
        // at once, so the line closes here rather than spin.
        const int error = count == 0 ? EIO : errno;
        closeOnQueue();
        if (handlers.lost) handlers.lost(error, opened);
        return;
    }
    for (DHDSerial::Received& received : DHDSerial::parse(parser, buffer, size_t(count))) {
        if (received.kind != DHDSerial::Received::Kind::block) {
            if (handlers.reply) handlers.reply(received.kind);
            continue;
        }
        // Every block so ended is acknowledged before it is handled, whatever it holds.
        [[maybe_unused]] const ssize_t acked = ::write(fd, &DHDSerial::ack, 1);
        if (handlers.block) handlers.block(std::move(received.block), received.terminator);
    }
}

QStringList DHDSerialLine::ports(const QString& deviceRoot) {
    const QDir root(deviceRoot);
    QStringList names = root.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                       QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.sort();
    QStringList paths;
    for (const QString& name : names) paths << root.filePath(name);
    const QDir byID(root.filePath(QStringLiteral("serial/by-id")));
    QStringList links = byID.entryList(QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    links.sort();
    for (const QString& name : links) paths << byID.filePath(name);
    return paths;
}

} // namespace vorn
