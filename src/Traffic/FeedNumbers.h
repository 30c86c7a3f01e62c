#pragma once

#include <QStringView>
#include <optional>

namespace vorn::FeedNumbers {

// The number rules of the traffic feed and the road location table, the same on every
// locale: plain ASCII, nothing around the number.

// An optional sign followed by decimal digits, nothing else; nothing when the value does
// not fit 64 bits.
std::optional<qint64> decimalInteger(QStringView text);

// What C's strtod reads in the POSIX locale when it consumes the whole text: decimal and
// hexadecimal notation, "inf" and "nan" included. Nothing for an empty text or one that
// begins with white space.
std::optional<double> number(QStringView text);

// A value rounded to the nearest whole number, halves away from zero, as a 64-bit integer;
// nothing when the value is not finite or the result does not fit.
std::optional<qint64> roundedInteger(double value);

} // namespace vorn::FeedNumbers
