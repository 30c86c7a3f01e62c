/*
 * Works out when a job is due, which file it writes and how it is stored as JSON. The calendar
 * rules sit in moments(), which lists a day's times without looking at the enabled switch; next()
 * checks the switch and then searches those lists day by day. fromJson() reads back what toJson()
 * writes and gives no job when a field fails to read.
 */
#include "Scheduling/FetchJob.h"

#include "Core/AppLanguage.h"
#include "Core/JsonFields.h"
#include "Core/PathRoots.h"
#include "Core/PlaylistItem.h"
#include "Core/TextTools.h"
#include "Scheduling/StoreFile.h"
#include "Scheduling/WeekPlan.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

namespace vorn {

namespace {

// These strings are the stored format, shared by toJson and fromJson: after a change, fromJson
// refuses records written under the old key, or loses the value where the key is optional.
const QString kId = QStringLiteral("id"), kEnabled = QStringLiteral("enabled"),
              kName = QStringLiteral("name"), kUrl = QStringLiteral("url"), kUser = QStringLiteral("user"),
              kHourly = QStringLiteral("hourly"), kMinute = QStringLiteral("minute"),
              kTimes = QStringLiteral("times"), kDays = QStringLiteral("days"),
              kTarget = QStringLiteral("target"), kMinSeconds = QStringLiteral("minSeconds"),
              kLastRun = QStringLiteral("lastRun"), kLastResult = QStringLiteral("lastResult"),
              kLastOK = QStringLiteral("lastOK");

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
} // namespace

FetchJob::FetchJob() : name(L("Nieuw")) {}

QString FetchJob::scheduleText() const {
    const QString daysText = WeekPlan::daysText(days);
    if (hourly) return L("elk uur om :%1, %2").arg(twoDigits(minute), daysText);
    // Sorted in a copy: the record keeps its times in stored order, and equality compares that
    // order.
    QList<int> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    QStringList texts;
    // 26100 becomes 07:15: 26100 / 3600 is 7, and 26100 / 60 is 435, which leaves 15 after % 60.
    for (const int t : sorted)
        texts.append(twoDigits(t / 3600) + QLatin1Char(':') + twoDigits((t / 60) % 60));
    const QString timesText = texts.isEmpty() ? L("geen tijden") : texts.join(QStringLiteral(", "));
    return timesText + QStringLiteral(", ") + daysText;
}

QList<QDateTime> FetchJob::moments(const QDateTime& day) const {
    const QDate date = day.toLocalTime().date();
    if (!days.contains(WeekPlan::dayIndex(date))) return {};
    const QDateTime dayStart = date.startOfDay();
    QList<QDateTime> result;
    if (hourly) {
        for (int h = 0; h < 24; ++h) result.append(dayStart.addSecs(qint64(h) * 3600 + qint64(minute) * 60));
    } else {
        // In stored order, so a caller that wants the earliest or latest moment has to look
        // through the whole list.
        for (const int t : times) result.append(dayStart.addSecs(t));
    }
    return result;
}

std::optional<QDateTime> FetchJob::next(const QDateTime& after) const {
    if (!enabled) return std::nullopt;
    // Day 7 is needed when today is the sole chosen weekday and its times are over: for Mondays at
    // 07:15, asked on Monday at 08:00, days 0 to 6 give nothing and day 7 gives next Monday.
    for (int k = 0; k <= 7; ++k) {
        std::optional<QDateTime> earliest;
        for (const QDateTime& moment : moments(after.addDays(k)))
            if (moment > after && (!earliest || moment < *earliest)) earliest = moment;
        if (earliest) return earliest;
    }
    return std::nullopt;
}

QUrl FetchJob::targetURL() const {
    if (!target.isEmpty()) return QUrl::fromLocalFile(target);
    QString extension;
    const QUrl web(TextTools::trimBlanksAndTabs(url), QUrl::StrictMode);
    // The suffix comes from the path alone, so a query does not count: /news.MP3?x=1 gives mp3.
    if (web.isValid()) extension = QFileInfo(web.path()).suffix().toLower();
    if (extension.isEmpty()) extension = QStringLiteral("mp3");
    QString fileName = name;
    // A slash would split the name into folders; “Nieuws 10:00” becomes “Nieuws 10-00”.
    fileName.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
    return QUrl::fromLocalFile(PathRoots::music() + QStringLiteral("/Downloads/") + fileName +
                               QLatin1Char('.') + extension);
}

QString FetchJob::passwordAccount() const { return QStringLiteral("fetch.") + JsonFields::idText(id); }

std::optional<QUrl> FetchJob::address() const {
    return PlaylistItem::webAddress(TextTools::trimBlanksAndTabs(url));
}

QJsonObject FetchJob::toJson() const {
    QJsonArray timeList, dayList;
    for (const int t : times) timeList.append(t);
    for (const int day : days) dayList.append(day);
    QJsonObject object{{kId, JsonFields::idText(id)},
                       {kEnabled, enabled},
                       {kName, name},
                       {kUrl, url},
                       {kUser, user},
                       {kHourly, hourly},
                       {kMinute, minute},
                       {kTimes, timeList},
                       {kDays, dayList},
                       {kTarget, target},
                       {kMinSeconds, minSeconds},
                       {kLastOK, lastOK}};
    if (lastRun) object[kLastRun] = StoredDate::seconds(*lastRun);
    if (lastResult) object[kLastResult] = *lastResult;
    return object;
}

std::optional<FetchJob> FetchJob::fromJson(const QJsonObject& object) {
    JsonFields read(object);
    FetchJob job;
    job.id = read.requiredID(kId);
    job.enabled = read.requiredFlag(kEnabled);
    job.name = read.requiredText(kName);
    job.url = read.requiredText(kUrl);
    job.user = read.requiredText(kUser);
    job.hourly = read.requiredFlag(kHourly);
    job.minute = read.requiredWhole(kMinute);
    const auto times = JsonFields::wholeNumbers(read.requiredArray(kTimes));
    const auto days = JsonFields::wholeNumbers(read.requiredArray(kDays));
    job.target = read.requiredText(kTarget);
    job.minSeconds = read.requiredNumber(kMinSeconds);
    if (const auto seconds = read.optionalNumber(kLastRun)) job.lastRun = StoredDate::moment(*seconds);
    job.lastResult = read.optionalText(kLastResult);
    job.lastOK = read.requiredFlag(kLastOK);
    // One check covers the reads above: required fields report through read.failed, the two number
    // lists through their own optionals, which may be dereferenced only after this line.
    if (read.failed || !times || !days) return std::nullopt;
    job.times = *times;
    // The set drops duplicate days and their order; the times keep both.
    job.days = QSet<int>(days->begin(), days->end());
    return job;
}

} // namespace vorn
