/*
 * Turns an owed history row into a JSON object and back, so it can be stored inside the saved
 * state. Reading collects every field first and decides once at the end, so a row comes back whole
 * or not at all.
 */
#include "Playout/Station/OwedHistoryRow.h"

#include "Core/JsonFields.h"

#include <QTimeZone>
#include <cmath>

namespace vorn {

namespace {
const QString kID = QStringLiteral("id"), kItem = QStringLiteral("item"), kStarted = QStringLiteral("started"),
              kPlayed = QStringLiteral("played"), kPlayer = QStringLiteral("player");
}

QJsonObject OwedHistoryRow::toJson() const {
    QJsonObject object;
    object[kID] = JsonFields::idText(id);
    object[kItem] = item.toJson();
    object[kStarted] = double(started.toMSecsSinceEpoch());
    object[kPlayed] = played;
    object[kPlayer] = player;
    return object;
}

std::optional<OwedHistoryRow> OwedHistoryRow::fromJson(const QJsonObject& object) {
    JsonFields fields(object);
    const QUuid id = fields.requiredID(kID);
    const double started = fields.requiredNumber(kStarted);
    const double played = fields.requiredNumber(kPlayed);
    const QString player = fields.requiredText(kPlayer);
    const QJsonValue item = object.value(kItem);
    auto made = item.isObject() ? PlaylistItem::fromJson(item.toObject()) : std::nullopt;
    // A start of 1500.5 is refused rather than cut to 1500, because a shifted start would no
    // longer match the row it has to find.
    if (fields.failed || !made || std::trunc(started) != started) return std::nullopt;
    return OwedHistoryRow{id, std::move(*made), QDateTime::fromMSecsSinceEpoch(qint64(started), QTimeZone::utc()),
                          played, player};
}

} // namespace vorn
