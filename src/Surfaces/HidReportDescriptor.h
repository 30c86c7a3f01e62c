#pragma once

#include <QByteArray>
#include <optional>

namespace vorn {

// The report sizes a HID report descriptor declares, as the keypads need them: the
// largest input and output report in bytes, counting the report id byte when the
// device numbers its reports.
struct HidReportDescriptor {
    struct Sizes {
        int input = 0;
        int output = 0;
        bool operator==(const Sizes&) const = default;
    };
    // Nothing when the descriptor is empty or breaks off inside an item.
    static std::optional<Sizes> sizes(const QByteArray& descriptor);
};

} // namespace vorn
