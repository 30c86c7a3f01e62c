/*
 * Converts between a stored double and its text in the current locale through two callbacks, so
 * the field holds no number of its own. Committing parses, writes if that succeeded, and then
 * reads back.
 */
#include "Views/Generator/DecimalField.h"

#include <QEvent>
#include <cmath>

namespace vorn {

namespace {

QLocale plain(QLocale locale) {
    // Under Dutch, "1.500" is refused instead of being read as 1500.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

} // namespace

DecimalField::DecimalField(std::function<double()> read, std::function<void(double)> write, int width,
                           QWidget* parent)
    : QLineEdit(parent), read(std::move(read)), write(std::move(write)) {
    setFixedWidth(width);
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::editingFinished, this, &DecimalField::commit);
    showStored();
}

void DecimalField::showStored() { setText(format(read(), QLocale())); }

QString DecimalField::format(double value, const QLocale& locale) {
    return plain(locale).toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> DecimalField::parse(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = plain(locale).toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

void DecimalField::commit() {
    if (const auto value = parse(text(), QLocale())) write(*value);
    // Reading back also normalises what was typed: "1,50" becomes "1,5".
    showStored();
}

void DecimalField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) showStored();
}

} // namespace vorn
