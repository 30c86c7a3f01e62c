/*
 * Lists HID interfaces through hidapi, adds what udev knows about their nodes, opens them and
 * reports nodes that go away. One udev context, made in the constructor, serves both the listing
 * and the removal monitor; without it interfaces are still listed, but with no location or
 * descriptor facts, and no removals are reported. Monitor events arrive through a socket notifier,
 * so they need a running event loop on the thread that made the backend.
 */
#include "Surfaces/HidApiBackend.h"

#include "Surfaces/HidReportDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <mutex>
#include <unistd.h>

namespace vorn {

namespace {

// hidapi keeps the last error text of a device in the device and replaces it in every
// read and write, so two threads must never be inside it at once for one device. Reads
// poll without waiting inside hidapi, and a write waits at most for one such poll.
class HidApiDevice : public HidDevice {
public:
    explicit HidApiDevice(hid_device* opened) : handle(opened) {}
    // The device owns the handle. open() hands it out in a shared pointer, so it closes when the
    // last holder lets go; no read or write may still be running then.
    ~HidApiDevice() override { hid_close(handle); }

    // The waiting is done here, between polls that return at once. A timeout of 0 gives exactly
    // one poll, and a wait can overrun its limit by about one sleep: with 10 ms the polls fall
    // near 0, 4, 8 and 12 ms.
    int read(unsigned char* data, size_t size, int timeoutMilliseconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
        for (;;) {
            int result;
            {
                std::lock_guard lock(access);
                result = hid_read_timeout(handle, data, size, 0);
            }
            // An error is negative and so ends the wait at once, just as data does; 0 means the
            // time ran out.
            if (result != 0 || std::chrono::steady_clock::now() >= until) return result;
            // Sleeps with the lock released, which is when a waiting write gets its turn.
            QThread::msleep(4);
        }
    }
    // The bytes go to hidapi unchanged, so the caller must already have put the report number
    // first, 0 for a device without numbered reports.
    int write(const QByteArray& report) override {
        std::lock_guard lock(access);
        return hid_write(handle, reinterpret_cast<const unsigned char*>(report.constData()),
                         size_t(report.size()));
    }
    int sendFeature(const QByteArray& report) override {
        std::lock_guard lock(access);
        return hid_send_feature_report(handle, reinterpret_cast<const unsigned char*>(report.constData()),
                                       size_t(report.size()));
    }

private:
    hid_device* handle;
    std::mutex access;
};

QString fromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// The hidraw node's USB unit and its descriptor, found through udev.
struct NodeFacts {
    quint32 location = 0;
    QByteArray descriptor;
};

// Looks the node up by its bare name, "hidraw3" for "/dev/hidraw3". Each fact is filled in by
// itself: a parent that is not found leaves the location 0 or the descriptor empty.
NodeFacts factsOf(struct udev* context, const QString& path) {
    NodeFacts facts;
    if (!context) return facts;
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    struct udev_device* node = udev_device_new_from_subsystem_sysname(context, "hidraw", name.constData());
    if (!node) return facts;
    if (struct udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr)) {
        QFile descriptor(QString::fromUtf8(udev_device_get_syspath(hid)) +
                         QStringLiteral("/report_descriptor"));
        if (descriptor.open(QIODevice::ReadOnly)) facts.descriptor = descriptor.read(4096);
    }
    if (struct udev_device* usb = udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device")) {
        // Both texts belong to the udev device, so they are converted before the node is released
        // below.
        const char* bus = udev_device_get_sysattr_value(usb, "busnum");
        const char* chain = udev_device_get_sysattr_value(usb, "devpath");
        if (bus && chain)
            facts.location = HidApiBackend::locationID(QByteArray(bus).trimmed().toInt(),
                                                       QString::fromUtf8(chain).trimmed());
    }
    udev_device_unref(node); // the parents belong to it
    return facts;
}

} // namespace

HidApiBackend::HidApiBackend() {
    hid_init();
    context = udev_new();
    if (!context) return;
    monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor) return;
    // The filter comes first because enabling the monitor is what installs it on the socket.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        udev_monitor_unref(monitor);
        // Cleared so that the destructor does not release the monitor a second time.
        monitor = nullptr;
        return;
    }
    // Removal is also noticed by the unit's reader; the monitor only makes it quicker.
    notifier = std::make_unique<QSocketNotifier>(udev_monitor_get_fd(monitor), QSocketNotifier::Read);
    // The connection has no context object; it ends with the notifier, which this object owns, so
    // the captured pointer stays valid.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readMonitor(); });
}

HidApiBackend::~HidApiBackend() {
    // The notifier goes first, as it watches a descriptor that closes with the monitor.
    notifier.reset();
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
}

void HidApiBackend::readMonitor() {
    // Takes all queued events in one wake-up and stops when none is left.
    while (struct udev_device* event = udev_monitor_receive_device(monitor)) {
        const char* action = udev_device_get_action(event);
        const char* node = udev_device_get_devnode(event);
        const QString path = node ? QString::fromUtf8(node) : QString();
        const bool removal = action && qstrcmp(action, "remove") == 0;
        // The action and node texts die with the event, so the path is copied and the action
        // compared before this; the handler then runs with nothing of udev's held.
        udev_device_unref(event);
        if (removal && !path.isEmpty() && onRemoved) onRemoved(path);
    }
}

// Packs the bus into the top 8 bits and each port of the chain into 4 bits below it, from the root
// down. Bus 3 with chain "1.4" gives 0x03140000. Six ports fit, at shifts 20 to 0; deeper ones are
// dropped, and a port above 15 counts as 15.
quint32 HidApiBackend::locationID(int bus, const QString& portChain) {
    quint32 location = quint32(std::clamp(bus, 0, 255)) << 24;
    int shift = 20;
    for (const QString& port : portChain.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (shift < 0) break;
        location |= quint32(std::clamp(port.toInt(), 0, 15)) << shift;
        shift -= 4;
    }
    return location;
}

std::vector<HidInterface> HidApiBackend::enumerate(const std::vector<int>& vendorIDs) {
    std::vector<HidInterface> found;
    for (const int vendor : vendorIDs) {
        // Product 0 matches every product of the vendor.
        hid_device_info* list = hid_enumerate(static_cast<unsigned short>(vendor), 0);
        for (const hid_device_info* each = list; each; each = each->next) {
            HidInterface interface;
            interface.path = QString::fromUtf8(each->path);
            interface.vendorID = each->vendor_id;
            interface.productID = each->product_id;
            interface.product = fromWide(each->product_string);
            // hidapi reports 0 when the descriptor names no top-level usage.
            if (each->usage_page != 0) {
                interface.usagePage = each->usage_page;
                interface.usage = each->usage;
            }
            const NodeFacts facts = factsOf(context, interface.path);
            // When no sizes come out of the descriptor, the interface keeps its default ones.
            if (const auto sizes = HidReportDescriptor::sizes(facts.descriptor)) {
                interface.maxInputReportSize = sizes->input;
                interface.maxOutputReportSize = sizes->output;
            }
            interface.locationID = facts.location;
            found.push_back(std::move(interface));
        }
        // By now the path and product texts have been copied into the results, which no longer
        // need the list.
        hid_free_enumeration(list);
    }
    return found;
}

HidBackend::Opened HidApiBackend::open(const HidInterface& interface) {
    const QByteArray path = QFile::encodeName(interface.path);
    // hidapi forms its error text after the failing open, which may change errno; the
    // cause comes from a probe of our own.
    const int probe = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    // errno is taken straight after the failed probe, before another call can replace it.
    if (probe < 0) return {nullptr, errno};
    ::close(probe);
    hid_device* handle = hid_open_path(path.constData());
    // The probe succeeded, so there is no errno of its own to pass on; a general I/O error stands
    // for the failure inside hidapi.
    if (!handle) return {nullptr, EIO};
    return {std::make_shared<HidApiDevice>(handle), 0};
}

} // namespace vorn
