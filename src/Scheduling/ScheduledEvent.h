#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One timed event: an action the station carries out by itself at a time of day,
// weekly on chosen days or once on one calendar day. A plain value; equal when every
// field is equal.
struct ScheduledEvent {
    enum class Kind { file, stream, playlist, traffic, action, autoOn, autoOff };
    enum class Start { hard, soft };
    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString& text);
    static QString toString(Start start);
    static std::optional<Start> startFromString(const QString& text);
    static const QList<Kind>& allKinds();
    static const QList<Start>& allStarts();
    static QString label(Kind kind);
    static QString label(Start start);
    // The kinds that put playlist items into the running playlist.
    static bool addsItems(Kind kind);

    QUuid id = QUuid::createUuid();
    bool enabled = true;
    QString name;
    QSet<int> days{0, 1, 2, 3, 4, 5, 6}; // 0 = Monday; ignored when `once` is set
    std::optional<QDateTime> once;       // only its calendar day counts
    int time = 43200;                    // seconds after the start of the day
    Kind kind = Kind::file;
    QString path;       // file or playlist path, or the stream address
    double minutes = 5; // how long a stream item plays
    QString code = QStringLiteral("NEXT");
    Start start = Start::hard;
    bool inLive = false;

    QString daysText() const;
    QString summary() const;
    // The fire moment on the calendar day that holds `day`: the day's start plus `time`
    // seconds (absolute, so on a day the clocks change the wall clock shows it shifted).
    std::optional<QDateTime> fireDate(const QDateTime& day) const;
    // The first fire moment strictly after `moment`, at most eight days on; none when disabled.
    std::optional<QDateTime> next(const QDateTime& after) const;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or of the wrong type, or a raw value unknown.
    static std::optional<ScheduledEvent> fromJson(const QJsonObject& object);

    bool operator==(const ScheduledEvent&) const = default;
};

} // namespace vorn
