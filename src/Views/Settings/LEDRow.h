#pragma once

#include <QWidget>

namespace vorn {

class OnAirScreenLink;

// One LED of the on-air screen: "LED" and its number, what lights it, and, as the source
// asks, the console logic, its text (the source's own text as placeholder) and whether it
// flashes. Fields a source does not use are hidden, their values kept.
class LEDRow : public QWidget {
    Q_OBJECT
public:
    LEDRow(int led, OnAirScreenLink& link, QWidget* parent = nullptr);

    static QString key(int led, const char* suffix); // "oas.led<n>.<suffix>"
};

} // namespace vorn
