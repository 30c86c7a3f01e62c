#pragma once

#include <QByteArray>
#include <QJsonValue>

namespace vorn::SortedJson {

// Pretty-printed JSON (two spaces a level, one member per line) with the keys of
// every object sorted, at every depth, whatever order the value holds them in.
// The saved state and playlist files are written this way, so two saves of the
// same state are the same bytes and a file compares cleanly by line. Numbers are
// written in their shortest exact form, never in the C library locale; a number
// that is not finite (which JSON cannot hold) is written as null.
QByteArray write(const QJsonValue& value);

// The bytes without a leading UTF-8 byte order mark.
QByteArray withoutBOM(const QByteArray& bytes);

} // namespace vorn::SortedJson
