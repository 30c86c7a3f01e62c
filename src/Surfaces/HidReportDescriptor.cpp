/*
 * Walks a HID report descriptor item by item and adds up, per report id, the bits that its input
 * and output items declare. Global items change a running state that later main items read, so the
 * bytes must be taken in order. The largest total of each direction is then turned into bytes. A
 * descriptor cut off inside an item gives no result instead of a partial one.
 */
#include "Surfaces/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vorn {

namespace {

// Short item prefix: bits 0–1 the data size (0, 1, 2 or 4 bytes), bits 2–3 the type,
// bits 4–7 the tag. 0xFE starts a long item, whose second byte is its data size.
enum ItemType { mainItem = 0, globalItem = 1 };
enum MainTag { inputTag = 0x8, outputTag = 0x9 };
enum GlobalTag { reportSizeTag = 0x7, reportIDTag = 0x8, reportCountTag = 0x9, pushTag = 0xA, popTag = 0xB };

// The state a push item saves and a pop item restores, all three values together.
struct Globals {
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    quint32 reportID = 0;
};

} // namespace

std::optional<HidReportDescriptor::Sizes> HidReportDescriptor::sizes(const QByteArray& descriptor) {
    if (descriptor.isEmpty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(descriptor.constData());
    const qsizetype length = descriptor.size();
    Globals globals;
    std::vector<Globals> stack;
    // Kept outside Globals, so a pop does not undo it: one report id item anywhere makes both
    // sizes count the id byte.
    bool numbered = false;
    std::map<quint32, quint64> inputBits, outputBits; // per report id
    for (qsizetype at = 0; at < length;) {
        const unsigned char prefix = bytes[at];
        if (prefix == 0xFE) { // long item: prefix, size, tag, data
            if (at + 2 >= length) return std::nullopt;
            at += 3 + bytes[at + 1];
            if (at > length) return std::nullopt;
            continue;
        }
        const int size = (prefix & 0x3) == 3 ? 4 : prefix & 0x3;
        // Checked before the data bytes are read, so the loop below stays inside the array.
        if (at + 1 + size > length) return std::nullopt;
        quint32 value = 0;
        // Data is little-endian: 0x96 0x00 0x02 is a report count (tag 9, type 1, two bytes) of
        // 512.
        for (int i = 0; i < size; ++i) value |= quint32(bytes[at + 1 + i]) << (8 * i);
        const int type = (prefix >> 2) & 0x3;
        const int tag = prefix >> 4;
        if (type == globalItem) {
            switch (tag) {
            case reportSizeTag:
                globals.reportSize = value;
                break;
            case reportCountTag:
                globals.reportCount = value;
                break;
            case reportIDTag:
                globals.reportID = value;
                numbered = true;
                break;
            case pushTag:
                stack.push_back(globals);
                break;
            case popTag:
                // A pop without a matching push leaves the state as it was.
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == mainItem && (tag == inputTag || tag == outputTag)) {
            auto& bits = tag == inputTag ? inputBits : outputBits;
            // A report may be built from several items, hence the sum. Widening first keeps the
            // product of two 32-bit values from wrapping.
            bits[globals.reportID] += quint64(globals.reportSize) * globals.reportCount;
        }
        at += 1 + size;
    }
    const auto largest = [numbered](const std::map<quint32, quint64>& bits) {
        quint64 most = 0;
        for (const auto& [id, count] : bits) most = std::max(most, count);
        // A direction without any bits stays 0, with no id byte added.
        if (most == 0) return 0;
        // Rounds up to whole bytes: 512 fields of 8 bits give 4096 bits, so 512 bytes, or 513 with
        // the id.
        const quint64 bytes = (most + 7) / 8 + (numbered ? 1 : 0);
        // The cap keeps an absurd declared size within an int.
        return int(std::min<quint64>(bytes, 1 << 20));
    };
    return Sizes{largest(inputBits), largest(outputBits)};
}

} // namespace vorn
