#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

// One HID interface of a USB unit as discovery sees it.
struct HidInterface {
    QString path; // what opens it, such as /dev/hidraw3
    int vendorID = 0;
    int productID = 0;
    QString product;              // the unit's product text, "" when it gives none
    std::optional<int> usagePage; // of the interface's top-level collection
    std::optional<int> usage;
    int maxInputReportSize = 0; // 0 when the descriptor could not be read
    int maxOutputReportSize = 0;
    quint32 locationID = 0; // bus in the top byte, then one nibble per port
};

// An opened HID interface. Reports begin with their report id, 0 for a device that
// numbers none. Reading and writing may run on two threads at once.
class HidDevice {
public:
    virtual ~HidDevice() = default; // closes the interface
    // One input report into `data`: its length, 0 when none came within the time,
    // −1 when the interface is gone.
    virtual int read(unsigned char* data, size_t size, int timeoutMilliseconds) = 0;
    // The bytes written, or −1.
    virtual int write(const QByteArray& report) = 0;
    virtual int sendFeature(const QByteArray& report) = 0;
};

// Where HID interfaces come from: the system's hidraw nodes in the program, an
// in-memory stand-in in tests. Main thread.
class HidBackend {
public:
    struct Opened {
        std::shared_ptr<HidDevice> device; // empty when the open failed
        int error = 0;                     // errno of a failed open
    };

    virtual ~HidBackend() = default;
    virtual std::vector<HidInterface> enumerate(const std::vector<int>& vendorIDs) = 0;
    virtual Opened open(const HidInterface& interface) = 0;

    // Called on the main thread with the path of an interface the system removed.
    std::function<void(const QString& path)> onRemoved;
};

} // namespace vorn
