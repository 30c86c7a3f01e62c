// Feeds arbitrary bytes from the console's serial line through the receive parser, in
// reads of the sizes the first byte picks, and decodes and checks every block it
// completes as the link does.
#include "Console/DHDSerial.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = std::size_t(data[0] % 64) + 1;
    vorn::DHDSerial::Parser parser;
    for (std::size_t at = 1; at < size; at += chunk) {
        const std::size_t count = at + chunk <= size ? chunk : size - at;
        for (const auto& received : vorn::DHDSerial::parse(parser, data + at, count)) {
            if (received.block.size() > vorn::DHDSerial::maxBlockBytes) __builtin_trap();
            const auto decoded = vorn::DHDSerial::decode(received.block);
            if (!decoded) continue;
            if (decoded->frame.covered.size() + 1 != received.block.size()) __builtin_trap();
            for (const vorn::ChecksumVariant variant : vorn::DHDSerial::allVariants())
                (void)vorn::DHDSerial::checksum(variant, decoded->frame.covered);
            // What the link sends back in the block's own layout decodes to the same block.
            const auto again = vorn::DHDSerial::decode(vorn::DHDSerial::block(
                decoded->model, decoded->frame.id, decoded->frame.data, vorn::ChecksumVariant::sumXorAA));
            if (decoded->frame.data.size() <= vorn::DHDSerial::maxSentData &&
                (!again || again->frame.id != decoded->frame.id || again->frame.data != decoded->frame.data))
                __builtin_trap();
        }
    }
    return 0;
}
