#pragma once

#include "Console/DHDSerial.h"
#include "Core/EventQueue.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace vorn {

// The console's serial line: opened raw at 38400 8N1, read by a socket notifier on a
// queue of its own, where the parser runs and every write (our blocks and the ACK of
// each received block) happens. What the parser completes reaches the handlers as
// copies, called on that queue: they must hand it on and never wait for the main thread.
class DHDSerialLine {
public:
    struct Handlers {
        std::function<void(std::vector<uint8_t> block, uint8_t terminator)> block;
        std::function<void(DHDSerial::Received::Kind kind)> reply; // an ACK or NAK of the console
        // The device went away and the line is closed; `opening` tells which open it was.
        std::function<void(int error, uint64_t opening)> lost;
    };

    explicit DHDSerialLine(Handlers handlers);
    ~DHDSerialLine(); // closes the line
    DHDSerialLine(const DHDSerialLine&) = delete;
    DHDSerialLine& operator=(const DHDSerialLine&) = delete;

    // Opens and sets up the device; 0, or the error number when it cannot be opened.
    int open(const QString& path);
    // Counts the successful opens; the last one is the line that is open now.
    uint64_t opening() const { return opens; }
    // When it returns, the notifier is gone and the descriptor closed.
    void close();
    // One write call on the queue; dropped while no line is open.
    void write(std::vector<uint8_t> bytes);

    // The serial devices in a device root: "ttyUSB*" and "ttyACM*" sorted, then the
    // entries of "serial/by-id" sorted, as full paths.
    static QStringList ports(const QString& deviceRoot);

private:
    void readAvailable(uint64_t opened); // on the queue
    void closeOnQueue();

    Handlers handlers;
    uint64_t opens = 0; // main thread
    // The queue's own, once the line is handed over.
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    DHDSerial::Parser parser;
    EventQueue queue;
};

} // namespace vorn
