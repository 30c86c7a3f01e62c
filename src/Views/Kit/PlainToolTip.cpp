/*
 * Escapes only text that Qt would take for rich text.
 */
#include "Views/Kit/PlainToolTip.h"

#include <QTextDocument>

namespace vorn {

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace vorn
