#pragma once

#include "Audio/Buses/BusID.h"
#include "Audio/Buses/PFLTarget.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

namespace vorn {

// Where one bus sounds: a device (none = the system default) and the first channel of its stereo pair.
struct BusRoute {
    std::optional<QString> deviceUID;
    int firstChannel = 0;

    bool operator==(const BusRoute&) const = default;

    QJsonObject toJson() const;
    // Nothing when "firstChannel" is missing or no integer, or "deviceUID" is present but no text.
    static std::optional<BusRoute> fromJson(const QJsonValue& value);

    // The settings forms: one JSON object with a member per bus raw value. Members
    // whose name is no bus or whose value cannot be read are left out.
    static QMap<BusID, BusRoute> routesFromJson(const QJsonObject& object);
    static QJsonObject routesToJson(const QMap<BusID, BusRoute>& routes);
    static QMap<BusID, PFLTarget> pflTargetsFromJson(const QJsonObject& object);
    static QJsonObject pflTargetsToJson(const QMap<BusID, PFLTarget>& targets);
};

} // namespace vorn
