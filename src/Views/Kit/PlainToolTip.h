#pragma once

#include <QString>
#include <QTextDocument>

namespace vorn {

// A help text that holds outside text (an encoder's reason, an event's summary, a device
// name) as typed: Qt shows a tooltip that looks like markup as rich text, so such a text
// goes in escaped; every other text goes in unchanged.
inline QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace vorn
