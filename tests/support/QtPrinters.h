#pragma once

// Readable failure messages for Qt values and the shared records. Included ahead of
// every test source by the build, so that each test program prints these types one way
// (GoogleTest's printer templates are instantiated once per program, whichever file
// comes first).
#include "Core/PlaylistItem.h"

#include <QByteArray>
#include <QString>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

namespace vorn {

// Every field by its name, so that a failed comparison shows which one differs.
inline void PrintTo(const PlaylistItem& item, std::ostream* out) {
    const auto text = [](const QString& value) { return '"' + value.toStdString() + '"'; };
    const auto number = [](double value) {
        char digits[32];
        return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
    const auto shape = [](FadeShape value) { return toString(value).toStdString(); };
    const auto status = [](PlaylistItem::Status value) {
        return PlaylistItem::toString(value).toStdString();
    };
    const auto field = [out](const char* name, const auto& value, const auto& show) {
        *out << ' ' << name << '=';
        if constexpr (requires { value.has_value(); }) *out << (value ? show(*value) : std::string("none"));
        else *out << show(value);
    };
    *out << '{';
    field("id", item.id.toString(QUuid::WithoutBraces), text);
    field("url", item.url.toString(), text);
    field("title", item.title, text);
    field("artist", item.artist, text);
    field("album", item.album, text);
    field("genre", item.genre, text);
    field("year", item.year, text);
    field("duration", item.duration, number);
    field("cueIn", item.cueIn, number);
    field("cueOut", item.cueOut, number);
    field("status", item.status, status);
    field("gainDB", item.gainDB, number);
    field("speed", item.speed, number);
    field("fadeShape", item.fadeShape, shape);
    field("introEnd", item.introEnd, number);
    field("startNext", item.startNext, number);
    field("linkNext", item.linkNext, flag);
    field("fadeIn", item.fadeIn, number);
    field("fadeOut", item.fadeOut, number);
    field("voiceTrack", item.voiceTrack, flag);
    *out << " }";
}

} // namespace vorn
