#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace vorn {

// Reads JSON5 text (the form of a VST3 bundle's moduleinfo.json): JSON plus comments,
// trailing commas, single-quoted strings, unquoted keys, hexadecimal and signed
// numbers, Infinity and NaN. Nesting deeper than `maximumDepth` is refused, so a
// hostile file cannot exhaust the stack. Numbers JSON cannot hold become null.
class Json5Reader {
public:
    static constexpr int maximumDepth = 64;
    static std::optional<QJsonValue> parse(const QByteArray& text);
};

} // namespace vorn
