/*
 * Keeps the table of supported X-keys models and finds the row for a connected unit. find() first
 * settles on an id, by product number or else by product text, and then looks that id up in all(),
 * so an id added to the number table needs a row there as well.
 */
#include "Surfaces/XKeysModel.h"

#include <QHash>

namespace vorn {

const QList<XKeysModel>& XKeysModel::all() {
    static const QList<XKeysModel> models{
        {QStringLiteral("xk80"), QStringLiteral("XK-80"), 10, 8, 80, {}, {}},
        {QStringLiteral("xk12"), QStringLiteral("XK-12 Jog & Shuttle"), 4, 3, 32, 6, 7},
        {QStringLiteral("xk24"), QStringLiteral("XK-24"), 4, 6, 32, {}, {}},
    };
    return models;
}

std::optional<XKeysModel> XKeysModel::find(int productID, const QString& product) {
    static const QHash<int, QString> byProduct{
        {1062, "xk12"}, {1063, "xk12"}, {1064, "xk12"}, {1065, "xk12"}, {1027, "xk24"},
        {1028, "xk24"}, {1029, "xk24"}, {1030, "xk24"}, {1089, "xk80"}, {1090, "xk80"},
        {1091, "xk80"}, {1121, "xk80"}, {1122, "xk80"}, {1123, "xk80"},
    };
    QString id = byProduct.value(productID);
    if (id.isEmpty()) {
        const QString text = product.toLower();
        // The order decides when several texts match: a name with both "jog" and "80" becomes
        // xk12, and one with both "80" and "24" becomes xk80.
        if (text.contains(QLatin1String("jog")) || text.contains(QLatin1String("xk-12")) ||
            text.contains(QLatin1String("xk12")))
            id = QStringLiteral("xk12");
        else if (text.contains(QLatin1String("80"))) id = QStringLiteral("xk80");
        else if (text.contains(QLatin1String("24"))) id = QStringLiteral("xk24");
        else return std::nullopt;
    }
    for (const XKeysModel& model : all())
        if (model.id == id) return model;
    return std::nullopt;
}

} // namespace vorn
