/*
 * Translates between raw serial bytes and console blocks in both directions. Incoming bytes go
 * through parse, which strips framing and escapes, and a finished block then goes to decode, which
 * splits it into id, data and checksum. Outgoing data takes the reverse path: block lays out
 * header, data and checksum, and frame escapes that and adds the start and end bytes. What must
 * survive between two calls of parse lives in the caller's Parser, so each line needs its own.
 */
#include "Console/DHDSerial.h"

#include "Core/AppLanguage.h"

#include <QStringList>
#include <algorithm>

namespace vorn::DHDSerial {

namespace {

constexpr uint16_t polynomial = 0x4599;

// One CRC over the bytes; the bit order and whether the polynomial goes in before or
// after the shift tell the four variants apart.
uint8_t crc(const uint8_t* bytes, size_t count, bool msbFirst, bool xorFirst) {
    // The register starts at zero and takes one data bit per step, compared with its top bit. For
    // the single byte 0x01, MSB first, seven zero bits leave it at 0; the last bit brings in the
    // polynomial. Shift first ends at 0x4599 and returns 0x99; xor first shifts that once more to
    // 0x8B32 and returns 0x32.
    uint16_t reg = 0;
    for (size_t i = 0; i < count; ++i) {
        for (int step = 0; step < 8; ++step) {
            const int bit = msbFirst ? 7 - step : step;
            const bool data = (bytes[i] >> bit) & 1;
            const bool top = (reg >> 15) & 1;
            if (xorFirst) {
                if (top != data) reg ^= polynomial;
                reg = uint16_t(reg << 1);
            } else {
                reg = uint16_t(reg << 1);
                if (top != data) reg ^= polynomial;
            }
        }
    }
    return uint8_t(reg & 0xFF);
}

} // namespace

const std::vector<ChecksumVariant>& allVariants() {
    static const std::vector<ChecksumVariant> variants{ChecksumVariant::crcShiftFirstMSB, ChecksumVariant::crcXorFirstMSB,
                                                       ChecksumVariant::crcShiftFirstLSB, ChecksumVariant::crcXorFirstLSB,
                                                       ChecksumVariant::sumXorAA};
    return variants;
}

uint8_t checksum(ChecksumVariant variant, const uint8_t* bytes, size_t count) {
    switch (variant) {
    case ChecksumVariant::crcShiftFirstMSB: return crc(bytes, count, true, false);
    case ChecksumVariant::crcXorFirstMSB: return crc(bytes, count, true, true);
    case ChecksumVariant::crcShiftFirstLSB: return crc(bytes, count, false, false);
    case ChecksumVariant::crcXorFirstLSB: return crc(bytes, count, false, true);
    case ChecksumVariant::sumXorAA: {
        uint8_t sum = 0;
        // The cast keeps the sum modulo 256 at each step. Bytes 01 02: 0xAB doubled is 0x156, kept
        // as 0x56; adding 0xA8 gives 0xFE, doubled and cut to 0xFC.
        for (size_t i = 0; i < count; ++i) sum = uint8_t((sum + (bytes[i] ^ 0xAA)) * 2);
        return sum;
    }
    }
    return 0;
}

QString label(ChecksumVariant variant) {
    switch (variant) {
    case ChecksumVariant::crcShiftFirstMSB: return L("CRC 0x4599 (MSB eerst)");
    case ChecksumVariant::crcXorFirstMSB: return L("CRC 0x4599 (MSB eerst, xor vóór schuiven)");
    case ChecksumVariant::crcShiftFirstLSB: return L("CRC 0x4599 (LSB eerst)");
    case ChecksumVariant::crcXorFirstLSB: return L("CRC 0x4599 (LSB eerst, xor vóór schuiven)");
    case ChecksumVariant::sumXorAA: return L("RM4200D-checksum (som, xor 0xAA)");
    }
    return {};
}

std::vector<Received> parse(Parser& parser, const uint8_t* bytes, size_t count) {
    std::vector<Received> out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // The start byte is tested before anything else, so a block that was cut off is discarded
        // and the parser is in step again at the next start. A block split over several reads
        // continues from the state in the parser.
        if (b == startByte) { // also inside a block and right after an escape
            parser.inFrame = true;
            parser.escape = false;
            parser.bytes.clear();
        } else if (parser.inFrame) {
            // An end byte closes the block even right after an escape, so a data byte of that
            // value has to arrive escaped. ACK and NAK values inside a block are plain data; they
            // count as replies only outside one.
            if (b == endRM3200 || b == endRM4200) {
                parser.inFrame = false;
                out.push_back({Received::Kind::block, parser.bytes, b});
            } else if (b == escapeByte) {
                parser.escape = true;
            } else {
                parser.bytes.push_back(parser.escape ? uint8_t(b - 0x20) : b);
                parser.escape = false;
                // The 33rd byte abandons the block: its end byte then yields nothing, and the
                // parser waits for the next start byte.
                if (parser.bytes.size() > maxBlockBytes) parser.inFrame = false;
            }
        } else if (b == nak) {
            out.push_back({Received::Kind::nak, {}, 0});
        } else if (b == ack) {
            out.push_back({Received::Kind::ack, {}, 0});
        }
    }
    return out;
}

std::optional<Decoded> decode(const std::vector<uint8_t>& block) {
    const size_t length = block.size();
    if (length <= 4) return std::nullopt;
    const uint8_t h = block[0];
    Decoded decoded;
    size_t dataStart = 0;
    size_t n = 0;
    // The layout is recognised by length alone: four header bytes, data and checksum with the
    // count in the high nibble, or five header bytes with the count in the low nibble. Six bytes
    // starting with 0x10 fit both and are read as rm3200, because that test comes first.
    if (length == size_t(h >> 4) + 5) {
        n = h >> 4;
        decoded.model = DHDModel::rm3200;
        decoded.frame.id = uint32_t(h & 0x0F) << 24 | uint32_t(block[1]) << 16 | uint32_t(block[2]) << 8 | block[3];
        dataStart = 4;
    } else if (length >= 6 && length == size_t(h & 0x0F) + 6) {
        n = h & 0x0F;
        decoded.model = DHDModel::rm4200;
        decoded.frame.id =
            uint32_t(block[1] & 0x1F) << 24 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 8 | block[4];
        dataStart = 5;
    } else {
        return std::nullopt;
    }
    decoded.frame.data.assign(block.begin() + long(dataStart), block.begin() + long(dataStart + n));
    decoded.frame.checksum = block.back();
    // The checksum is not verified here; a caller can run checksum() over these bytes and compare.
    decoded.frame.covered.assign(block.begin(), block.end() - 1);
    return decoded;
}

std::vector<uint8_t> block(DHDModel model, uint32_t id, const std::vector<uint8_t>& data, ChecksumVariant variant) {
    // Data past eight bytes is cut off, which also keeps the count within its nibble. The id keeps
    // 29 bits for rm4200 and 28 for rm3200; higher bits are dropped. An rm3200 block with id
    // 0x01020304 and one data byte starts 11 02 03 04.
    const size_t n = std::min(data.size(), maxSentData);
    std::vector<uint8_t> bytes;
    if (model == DHDModel::rm4200)
        bytes = {uint8_t(n), uint8_t((id >> 24) & 0x1F), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    else
        bytes = {uint8_t(n << 4 | ((id >> 24) & 0x0F)), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
    bytes.insert(bytes.end(), data.begin(), data.begin() + long(n));
    bytes.push_back(checksum(variant, bytes));
    return bytes;
}

std::vector<uint8_t> frame(DHDModel model, uint32_t id, const std::vector<uint8_t>& data, ChecksumVariant variant) {
    std::vector<uint8_t> wire{startByte};
    for (const uint8_t b : block(model, id, data, variant)) {
        // Escaping everything below 0x20, checksum included, keeps the control bytes out of the
        // block: 0x03 goes out as 0A 23, and parse subtracts the 0x20 again.
        if (b < 0x20) {
            wire.push_back(escapeByte);
            wire.push_back(uint8_t(b + 0x20));
        } else {
            wire.push_back(b);
        }
    }
    wire.push_back(model == DHDModel::rm4200 ? endRM4200 : endRM3200);
    return wire;
}

QString hex(const std::vector<uint8_t>& bytes) {
    QStringList parts;
    for (const uint8_t b : bytes) parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

} // namespace vorn::DHDSerial
