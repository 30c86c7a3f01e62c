/*
 * Reads one member of a JSON object by its type and answers nullopt both when it is missing and
 * when it has another type. Nothing is converted: the string "85" is no integer. A missing key
 * yields an undefined value, which fails each type test by itself.
 */
#include "Info/LooseJson.h"

#include <cmath>

namespace vorn::LooseJson {

std::optional<QString> string(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<qint64> integer(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // Beyond ±2^53 a double no longer tells whole numbers apart; such a member is no count.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    // Exact, since the value is whole and well within the range of qint64.
    return qint64(number);
}

std::optional<QJsonObject> object(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isObject()) return std::nullopt;
    return value.toObject();
}

// All or nothing: one element that is no object gives nullopt, while an empty array gives an empty
// list.
std::optional<QList<QJsonObject>> objects(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) return std::nullopt;
    QList<QJsonObject> list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) return std::nullopt;
        list.append(element.toObject());
    }
    return list;
}

} // namespace vorn::LooseJson
