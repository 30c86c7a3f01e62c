#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// A favourite internet stream: what the stream dialog offers to fill in again.
struct SavedStream {
    QUuid id;
    QString name;
    QString url; // the address exactly as typed (trimmed)
    double minutes = 60;

    QJsonObject toJson() const;
    // Nothing unless all four keys are present with their types and minutes is a finite number.
    static std::optional<SavedStream> fromJson(const QJsonObject& object);
    bool operator==(const SavedStream&) const = default;
};

size_t qHash(const SavedStream& stream, size_t seed = 0);

// The favourite streams in the order they were first saved, kept in the setting
// "streams.saved" as one JSON list. Main thread only.
class StreamStore : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("streams.saved");
    // Play time of a stream whose minutes are no usable number.
    static constexpr double defaultMinutes = 60;
    // A week: more would make an item that never ends in practice.
    static constexpr double maximumMinutes = 7 * 24 * 60;

    static StreamStore& shared();
    // Reads the stored list; data that does not decode leaves the list empty.
    StreamStore();

    const QList<SavedStream>& streams() const { return list; }
    // Every assignment stores the whole list.
    void setStreams(QList<SavedStream> streams);
    // The same address again: its name and minutes are replaced in place; else appended.
    void remember(const SavedStream& stream);

    // The minutes field as the dialog reads it: trimmed, a decimal comma allowed;
    // no number, not finite, or above the maximum: the default.
    static double parseMinutes(const QString& text);
    // Minutes usable for an item: the given ones unless they are no finite number
    // or above the maximum.
    static double usableMinutes(double minutes);
    // Minutes for the dialog's field: one decimal, with a decimal comma ("60,0").
    static QString minutesText(double minutes);

signals:
    void streamsChanged();

private:
    void store();

    QList<SavedStream> list;
};

} // namespace vorn
