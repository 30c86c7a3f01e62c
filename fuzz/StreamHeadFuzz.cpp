// Feeds arbitrary bytes to the stream reader's response parsers: everything before the
// first blank line is a response head (status line and header lines), everything after
// it a chunked body, decoded step by step as the reader does on its socket.
#include "Audio/Streams/StreamReader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype end = input.indexOf("\r\n\r\n");
    const qsizetype bodyAt = end < 0 ? input.size() : end + 4;
    if (end < 0) end = input.size();

    if (const auto head = vorn::StreamReader::parseHead(input.left(end))) {
        (void)head->mimeType();
        (void)head->header("content-length");
        (void)head->header("icy-metaint");
    }

    QByteArray body = input.mid(bodyAt);
    QBuffer in(&body);
    in.open(QIODevice::ReadOnly);
    vorn::StreamReader::ChunkState state;
    // A receiver that takes little at a time in some runs, all it gets in others.
    const qint64 allowance = end % 2 ? 1 + end % 100 : std::numeric_limits<qint64>::max();
    qint64 delivered = 0;
    const auto deliver = [&](const char*, qint64 n) {
        if (n <= 0 || n > allowance) __builtin_trap();
        delivered += n;
        return true;
    };
    while (vorn::StreamReader::readChunk(in, state, allowance, deliver) == vorn::StreamReader::ChunkStep::more) {
    }
    if (delivered > body.size()) __builtin_trap();
    return 0;
}
