#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace vorn {

// One scheduled download: a web address fetched every hour at a minute, or at fixed
// times of the day, on chosen weekdays, installed under a fixed file name. Its password
// is not part of the record: it lives in the keychain under `passwordAccount()`.
struct FetchJob {
    QUuid id = QUuid::createUuid();
    bool enabled = true;
    QString name; // "Nieuw" (localised) for a new job
    QString url;  // as typed
    QString user; // empty: no authorization
    bool hourly = true;
    int minute = 55;                     // hourly jobs: minute of the hour
    QList<int> times;                    // fixed times of day, seconds after midnight, as stored
    QSet<int> days{0, 1, 2, 3, 4, 5, 6}; // 0 = Monday
    QString target;                      // empty: the automatic name in the downloads folder
    double minSeconds = 5;
    std::optional<QDateTime> lastRun;
    std::optional<QString> lastResult;
    bool lastOK = false;

    FetchJob();

    // "elk uur om :05, werkdagen", "07:15, 09:00, 18:30, weekend".
    QString scheduleText() const;
    // The scheduled moments on the calendar day that holds `day`.
    QList<QDateTime> moments(const QDateTime& day) const;
    // The first scheduled moment strictly after `after`, at most eight days on; none when disabled.
    std::optional<QDateTime> next(const QDateTime& after) const;
    // The file the job writes: `target`, else the job's name in the downloads folder.
    QUrl targetURL() const;
    // The keychain account of the job's password: "fetch." and the id in upper case.
    QString passwordAccount() const;
    // The address to fetch: `url` without blanks and tabs at either end, when it is an
    // http or https address with a host.
    std::optional<QUrl> address() const;

    QJsonObject toJson() const;
    // Nothing unless every key but "lastRun" and "lastResult" is there with its type.
    static std::optional<FetchJob> fromJson(const QJsonObject& object);
    bool operator==(const FetchJob&) const = default;
};

} // namespace vorn
