#pragma once

#include <QDateTime>
#include <QString>

namespace vorn::TimeFormat {

// "3:07", "3:07.4" with tenths, "1:02:03" from one hour up (no tenths there).
QString clock(double seconds, bool tenths = false);
// "3:07.412": minutes and seconds with milliseconds, no hour field.
QString precise(double seconds);
// 24-hour wall clock texts in the local time zone, independent of region settings.
QString wallSeconds(const QDateTime& moment); // "HH:mm:ss"
// The same text for a moment in seconds since 1970 and the local offset from UTC in
// force then: long runs of texts without a date-time object for each.
QString wallSeconds(qint64 secondsSinceEpoch, int offsetFromUtc);
QString wallMinutes(const QDateTime& moment); // "HH:mm"

} // namespace vorn::TimeFormat
