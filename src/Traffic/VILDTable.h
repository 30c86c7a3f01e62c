#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// The program's copy of the national road location table: location codes to points on
// the road network, line codes to the names of their two ends, and the province names.
// A plain value, built once and copied freely (its maps are shared until written).
struct VILDTable {
    struct Point {
        QString road;
        QString name;
        QString kind;
        qint64 line = 0;
        qint64 province = -1; // index into `provinces`; users check the range
        double lat = 0;
        double lon = 0;
    };

    QString version;
    QStringList provinces;
    QHash<qint64, Point> points;
    QHash<qint64, QPair<QString, QString>> lines;

    // The shipped "vild.json" in the program's resources; nothing when it is missing,
    // unreadable, not JSON or not an object at its top.
    static std::optional<VILDTable> load();
    static std::optional<VILDTable> load(const QString& path);
    static std::optional<VILDTable> fromJson(const QByteArray& bytes);
    static QString resourcePath();

    // The code of the closest point that has a road and a latitude, within 0.01 degree
    // (longitude differences scaled by 0.61); nothing when none is that close.
    std::optional<qint64> nearest(double lat, double lon) const;
};

} // namespace vorn
