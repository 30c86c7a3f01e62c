// Feeds arbitrary bytes to the play-list reader as a .pls or .m3u body, at most the
// 256 KiB the stream source keeps of one.
#include "Audio/Streams/StreamSource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto address = vorn::StreamSource::playlistAddress(body))
        (void)vorn::StreamSource::displayAddress(*address);
    return 0;
}
