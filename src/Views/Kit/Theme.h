#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

namespace vorn {

// The named colours of the interface, all opaque sRGB, made for a dark ground.
// Nothing here follows the desktop's appearance or accent colour.
class Theme {
public:
    Theme() = delete;

    static const QColor& background();
    static const QColor& panel();
    static const QColor& onAir();
    static const QColor& ready();
    static const QColor& accent();
    static const QColor& warn();
    static const QColor& playerA();
    static const QColor& playerB();
    static const QColor& progress();
    static const QColor& stateOnAir();
    static const QColor& stateNext();
    static const QColor& stateLoaded();
    static const QColor& statePFL();
    static const QColor& stateEmpty();

    // The desktop framework's standard colours that some labels name (dark appearance).
    static const QColor& standardRed();
    static const QColor& standardGreen();
    static const QColor& standardGray();

    // "A" and "B" (exactly) have their own colour; every other player takes the accent.
    static const QColor& player(const std::optional<QString>& name);

    // The dark colour scheme every window of the program is drawn in.
    static QPalette darkPalette();
    static void applyDarkScheme(class QWidget* window);
    // One look for every window and dialog, Qt's own too (file dialogs, message boxes,
    // menus): one style, the dark palette, and Qt's dialogs instead of the desktop's.
    static void applyToApplication(class QApplication& application);
};

// Lighter (amount > 0, towards white) or darker (amount < 0, towards black), same opacity.
// Not clamped: amounts beyond ±1 give components outside 0…1.
QColor shade(const QColor& color, double amount);

// Gives a widget's text this colour (its window text and its text), leaving a widget that
// already has it untouched.
void setTextColor(class QWidget* widget, const QColor& color);

// A grey of the given sRGB component, optionally translucent.
QColor grey(double value, double opacity = 1.0);

// The contrast ratio of two opaque colours by their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b);
// The text colour nearest to `preferred` that reads on `background` at the ratio given: the
// preferred colour where it already does, otherwise moved towards white on a dark
// background or black on a light one until it does. Translucent colours count as drawn on
// the background.
QColor readableOn(const QColor& background, const QColor& preferred, double ratio = 4.5);

} // namespace vorn
