#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vorn {

// The text sizes of the interface's smaller panels, from a headline down to captions.
enum class TextStyle { headline, body, callout, caption, captionDigits };

// Gives a widget the font of the style; digits of `captionDigits` keep one width.
void applyTextStyle(QWidget* widget, TextStyle style);
// Dimmed text: the secondary colour of the dark scheme.
void makeSecondary(QWidget* widget);
// A plain-text label in the style, secondary when asked.
QLabel* styledLabel(const QString& text, TextStyle style, bool secondary = false);

} // namespace vorn
