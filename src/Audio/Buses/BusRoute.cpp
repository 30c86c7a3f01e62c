/*
 * Converts bus routes and PFL targets to JSON and back, for single routes and for whole maps keyed
 * by the bus identifier. A single route is read strictly and refused as a whole on a bad member,
 * while the map readers drop just the entry that fails and keep the others.
 */
#include "Audio/Buses/BusRoute.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace vorn {

QJsonObject BusRoute::toJson() const {
    QJsonObject object;
    // Left out when no device is set, which fromJson reads back as no device.
    if (deviceUID) object[QStringLiteral("deviceUID")] = *deviceUID;
    object[QStringLiteral("firstChannel")] = firstChannel;
    return object;
}

std::optional<BusRoute> BusRoute::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue channel = object.value(QStringLiteral("firstChannel"));
    if (!channel.isDouble()) return std::nullopt;
    const double number = channel.toDouble();
    // JSON numbers arrive as doubles, and the range must be checked before the cast, which is
    // undefined outside int. 2.0 is accepted as 2, 2.5 is refused; a negative whole number passes.
    if (!std::isfinite(number) || number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    BusRoute route;
    route.firstChannel = int(number);
    // Missing and null both mean no device; a number here refuses the whole route.
    const QJsonValue uid = object.value(QStringLiteral("deviceUID"));
    if (uid.isString()) route.deviceUID = uid.toString();
    else if (!uid.isUndefined() && !uid.isNull()) return std::nullopt;
    return route;
}

QMap<BusID, BusRoute> BusRoute::routesFromJson(const QJsonObject& object) {
    QMap<BusID, BusRoute> routes;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto bus = busIDFromString(it.key());
        const auto route = fromJson(it.value());
        if (bus && route) routes.insert(*bus, *route);
    }
    return routes;
}

QJsonObject BusRoute::routesToJson(const QMap<BusID, BusRoute>& routes) {
    QJsonObject object;
    for (auto it = routes.begin(); it != routes.end(); ++it) object[toString(it.key())] = it.value().toJson();
    return object;
}

QMap<BusID, PFLTarget> BusRoute::pflTargetsFromJson(const QJsonObject& object) {
    QMap<BusID, PFLTarget> targets;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto bus = busIDFromString(it.key());
        // A value that is no text becomes a null string, so pflTargetFromString decides whether it
        // is dropped.
        const auto target = pflTargetFromString(it.value().toString());
        if (bus && target) targets.insert(*bus, *target);
    }
    return targets;
}

QJsonObject BusRoute::pflTargetsToJson(const QMap<BusID, PFLTarget>& targets) {
    QJsonObject object;
    for (auto it = targets.begin(); it != targets.end(); ++it)
        object[toString(it.key())] = toString(it.value());
    return object;
}

} // namespace vorn
