/*
 * Holds the table of driven keypads and answers lookups by USB product number or model id. find()
 * maps several product numbers to one model id and then searches all(), so a new driven model
 * needs a row in the table, its product numbers and a default layout of matching length.
 */
#include "Surfaces/StreamDeckModel.h"

#include <QHash>

namespace vorn {

const QList<StreamDeckModel>& StreamDeckModel::all() {
    // Values follow the member order of the struct: id, name, columns, rows, pixels, rotate180,
    // isPlus.
    static const QList<StreamDeckModel> models{
        {QStringLiteral("mk2"), QStringLiteral("Stream Deck"), 5, 3, 72, true, false},
        {QStringLiteral("xl"), QStringLiteral("Stream Deck XL"), 8, 4, 96, true, false},
        {QStringLiteral("plus"), QStringLiteral("Stream Deck +"), 4, 2, 120, false, true},
    };
    return models;
}

std::optional<StreamDeckModel> StreamDeckModel::find(int productID) {
    static const QHash<int, QString> byProduct{
        {109, "mk2"}, {128, "mk2"}, {165, "mk2"}, {185, "mk2"},
        {108, "xl"},  {143, "xl"},  {186, "xl"},  {132, "plus"},
    };
    // An unlisted product yields a null string, which matches no model id, so the loop ends in
    // nullopt.
    const QString id = byProduct.value(productID);
    for (const StreamDeckModel& model : all())
        if (model.id == id) return model;
    return std::nullopt;
}

std::optional<QString> StreamDeckModel::unsupported(int productID) {
    static const QHash<int, QString> names{
        {96, "Stream Deck (origineel)"}, {99, "Stream Deck Mini"},  {144, "Stream Deck Mini"},
        {179, "Stream Deck Mini"},       {184, "Stream Deck Mini"}, {154, "Stream Deck Neo"},
        {134, "Stream Deck Pedal"},
    };
    const auto found = names.constFind(productID);
    if (found == names.constEnd()) return std::nullopt;
    return *found;
}

QStringList StreamDeckModel::defaultLayout(const QString& modelID) {
    if (modelID == QLatin1String("xl")) {
        QStringList codes{"PLAYA", "STOPA", "PLAYB", "STOPB", "NEXT", "PFLA",
                          "PFLB",  "JSTOP", "C1",    "C2",    "C3",   "C4"};
        // The 12 codes above plus J1 to J20 make 32, one for each key of the 8 × 4 grid.
        for (int n = 1; n <= 20; ++n) codes << QStringLiteral("J%1").arg(n);
        return codes;
    }
    if (modelID == QLatin1String("plus")) return {"PLAYA", "PLAYB", "NEXT", "JSTOP", "C1", "C2", "J1", "J2"};
    return {"PLAYA", "PLAYB", "NEXT", "STOPA", "STOPB", "C1", "C2", "C3",
            "C4",    "JSTOP", "J1",   "J2",    "J3",    "J4", "J5"};
}

int StreamDeckModel::keyCount(const QString& modelID) {
    for (const StreamDeckModel& model : all())
        if (model.id == modelID) return model.cols * model.rows;
    // Equals the length of the layout that defaultLayout() falls back to.
    return 15;
}

} // namespace vorn
