#pragma once

#include <QByteArray>
#include <cstdint>

namespace vorn::test {

// GSM 6.10 blocks (mono, 8000 Hz) wrapped in an AIFF-C file, as other programs write
// it (ffmpeg's muxer cannot): the COMM chunk states `frames`, which need not be a
// whole number of 160-frame blocks.
inline QByteArray gsmAiff(const QByteArray& blocks, uint32_t frames) {
    const auto be32 = [](QByteArray& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xff));
    };
    const auto be16 = [](QByteArray& out, uint16_t v) {
        out.append(char(v >> 8));
        out.append(char(v & 0xff));
    };
    const auto chunk = [&](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        be32(out, uint32_t(body.size()));
        out += body;
        if (body.size() % 2) out.append('\0');
        return out;
    };
    QByteArray comm;
    be16(comm, 1);
    be32(comm, frames);
    be16(comm, 16);
    be16(comm, 16383 + 12); // 8000 as an 80-bit float: 2^12 × 1.953125
    const uint64_t mantissa = uint64_t(8000) << 51;
    be32(comm, uint32_t(mantissa >> 32));
    be32(comm, uint32_t(mantissa));
    comm += QByteArray("GSM ") + char(8) + QByteArray("GSM 6.10") + '\0';
    QByteArray version;
    be32(version, 0xA2805140u);
    QByteArray sound;
    be32(sound, 0);
    be32(sound, 0);
    sound += blocks;
    const QByteArray body = QByteArray("AIFC") + chunk("FVER", version) + chunk("COMM", comm) + chunk("SSND", sound);
    QByteArray file("FORM");
    be32(file, uint32_t(body.size()));
    return file + body;
}

} // namespace vorn::test
