#pragma once

// Readable failure messages for the tag record the tag tests compare.
#include <QString>
#include <optional>
#include <ostream>
#include <string>

#include "Library/TagReader.h"

namespace vorn::TagReader {
inline void PrintTo(const Tags& tags, std::ostream* out) {
    auto field = [out](const char* name, const std::optional<QString>& value) {
        *out << name << '=' << (value ? '"' + value->toStdString() + '"' : std::string("-")) << ' ';
    };
    field("title", tags.title);
    field("artist", tags.artist);
    field("album", tags.album);
    field("genre", tags.genre);
    field("year", tags.year);
    *out << "bpm=" << (tags.bpm ? std::to_string(*tags.bpm) : std::string("-"));
}
} // namespace vorn::TagReader
