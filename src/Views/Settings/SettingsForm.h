#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace vorn {
class StoredSetting;
}

namespace vorn::SettingsForm {

// The value texts of the settings pages, with a point whatever the interface language.
QString seconds(double value, int decimals); // "%.0f s", "%.1f s"
QString percent(double value);               // "%.0f%%"
QString signedDecibels(double value);        // "%+.0f dB": "+0 dB", "-12 dB"
QString whole(double value);                 // truncated toward zero, "-45"

// A row of a label, the slider and its value text in monospaced digits of that width.
QWidget* sliderRow(const QString& label, QSlider* slider, QLabel* value, int valueWidth);
// A value text in monospaced digits, aligned to the trailing edge.
QLabel* valueText(int width);
// A stepper whose phrase is its text, wide enough for the phrase at either end of its range.
void fitToPhrase(QSpinBox* stepper);
// A whole-number field from 0 to `maximum` without digit grouping, so port 3310 reads
// "3310" in every language.
QSpinBox* wholeNumberField(int maximum, int width);
// A help text under a control: caption size, secondary colour, wrapped.
QLabel* help(const QString& text);
// A text field and a port field bound to a stored setting, named after its key.
QLineEdit* textField(const StoredSetting& setting, const QString& placeholder);
QSpinBox* portField(const StoredSetting& setting);
// A name beside a control asks for its whole width as its least, up to its maximum, so
// the row's pickers, which end in an ellipsis, give way before a short name is cut.
void keepRoomFor(QLabel* name);
// A control of its own width at the leading edge of its row, as every port field stands.
QWidget* leading(QWidget* control);
// Makes `page` a frameless scroll area over a content widget and gives that content's
// column, with the margins and spacing given.
QVBoxLayout* scrollingPage(QWidget* page, int margin, int spacing);

} // namespace vorn::SettingsForm
