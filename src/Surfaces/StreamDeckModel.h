#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// The Stream Deck keypads the program drives: key grid, key image size and how the
// unit reports its keys.
struct StreamDeckModel {
    QString id;
    QString name;
    int cols = 0;
    int rows = 0;
    int px = 0;             // edge of a key image
    bool rotate180 = false; // key images go out turned by 180°
    bool isPlus = false;    // the key report carries an event type in byte 1
    bool operator==(const StreamDeckModel&) const = default;

    static constexpr int vendorID = 4057; // 0x0FD9

    static const QList<StreamDeckModel>& all();
    static std::optional<StreamDeckModel> find(int productID);
    // The name of a recognised model that is not driven; nothing for an unknown product.
    static std::optional<QString> unsupported(int productID);
    // The action codes of every key, key 0 first (15 keys for an unknown id).
    static QStringList defaultLayout(const QString& modelID);
    // cols × rows of the model with this id, 15 for an unknown id.
    static int keyCount(const QString& modelID);
};

} // namespace vorn
