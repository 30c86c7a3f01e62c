#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn {

// The two block layouts of the consoles' serial line.
enum class DHDModel { rm3200, rm4200 };

// The checksums a console may use on the serial line, in the order they are tried.
enum class ChecksumVariant { crcShiftFirstMSB, crcXorFirstMSB, crcShiftFirstLSB, crcXorFirstLSB, sumXorAA };

// One decoded block.
struct DHDFrame {
    uint32_t id = 0;
    std::vector<uint8_t> data;
    uint8_t checksum = 0;
    std::vector<uint8_t> covered; // every block byte but the checksum
    friend bool operator==(const DHDFrame&, const DHDFrame&) = default;
};

// The serial block protocol as pure functions: the receive parser, decoding, the
// checksums and the framing of what the program sends. No I/O, no Qt objects.
namespace DHDSerial {

inline constexpr uint8_t startByte = 0x02;
inline constexpr uint8_t endRM3200 = 0x03;
inline constexpr uint8_t endRM4200 = 0x08;
inline constexpr uint8_t escapeByte = 0x0A;
inline constexpr uint8_t ack = 0x06;
inline constexpr uint8_t nak = 0x05;
inline constexpr size_t maxBlockBytes = 32; // unescaped; a longer block is dropped
inline constexpr size_t maxSentData = 8;

const std::vector<ChecksumVariant>& allVariants();
uint8_t checksum(ChecksumVariant variant, const uint8_t* bytes, size_t count);
inline uint8_t checksum(ChecksumVariant variant, const std::vector<uint8_t>& bytes) {
    return checksum(variant, bytes.data(), bytes.size());
}
QString label(ChecksumVariant variant); // looked up in the interface language

// The receive state of one open line.
struct Parser {
    bool inFrame = false;
    bool escape = false;
    std::vector<uint8_t> bytes;
};

// What a run of received bytes completed, in arrival order.
struct Received {
    enum class Kind { block, ack, nak };
    Kind kind = Kind::block;
    std::vector<uint8_t> block; // the unescaped block bytes
    uint8_t terminator = 0;     // the end byte that closed the block
};
std::vector<Received> parse(Parser& parser, const uint8_t* bytes, size_t count);

struct Decoded {
    DHDFrame frame;
    DHDModel model; // the layout the block has
};
std::optional<Decoded> decode(const std::vector<uint8_t>& block);

// The block bytes (header, data, checksum) in the model's layout, at most eight data bytes.
std::vector<uint8_t> block(DHDModel model, uint32_t id, const std::vector<uint8_t>& data, ChecksumVariant variant);
// The block as it goes on the wire: start byte, escaped bytes, end byte.
std::vector<uint8_t> frame(DHDModel model, uint32_t id, const std::vector<uint8_t>& data, ChecksumVariant variant);

// "01 0A FF": two upper-case hexadecimal digits per byte, single blanks between.
QString hex(const std::vector<uint8_t>& bytes);

} // namespace DHDSerial

} // namespace vorn
