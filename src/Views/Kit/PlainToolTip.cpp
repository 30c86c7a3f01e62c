#include "Views/Kit/PlainToolTip.h"

namespace vorn {

QString plainToolTip(const QString& text) {
    if (text.isEmpty()) return {};
    // A tip is read as rich text when it looks like markup; marked up on purpose, with the
    // text escaped and its lines kept, it always is, and shows every character as given.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace vorn
