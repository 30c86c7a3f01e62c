// Feeds arbitrary bytes through the ICY metadata splitter and the title parser. The
// first two bytes are the metadata interval (1 to 65536) and the size of the pieces the
// rest arrives in (1 to 256), so blocks land across piece boundaries; the whole input
// is also given to the title parser as one block.
#include "Audio/Streams/StreamSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int interval = (int(data[0]) << 8 | data[1]) + 1;
    const qint64 piece = qint64(data[0] ^ data[1]) + 1;
    const char* stream = reinterpret_cast<const char*>(data + 2);
    const qint64 length = qint64(size - 2);

    (void)vorn::StreamSource::streamTitle(QByteArray(stream, length));

    vorn::StreamSource::MetadataSplitter splitter(interval);
    qint64 audioBytes = 0;
    qint64 metaBytes = 0;
    const auto audio = [&](const char*, qint64 n) {
        if (n <= 0) __builtin_trap();
        audioBytes += n;
    };
    const auto metadata = [&](const QByteArray& block) {
        // One length byte of at most 255 sixteen-byte units.
        if (block.isEmpty() || block.size() > 4080 || block.size() % 16 != 0) __builtin_trap();
        metaBytes += block.size();
        (void)vorn::StreamSource::streamTitle(block);
    };
    for (qint64 at = 0; at < length; at += piece)
        splitter.feed(stream + at, std::min(piece, length - at), audio, metadata);
    if (audioBytes + metaBytes > length) __builtin_trap();
    return 0;
}
