/*
 * Derives the small fonts and the muted colour of the clock views from a widget's own font and the
 * theme's dark palette.
 */
#include "Views/Clocks/ClockLook.h"

#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QWidget>

namespace vorn::ClockLook {

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QFont captionDigits(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

void makeSecondary(QWidget* widget, bool caption) {
    setTextColor(widget, secondaryText());
    if (caption) widget->setFont(captionFont(widget->font()));
}

// Scales the present font, so repeated calls add up: 10 points becomes 9, then 8.1. Call it once
// per widget.
void makeSmall(QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    widget->setFont(font);
}

} // namespace vorn::ClockLook
