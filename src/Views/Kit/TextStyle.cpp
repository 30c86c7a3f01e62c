/*
 * Sets fonts and the dimmed colour on widgets directly, and builds labels from those two steps.
 */
#include "Views/Kit/TextStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

namespace vorn {

void applyTextStyle(QWidget* widget, TextStyle style) {
    QFont font = widget->font();
    switch (style) {
    case TextStyle::headline:
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        break;
    case TextStyle::body:
        font.setPixelSize(13);
        break;
    case TextStyle::callout:
        font.setPixelSize(12);
        break;
    case TextStyle::caption:
        font.setPixelSize(11);
        break;
    case TextStyle::captionDigits:
        // Replaces the widget's own font outright, so the pixel size has to be set after it.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(11);
        break;
    }
    widget->setFont(font);
}

// Only the role changes, so the colour still comes from the palette; setTextColor, which writes
// other roles, won't recolour such a widget.
void makeSecondary(QWidget* widget) { widget->setForegroundRole(QPalette::PlaceholderText); }

QLabel* styledLabel(const QString& text, TextStyle style, bool secondary) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style);
    if (secondary) makeSecondary(label);
    return label;
}

} // namespace vorn
