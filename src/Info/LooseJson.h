#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace vorn::LooseJson {

// Answers of outside services read loosely: a member that is missing or of another
// type is absent, and never fails the reading by itself.

// The member when it is a JSON string.
std::optional<QString> string(const QJsonObject& object, const QString& key);
// The member when it is a JSON number with a whole value (85.0 counts as 85).
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
// The member when it is a JSON object.
std::optional<QJsonObject> object(const QJsonObject& object, const QString& key);
// The member when it is an array whose elements are all objects.
std::optional<QList<QJsonObject>> objects(const QJsonObject& object, const QString& key);

} // namespace vorn::LooseJson
