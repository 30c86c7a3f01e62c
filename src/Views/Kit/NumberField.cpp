/*
 * Keeps an optional number apart from the text that shows it. setValue replaces the number without
 * a signal, while a finished edit is parsed in the widget's locale and emits committed if it
 * changed the shown text and can be read, or is empty.
 */
#include "Views/Kit/NumberField.h"

#include <QEvent>
#include <QLocale>
#include <cmath>

namespace vorn {

NumberField::NumberField(Style style, QWidget* parent) : QLineEdit(parent), style(style) {
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

void NumberField::setValue(std::optional<double> value) {
    stored = value;
    // An edit in progress keeps its text; commit later compares it with the new number.
    if (hasFocus() && isModified()) return;
    showStored();
}

QString NumberField::format(std::optional<double> value) const {
    if (!value) return {};
    QLocale shown = locale();
    if (style == Style::year) shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    return shown.toString(*value, 'f', 0);
}

void NumberField::showStored() {
    const QString shown = format(stored);
    if (text() != shown) setText(shown);
    setModified(false);
}

void NumberField::commit() {
    const QString typed = text().trimmed();
    // A stored 12.4 shows as 12 and keeps its fraction when the text is left alone.
    if (typed == format(stored)) return showStored();
    if (typed.isEmpty()) {
        stored.reset();
        showStored();
        emit committed(std::nullopt);
        return;
    }
    bool readable = false;
    double number = 0;
    if (style == Style::year) {
        // In English, "1999.5" is refused here but rounds to 2000 below.
        number = locale().toInt(typed, &readable);
    } else {
        number = std::round(locale().toDouble(typed, &readable));
        readable = readable && std::isfinite(number);
    }
    if (!readable) return showStored();
    stored = number;
    // Clears the modified flag before the signal, so a slot calling setValue can still change the
    // text.
    showStored();
    emit committed(number);
}

void NumberField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && !(hasFocus() && isModified())) showStored();
}

} // namespace vorn
