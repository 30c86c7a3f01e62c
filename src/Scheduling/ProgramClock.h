#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace vorn {

// The tempo criterion of a music slot, with the two thresholds the settings hold.
enum class TempoClass { any, slow, medium, up, custom };

namespace Tempo {
QString toString(TempoClass tempo);
std::optional<TempoClass> fromString(const QString& text);
const QList<TempoClass>& all();
QString label(TempoClass tempo);
// Read from the settings at every use: "tempo.slowBelow" (95) and "tempo.upFrom" (120).
double slowBelow();
double upFrom();
inline const QString slowBelowKey = QStringLiteral("tempo.slowBelow");
inline const QString upFromKey = QStringLiteral("tempo.upFrom");
} // namespace Tempo

// A closed band of beats per minute.
struct BPMRange {
    double lower = 0;
    double upper = 0;
    bool contains(double bpm) const { return lower <= bpm && bpm <= upper; }
    bool operator==(const BPMRange&) const = default;
};

// One rule of an hour clock: songs that meet criteria, or a track of a library category.
// Every slot keeps all fields whatever its kind.
struct ClockSlot {
    enum class Kind { music, category };
    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString& text);
    static QString label(Kind kind);

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::music;
    int count = 1; // the generator counts below 1 as 1
    QStringList genres;
    std::optional<int> yearFrom;
    std::optional<int> yearTo;
    TempoClass tempo = TempoClass::any;
    std::optional<double> bpmMin;
    std::optional<double> bpmMax;
    QString category = QStringLiteral("Jingle");
    std::optional<int> notPlayedDays;

    // The category text, or the music criteria ("rustig · Pop, Country · 1960–1979").
    QString summary() const;
    // The band the tempo criterion allows, the thresholds read now; none for `any`.
    std::optional<BPMRange> bpmRange() const;

    QJsonObject toJson() const;
    static std::optional<ClockSlot> fromJson(const QJsonObject& object);
    bool operator==(const ClockSlot&) const = default;
};

// An hour clock: a named list of slots in playing order.
struct ProgramClock {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<ClockSlot> clockSlots; // "slots" in the file; the word is taken by Qt

    // The sum of the stored counts.
    int itemCount() const;

    QJsonObject toJson() const;
    static std::optional<ProgramClock> fromJson(const QJsonObject& object);
    bool operator==(const ProgramClock&) const = default;
};

} // namespace vorn
