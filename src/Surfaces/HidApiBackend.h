#pragma once

#include "Surfaces/HidDevice.h"

#include <QString>
#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace vorn {

// The system's keypads: hidapi over the hidraw nodes, with libudev and sysfs for what
// hidapi does not give (the report sizes of the descriptor, the USB port chain, unit
// removal). Main thread.
class HidApiBackend : public HidBackend {
public:
    HidApiBackend();
    ~HidApiBackend() override;

    std::vector<HidInterface> enumerate(const std::vector<int>& vendorIDs) override;
    Opened open(const HidInterface& interface) override;

    // Bus in the top byte, then one nibble per port of the chain ("1.4" on bus 1 gives
    // 0x01140000), so one unit keeps one key on its port.
    static quint32 locationID(int bus, const QString& portChain);

private:
    void readMonitor();

    struct udev* context = nullptr;
    struct udev_monitor* monitor = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
};

} // namespace vorn
