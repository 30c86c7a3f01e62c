// Unpacking the feed's gzip file (RFC 1952 member header, raw DEFLATE body).
#include "Traffic/TrafficInfo.h"

#include <zlib.h>

#include <algorithm>

namespace vorn {

namespace {

enum Flag : unsigned char { fhcrc = 0x02, fextra = 0x04, fname = 0x08, fcomment = 0x10 };

// Past a zero-terminated header field; past the end when it has no terminator.
qsizetype skipTerminated(const QByteArray& data, qsizetype at) {
    if (at < data.size()) {
        const qsizetype zero = data.indexOf('\0', at);
        at = zero < 0 ? data.size() : zero;
    }
    return at + 1;
}

std::optional<QByteArray> inflateRaw(const char* body, qsizetype length, qsizetype sizeHint,
                                     qsizetype largest) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
    QByteArray out;
    // The trailer's length is unverified: a hint for the first allocation, never a limit,
    // and no larger than DEFLATE's greatest ratio (about 1032 to 1) allows.
    const qsizetype possible = length > largest / 1032 ? largest : length * 1032;
    out.resize(std::min({std::max(sizeHint, length), possible, largest}) + 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body));
    qsizetype produced = 0;
    qsizetype consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() > largest) break;
            out.resize(std::min<qsizetype>(out.size() * 2, largest + 1));
        }
        // zlib counts in 32 bits: feed and fill at most 1 GiB at a time.
        const qsizetype inChunk = std::min<qsizetype>(length - consumed, qsizetype(1) << 30);
        const qsizetype outChunk = std::min<qsizetype>(out.size() - produced, qsizetype(1) << 30);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body + consumed));
        stream.avail_in = uInt(inChunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(outChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        consumed += inChunk - qsizetype(stream.avail_in);
        produced += outChunk - qsizetype(stream.avail_out);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) break;
        // No progress with input left to give and room to fill: the body is cut short.
        if (status == Z_BUF_ERROR && stream.avail_out != 0) break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || produced > largest) return std::nullopt;
    out.resize(produced);
    return out;
}

} // namespace

std::optional<QByteArray> TrafficInfo::gunzip(const QByteArray& data, qsizetype largest) {
    const qsizetype n = data.size();
    if (n < 19) return std::nullopt;
    const auto byte = [&data](qsizetype at) { return static_cast<unsigned char>(data[at]); };
    if (byte(0) != 0x1F || byte(1) != 0x8B) return data; // not gzip: read as it is
    if (byte(2) != 8) return std::nullopt;
    const unsigned char flags = byte(3);
    qsizetype p = 10;
    if (flags & fextra) p = 12 + (qsizetype(byte(10)) | qsizetype(byte(11)) << 8);
    if (flags & fname) p = skipTerminated(data, p);
    if (flags & fcomment) p = skipTerminated(data, p);
    if (flags & fhcrc) p += 2;
    if (p >= n - 8) return std::nullopt;
    const qsizetype trailerSize = qsizetype(byte(n - 4)) | qsizetype(byte(n - 3)) << 8 |
                                  qsizetype(byte(n - 2)) << 16 | qsizetype(byte(n - 1)) << 24;
    return inflateRaw(data.constData() + p, n - 8 - p, trailerSize, largest);
}

} // namespace vorn
