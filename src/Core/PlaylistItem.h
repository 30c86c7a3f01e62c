#pragma once

#include "Core/FadeShape.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace vorn {

// One playable entry: a playlist line, what a player holds, a cart. A plain value.
struct PlaylistItem {
    enum class Status { pending, loaded, playing, played, error };
    static QString toString(Status status);
    static std::optional<Status> statusFromString(const QString& text);

    QUuid id;
    QUrl url;
    QString title;
    QString artist;
    std::optional<QString> album;
    std::optional<QString> genre;
    std::optional<QString> year;
    double duration = 0;
    double cueIn = 0;
    std::optional<double> cueOut;
    Status status = Status::pending;
    std::optional<double> gainDB;
    std::optional<double> speed;
    std::optional<FadeShape> fadeShape;
    std::optional<double> introEnd;
    std::optional<double> startNext;
    std::optional<bool> linkNext;
    std::optional<double> fadeIn;
    std::optional<double> fadeOut;
    std::optional<bool> voiceTrack;

    // A new item, with an id of its own.
    PlaylistItem(QUrl url, QString title, QString artist, double duration);
    // An item that has its id already (read back, or a row's copy): no new id is drawn,
    // which thousands of items at start would each pay for.
    PlaylistItem(QUuid id, QUrl url, QString title, QString artist, double duration);

    static const QSet<QString>& audioExtensions();

    bool isStream() const;
    // A typed web address: valid, with a host, its scheme written "http" or "https" in
    // lower case ("HTTP://…" is refused, as the dialogs ask). Nothing otherwise.
    static std::optional<QUrl> webAddress(const QString& typed);
    double effectiveEnd() const; // min(duration, cueOut or duration)
    double airLength() const;
    // The item's speed held to 0.5…2; 1 without a speed, 0.5 for one that is not a number.
    double clampedSpeed() const;
    float envelopeGain(double fileTime) const;
    bool hasMarkers() const;
    QString displayTitle() const;
    bool matches(const QString& query) const;

    QJsonObject toJson() const;
    // Nothing when the record is unreadable: a required key missing or of the wrong type,
    // an unknown status or fade shape, a present optional key of the wrong type.
    static std::optional<PlaylistItem> fromJson(const QJsonObject& object);

    bool operator==(const PlaylistItem& other) const;
};

size_t qHash(const PlaylistItem& item, size_t seed = 0);

} // namespace vorn
