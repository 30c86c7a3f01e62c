#pragma once

#include "Library/TagReader.h"

#include <QByteArrayView>
#include <cstdint>

namespace vorn::FileTagParser {

// What a parser made of a tag block: its fields, and whether it read the whole block:
// every item walked, none left unread that TagLib or FFmpeg could take for a field, and
// every field that has an item found. Then a field still absent is absent from the block,
// and no other reader of the same block can find it.
struct Reading {
    TagReader::Tags tags;
    bool whole = false;
};

// The fields of one ID3v2 tag (2.2, 2.3 or 2.4), given the header's major version and
// flags bytes and the bytes after the 10-byte header. Pure; never reads past body.
TagReader::Tags parseID3(std::uint8_t version, std::uint8_t flags, QByteArrayView body);
Reading readID3(std::uint8_t version, std::uint8_t flags, QByteArrayView body);

// Which fields a tag block has items for, one bit each; whole() is then false while one
// of them was not found.
class FieldItems {
public:
    void add(TagReader::Field field) { bits |= 1u << unsigned(field); }
    bool allFound(const TagReader::Tags& tags) const;

private:
    unsigned bits = 0;
};

// True when the bytes hold nothing but zeros: the padding after a tag's last item.
bool onlyPadding(QByteArrayView bytes);

// One text frame's data, encoding byte first: its values joined by " / ", or absent.
std::optional<QString> decodeText(QByteArrayView data);

// Four bytes of seven bits each, most significant first; the top bits are ignored.
std::uint32_t syncsafe(QByteArrayView bytes, qsizetype offset);

} // namespace vorn::FileTagParser
