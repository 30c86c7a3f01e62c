#include "Views/Meter/MeterNumber.h"

#include <cmath>

namespace vorn {

QString meterNumber(double value, const QString& none) {
    if (!(value > -89)) return none; // a value that is not a number counts as none
    return QString::asprintf("%.1f", value).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace vorn
