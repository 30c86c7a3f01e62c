#pragma once

#include "Core/PlaylistItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// The history row of an aired item that the track database may not have yet. The
// station keeps it in its saved state until the database is found to hold it, so a
// kill at any moment neither loses the row nor writes it twice.
struct OwedHistoryRow {
    QUuid id;
    PlaylistItem item;
    QDateTime started; // whole milliseconds: the row's own start, found again by it
    double played = 0;
    QString player;

    QJsonObject toJson() const;
    // Nothing when a key is missing or a value has the wrong type.
    static std::optional<OwedHistoryRow> fromJson(const QJsonObject& object);
    bool operator==(const OwedHistoryRow&) const = default;
};

} // namespace vorn
