#pragma once

#include <QIcon>
#include <QString>

namespace vorn {

// The one table from the symbol names the interface asks for ("book", "chevron.down", …)
// to icons of the desktop's icon theme, with a drawn icon where the theme has none.
class SymbolIcon {
public:
    SymbolIcon() = delete;

    static QIcon icon(const QString& symbol, const QColor& colour = Qt::white);
    // Empty for a symbol not in the table, and for one always drawn in its given colour.
    static QString themeName(const QString& symbol);

    // Drawn icons are kept per symbol and colour, at most this many.
    static constexpr int drawnIconLimit = 128;
    static int drawnIconsKept();
};

} // namespace vorn
