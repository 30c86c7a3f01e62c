#pragma once

// Readable failure messages for the values the tag tests compare. Every test file of the
// tag readers includes this before GoogleTest, so all of them print QString alike (the
// printer templates are instantiated once per program).
#include <QString>
#include <optional>
#include <ostream>
#include <string>

#include "Library/TagReader.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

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
