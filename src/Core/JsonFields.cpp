/*
 * Reads typed values from a JSON object and records trouble in one flag instead of stopping. Each
 * required or optional reader returns a usable value even when it sets failed, so a caller can
 * read a whole record and check the flag once at the end. The object is held by reference and must
 * outlive the reader.
 */
#include "Core/JsonFields.h"

#include <cmath>
#include <limits>

namespace vorn {

namespace {

std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

} // namespace

std::optional<int> JsonFields::whole(const QJsonValue& value) {
    const auto number = finiteNumber(value);
    // 3.0 passes as 3; 3.5 is refused rather than rounded.
    if (!number || std::trunc(*number) != *number) return std::nullopt;
    // Checked before the cast, because converting a double outside int range is undefined
    // behaviour. Both limits are exact as doubles, so 2147483647 passes and 2147483648 does not.
    if (*number < double(std::numeric_limits<int>::min()) ||
        *number > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(*number);
}

std::optional<QUuid> JsonFields::id(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    // Only the plain form (either case): no braces, no other text around it.
    if (text.size() != 36) return std::nullopt;
    // Text that cannot be parsed comes back as a null id, so the text itself decides whether a
    // null id was really written.
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return uuid;
}

// One bad element refuses the whole list: [1, 2.5] gives nullopt, not [1]. An empty array gives an
// empty list.
std::optional<QList<int>> JsonFields::wholeNumbers(const QJsonArray& array) {
    QList<int> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue& element : array) {
        const auto number = whole(element);
        if (!number) return std::nullopt;
        numbers.append(*number);
    }
    return numbers;
}

QString JsonFields::idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A value of another type is not converted: the number 5 sets failed and returns an empty string.
QString JsonFields::requiredText(const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString()) failed = true;
    return value.toString();
}

// The 0 returned on failure looks like a real 0; only failed tells them apart.
double JsonFields::requiredNumber(const QString& key) {
    return checked(finiteNumber(object.value(key))).value_or(0);
}

bool JsonFields::requiredFlag(const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isBool()) failed = true;
    return value.toBool();
}

int JsonFields::requiredWhole(const QString& key) { return checked(whole(object.value(key))).value_or(0); }

QJsonArray JsonFields::requiredArray(const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) failed = true;
    return value.toArray();
}

QUuid JsonFields::requiredID(const QString& key) { return checked(id(object.value(key))).value_or(QUuid()); }

std::optional<QString> JsonFields::optionalText(const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) return std::nullopt;
    // Passing an empty optional through checked() sets failed, which separates a wrong type from
    // an absent key although both return nullopt.
    if (!value.isString()) return checked(std::optional<QString>());
    return value.toString();
}

std::optional<double> JsonFields::optionalNumber(const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) return std::nullopt;
    return checked(finiteNumber(value));
}

std::optional<bool> JsonFields::optionalFlag(const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) return std::nullopt;
    if (!value.isBool()) return checked(std::optional<bool>());
    return value.toBool();
}

std::optional<int> JsonFields::optionalWhole(const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) return std::nullopt;
    return checked(whole(value));
}

std::optional<QUuid> JsonFields::optionalID(const QString& key) {
    const QJsonValue value = object.value(key);
    if (absent(value)) return std::nullopt;
    // Text that is present but not a valid id fails the record; it is not treated as absent.
    return checked(id(value));
}

} // namespace vorn
