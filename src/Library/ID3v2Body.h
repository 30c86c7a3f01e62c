#pragma once

#include "Library/TagReader.h"

#include <QByteArrayView>
#include <cstdint>

namespace vorn::FileTagParser {

// The fields of one ID3v2 tag (2.2, 2.3 or 2.4), given the header's major version and
// flags bytes and the bytes after the 10-byte header. Pure; never reads past body.
TagReader::Tags parseID3(std::uint8_t version, std::uint8_t flags, QByteArrayView body);

// One text frame's data, encoding byte first: its values joined by " / ", or absent.
std::optional<QString> decodeText(QByteArrayView data);

// Four bytes of seven bits each, most significant first; the top bits are ignored.
std::uint32_t syncsafe(QByteArrayView bytes, qsizetype offset);

} // namespace vorn::FileTagParser
