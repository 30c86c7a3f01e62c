/*
 * Keeps two things side by side: the spin box's integer, which is in range and steps, and an
 * optional text that stands in for it when the stored number differs. show sets both under a flag
 * that mutes the change handler; a change made by the user drops the text and is reported.
 */
#include "Views/Events/StepperBox.h"

#include "Views/Kit/WheelGuard.h"

#include <QLineEdit>
#include <QLocale>
#include <cmath>

namespace vorn {

StepperBox::StepperBox(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(true);
    guardWheel(this);
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        if (showing) return;
        storedText.reset();
        emit steppedByUser(value);
    });
}

QString StepperBox::wholeText(double value, int digits) {
    if (!std::isfinite(value)) return QLocale::c().toString(value);
    const double whole = std::trunc(value);
    // The limit lies just under 2^63 (about 9.22e18), so the cast to qint64 below cannot overflow.
    if (std::fabs(whole) >= 9.0e18) return QLocale::c().toString(whole, 'g', 6);
    return QStringLiteral("%1").arg(qint64(whole), digits, 10, QLatin1Char('0'));
}

void StepperBox::show(double stored) {
    const double whole = std::isnan(stored) ? minimum() : std::clamp(std::trunc(stored), double(minimum()), double(maximum()));
    const int inRange = int(whole);
    // With a range of 0 to 59, a stored 75 gives 59 in the box and the text "75"; a stored 5.5
    // gives 5 and the text "5".
    const bool own = std::isfinite(stored) && double(inRange) == stored;
    std::optional<QString> text = own ? std::nullopt : std::optional<QString>(wholeText(stored, padding));
    if (inRange == value() && text == storedText) return;
    showing = true;
    storedText = std::move(text);
    setValue(inRange);
    showing = false;
    // The value may be the same while the text it stands for is not.
    lineEdit()->setText(prefix() + textFromValue(value()) + suffix());
}

QString StepperBox::textFromValue(int value) const {
    if (storedText && value == this->value()) return *storedText;
    return QStringLiteral("%1").arg(value, padding, 10, QLatin1Char('0'));
}

} // namespace vorn
