#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace vorn::ClockLook {

// The small print of the clock views: captions, counts and the row's numbers.
QFont captionFont(const QFont& base);
QFont captionDigits(const QFont& base); // monospaced digits
QColor secondaryText();
// Gives a widget's text the secondary colour and, for a label, the caption font.
void makeSecondary(QWidget* widget, bool caption);
// The controls of a slot row are drawn at the small size.
void makeSmall(QWidget* widget);

} // namespace vorn::ClockLook
