// Feeds arbitrary bytes to the ID3v2 body parser: the first byte is the major version,
// the second the header flags, the rest the body.
#include "Library/ID3v2Body.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const QByteArrayView body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const auto tags = vorn::FileTagParser::parseID3(data[0], data[1], body);
    (void)tags;
    (void)vorn::FileTagParser::decodeText(body);
    return 0;
}
