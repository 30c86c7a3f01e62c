#include "Core/TimeFormat.h"

#include <cmath>
#include <cstdio>

namespace vorn::TimeFormat {

namespace {

// Whole seconds that still fit comfortably; larger inputs are outside what callers pass.
constexpr double largestSeconds = 9.0e15 / 1000.0;

double sanitised(double seconds) {
    if (!(seconds >= 0)) return 0;
    return std::min(seconds, largestSeconds);
}

// Only integers are formatted with printf here, so the C library locale cannot change the text.
QString format(const char* pattern, long long a, long long b, long long c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return QString::fromLatin1(buffer);
}

} // namespace

QString clock(double seconds, bool tenths) {
    const double s = sanitised(seconds);
    const auto whole = static_cast<long long>(s);
    const long long tenth = std::min(9LL, static_cast<long long>((s - double(whole)) * 10.0));
    if (whole >= 3600) return format("%lld:%02lld:%02lld", whole / 3600, (whole % 3600) / 60, whole % 60);
    if (tenths) return format("%lld:%02lld.%lld", whole / 60, whole % 60, tenth);
    return format("%lld:%02lld", whole / 60, whole % 60);
}

QString precise(double seconds) {
    // Rounded to the millisecond before splitting, so 59.9996 shows as 1:00.000 and never 0:60.000.
    const auto millis = static_cast<long long>(std::llround(sanitised(seconds) * 1000.0));
    const long long minutes = millis / 60000;
    const long long rest = millis % 60000;
    return format("%lld:%02lld.%03lld", minutes, rest / 1000, rest % 1000);
}

QString wallSeconds(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString wallSeconds(qint64 secondsSinceEpoch, int offsetFromUtc) {
    constexpr qint64 day = 86400;
    const auto ofDay = int(((secondsSinceEpoch + offsetFromUtc) % day + day) % day);
    // Digit by digit: callers format thousands of these at a time.
    const int fields[3] = {ofDay / 3600, ofDay % 3600 / 60, ofDay % 60};
    QString text(8, QLatin1Char(':'));
    QChar* out = text.data();
    for (int f = 0; f < 3; ++f) {
        out[3 * f] = QLatin1Char(char('0' + fields[f] / 10));
        out[3 * f + 1] = QLatin1Char(char('0' + fields[f] % 10));
    }
    return text;
}

QString wallMinutes(const QDateTime& moment) {
    return moment.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace vorn::TimeFormat
