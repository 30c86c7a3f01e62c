#pragma once

#include <QString>

namespace vorn {

// A level or loudness as the programme meter shows it: one decimal with a decimal comma
// ("-23,0"), whatever the locale; `none` for a value at or below -89, which stands for no
// signal.
QString meterNumber(double value, const QString& none);

} // namespace vorn
