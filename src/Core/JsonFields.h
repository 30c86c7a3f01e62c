#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// Reads the fields of one stored JSON object strictly. A required key that is missing
// or of the wrong type, or an optional key present with the wrong type, marks the record
// unreadable (`failed`); an optional key that is missing or null is absent. Numbers must
// be finite; a whole number is an integral number within int range (never wrapped).
class JsonFields {
public:
    explicit JsonFields(const QJsonObject& object) : object(object) {}
    bool failed = false;

    QString requiredText(const QString& key);
    double requiredNumber(const QString& key);
    bool requiredFlag(const QString& key);
    int requiredWhole(const QString& key);
    QJsonArray requiredArray(const QString& key);
    // A UUID in its 36-character form, either case.
    QUuid requiredID(const QString& key);

    std::optional<QString> optionalText(const QString& key);
    std::optional<double> optionalNumber(const QString& key);
    std::optional<bool> optionalFlag(const QString& key);
    std::optional<int> optionalWhole(const QString& key);
    std::optional<QUuid> optionalID(const QString& key);

    // The same rules for one value, such as an array element.
    static std::optional<int> whole(const QJsonValue& value);
    static std::optional<QUuid> id(const QJsonValue& value);
    // An array of whole numbers, in array order.
    static std::optional<QList<int>> wholeNumbers(const QJsonArray& array);
    // How an id is written: 36 characters, upper case.
    static QString idText(const QUuid& id);

private:
    // Missing or null: absent, not failed.
    bool absent(const QJsonValue& value) const { return value.isUndefined() || value.isNull(); }
    template <typename T> std::optional<T> checked(std::optional<T> value) {
        if (!value) failed = true;
        return value;
    }
    const QJsonObject& object;
};

} // namespace vorn
