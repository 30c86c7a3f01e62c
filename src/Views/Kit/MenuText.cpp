/*
 * Doubles every ampersand: "R&B" becomes "R&&B", which Qt draws as "R&B".
 */
#include "Views/Kit/MenuText.h"

namespace vorn {

QString menuText(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vorn
