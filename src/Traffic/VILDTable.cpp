/*
 * Turns the JSON location table into hash maps and finds the point closest to a coordinate. Both
 * load functions end in fromJson, which fails as a whole only when the bytes do not parse or the
 * top is not an object. Below that level it is lenient: a malformed member stays empty, an entry
 * with a bad key or too few fields is skipped, and a field of the wrong type gets a default. Those
 * defaults matter later, because nearest passes over points without a road or with latitude 0.
 */
#include "Traffic/VILDTable.h"

#include "Core/PathRoots.h"
#include "Traffic/FeedNumbers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace vorn {

namespace {

// An index past the end gives an undefined value in Qt, which is not a string either and so also
// becomes empty text.
QString textAt(const QJsonArray& array, int index) {
    const QJsonValue value = array.at(index);
    return value.isString() ? value.toString() : QString();
}

// A JSON number as a whole number cut toward zero; nothing for another type, or for a
// number beyond 64 bits (which would not convert).
std::optional<qint64> integerAt(const QJsonArray& array, int index) {
    const QJsonValue value = array.at(index);
    if (!value.isDouble()) return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // This is 2 to the power 63, which a double holds exactly. The largest qint64 is one less and
    // has no exact double, so the upper bound itself is refused while its negative is still a
    // valid qint64.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || number >= limit || number < -limit) return std::nullopt;
    return qint64(number);
}

// Zero stands for a missing number; as a latitude it keeps the point out of nearest.
double doubleAt(const QJsonArray& array, int index) {
    const QJsonValue value = array.at(index);
    return value.isDouble() ? value.toDouble() : 0;
}

// The member when it is an object whose every value is an array; otherwise nothing of it counts.
std::optional<QJsonObject> objectOfArrays(const QJsonObject& top, const QString& name) {
    const QJsonValue member = top.value(name);
    if (!member.isObject()) return std::nullopt;
    const QJsonObject object = member.toObject();
    // One value that is not an array rejects the whole member, whereas an array that is too short
    // costs just its own entry in fromJson.
    for (auto value = object.begin(); value != object.end(); ++value)
        if (!value->isArray()) return std::nullopt;
    return object;
}

} // namespace

QString VILDTable::resourcePath() { return PathRoots::resources() + QStringLiteral("/vild.json"); }

std::optional<VILDTable> VILDTable::load() { return load(resourcePath()); }

std::optional<VILDTable> VILDTable::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return fromJson(file.readAll());
}

std::optional<VILDTable> VILDTable::fromJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject top = document.object();
    VILDTable table;

    if (const auto points = objectOfArrays(top, QStringLiteral("points"))) {
        for (auto member = points->begin(); member != points->end(); ++member) {
            const auto code = FeedNumbers::decimalInteger(member.key());
            const QJsonArray fields = member->toArray();
            // The fields are read by position, so all seven must be present; extra ones are
            // ignored.
            if (!code || fields.size() < 7) continue;
            Point point;
            point.road = textAt(fields, 0);
            point.name = textAt(fields, 1);
            point.kind = textAt(fields, 2);
            point.line = integerAt(fields, 3).value_or(0);
            // The fallback of -1 lies outside every list, while 0 would point at the first
            // province.
            point.province = integerAt(fields, 4).value_or(-1);
            point.lat = doubleAt(fields, 5);
            point.lon = doubleAt(fields, 6);
            table.points.insert(*code, std::move(point));
        }
    }
    if (const auto lines = objectOfArrays(top, QStringLiteral("lines"))) {
        for (auto member = lines->begin(); member != lines->end(); ++member) {
            const auto code = FeedNumbers::decimalInteger(member.key());
            const QJsonArray fields = member->toArray();
            // The first field is not read, but it counts toward the three, as the two end names
            // sit at 1 and 2.
            if (!code || fields.size() < 3) continue;
            table.lines.insert(*code, {textAt(fields, 1), textAt(fields, 2)});
        }
    }
    const QJsonValue version = top.value(QStringLiteral("version"));
    if (version.isString()) table.version = version.toString();
    const QJsonValue provinces = top.value(QStringLiteral("provinces"));
    if (provinces.isArray()) {
        QStringList names;
        // Points refer to provinces by index, so dropping a single bad name would shift the ones
        // after it. One entry that is not text therefore leaves the whole list empty.
        bool allText = true;
        for (const QJsonValue& name : provinces.toArray()) {
            if (!name.isString()) {
                allText = false;
                break;
            }
            names << name.toString();
        }
        if (allText) table.provinces = std::move(names);
    }
    return table;
}

std::optional<qint64> VILDTable::nearest(double lat, double lon) const {
    std::optional<qint64> found;
    // Compared with a squared distance, so 0.0001 means 0.01 degree. A point 0.02 degree to the
    // east gives 0.0122 after scaling, squared about 0.00015, and is too far. The bound shrinks
    // with each closer point.
    double bound = 0.0001;
    for (auto point = points.cbegin(); point != points.cend(); ++point) {
        if (point->road.isEmpty() || point->lat == 0) continue;
        const double dx = (point->lon - lon) * 0.61;
        const double dy = point->lat - lat;
        const double d = dx * dx + dy * dy;
        // Strict: of two points equally close, the first visited stays.
        if (d < bound) {
            found = point.key();
            bound = d;
        }
    }
    return found;
}

} // namespace vorn
