#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The X-keys keypads the program drives, with their key grid and where their input
// report keeps the jog wheel and shuttle ring.
struct XKeysModel {
    QString id;
    QString name;
    int cols = 0;
    int rows = 0;
    int bank = 0; // backlight index offset of the second bank
    std::optional<int> jog;
    std::optional<int> shuttle;
    bool operator==(const XKeysModel&) const = default;

    static constexpr int vendorID = 1523; // 0x05F3

    static const QList<XKeysModel>& all();
    // By product id, else by the product text; nothing when neither names a model.
    static std::optional<XKeysModel> find(int productID, const QString& product);
};

} // namespace vorn
