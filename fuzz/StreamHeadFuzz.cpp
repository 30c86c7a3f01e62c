// Feeds arbitrary bytes to the stream reader's response parsers: everything before the
// first blank line is a response head (status line and header lines), every line after
// it a chunk size line, as a chunked body brings them.
#include "Audio/StreamReader.h"

#include <cstddef>
#include <cstdint>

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
    for (const QByteArray& line : input.mid(bodyAt).split('\n'))
        (void)vorn::StreamReader::parseChunkSize(line.trimmed());
    return 0;
}
