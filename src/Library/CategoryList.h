#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// The category names the library offers (jingles, station IDs, promotions…; music
// has none). The list lives in the settings under "categories"; until something
// is stored there, or when what is stored is not a list of texts, it is the
// standard list. Names on rows outside the list still exist for the library.
class CategoryList {
public:
    CategoryList() = delete;

    static inline const QString settingsKey = QStringLiteral("categories");
    static const QStringList& standard(); // "Jingle", "Station-ID", "Tune", "Promo", "Reclame"
    static QStringList current();
    // Appends a name (already trimmed, not empty) unless the list holds it in any
    // letter case; the first addition stores the standard names too.
    static void add(const QString& name);
};

} // namespace vorn
