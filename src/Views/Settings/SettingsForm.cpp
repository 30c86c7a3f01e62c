/*
 * Small builders shared by the settings pages: number texts, rows, fields and a scrolling page.
 * The functions keep no state; the widgets they return have no parent yet, so the caller must
 * place them in a layout or give them one.
 */
#include "Views/Settings/SettingsForm.h"

#include "Views/Events/FormRows.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/StoredSetting.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace vorn::SettingsForm {

namespace {

QString fixed(double value, int decimals) {
    // Rounds halves away from zero before formatting: 2.5 without decimals gives "3". A value of
    // -0.4 rounds to negative zero, which the next line turns into plain 0, so signedDecibels()
    // writes "+0 dB".
    const double rounded = std::round(value * std::pow(10, decimals)) / std::pow(10, decimals);
    return QLocale::c().toString(rounded == 0 ? 0.0 : rounded, 'f', decimals); // no "-0"
}

} // namespace

QString seconds(double value, int decimals) { return fixed(value, decimals) + QStringLiteral(" s"); }

QString percent(double value) { return fixed(value, 0) + QLatin1Char('%'); }

QString signedDecibels(double value) {
    const QString number = fixed(value, 0);
    return (number.startsWith(QLatin1Char('-')) ? number : QLatin1Char('+') + number) + QStringLiteral(" dB");
}

QString whole(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    // The clamp comes before the cast because converting a double outside the range of qint64 is
    // undefined. Truncation drops the fraction: -45.9 gives "-45".
    return QString::number(qint64(std::trunc(std::clamp(value, -9e15, 9e15))));
}

QLabel* valueText(int width) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(label->font().pointSizeF());
    label->setFont(digits);
    return label;
}

QWidget* sliderRow(const QString& label, QSlider* slider, QLabel* value, int valueWidth) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    title->setBuddy(slider);
    slider->setOrientation(Qt::Horizontal);
    // Replaces the width that valueText() may have given the label.
    value->setFixedWidth(valueWidth);
    line->addWidget(title);
    line->addWidget(slider, 1);
    line->addWidget(value);
    return row;
}

// The phrase comes from the stepper's own text of each value; the arrows and the frame
// take about forty pixels more.
void fitToPhrase(QSpinBox* stepper) {
    const QFontMetrics metrics(stepper->font());
    int widest = 0;
    for (const int value : {stepper->minimum(), stepper->maximum()}) {
        const int previous = stepper->value();
        // The stepper is really moved to each end to read its text. Without the blocker its
        // listeners would take the minimum and maximum for real changes; the old value is back
        // before signals resume.
        const QSignalBlocker quiet(stepper);
        stepper->setValue(value);
        widest = std::max(widest, metrics.horizontalAdvance(stepper->text()));
        stepper->setValue(previous);
    }
    stepper->setMinimumWidth(widest + 40);
}

QSpinBox* wholeNumberField(int maximum, int width) {
    auto* field = wheelGuarded(new QSpinBox);
    field->setRange(0, maximum);
    field->setGroupSeparatorShown(false);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setFixedWidth(width);
    return field;
}

QLabel* help(const QString& text) { return FormRows::note(text); }

QLineEdit* textField(const StoredSetting& setting, const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setObjectName(setting.key());
    field->setPlaceholderText(placeholder);
    setting.bind(field);
    return field;
}

QSpinBox* portField(const StoredSetting& setting) {
    // 65535 is the highest port number; 0 can be entered as well.
    auto* field = wholeNumberField(65535, 90);
    field->setObjectName(setting.key());
    setting.bind(field);
    return field;
}

void keepRoomFor(QLabel* name) {
    // With a size hint of 180 and a maximum of 120 the minimum becomes 120, so it never exceeds
    // the maximum.
    name->setMinimumWidth(std::min(name->maximumWidth(), name->sizeHint().width()));
}

QWidget* leading(QWidget* control) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control);
    line->addStretch(1);
    return row;
}

QVBoxLayout* scrollingPage(QWidget* page, int margin, int spacing) {
    // The page must not have a layout yet, since a widget takes only one. Callers add their rows
    // to the returned column, not to the page's own layout.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // The content follows the viewport's width, so wrapped help texts break at the visible edge
    // instead of running beyond it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

} // namespace vorn::SettingsForm
