#pragma once

#include <QSpinBox>
#include <optional>

namespace vorn {

// A stepper over a whole-number range that shows the stored value as it is, also one
// outside its range or with a fraction (from a hand-edited file or a favourite): showing
// never clamps or writes what is stored. Only the user's own steps and typing report a
// new value; `show` reports nothing.
class StepperBox : public QSpinBox {
    Q_OBJECT
public:
    explicit StepperBox(QWidget* parent = nullptr);

    // The stored value; the box steps from the nearest value in range.
    void show(double stored);
    // Zero-padded to this many digits ("Om :05").
    void setDigits(int digits) { padding = digits; }
    // The whole number of a stored value as text: cut toward zero, and shown in
    // exponent form when no 64-bit integer holds it.
    static QString wholeText(double value, int digits = 0);

signals:
    void steppedByUser(int value);

protected:
    QString textFromValue(int value) const override;

private:
    std::optional<QString> storedText; // while the stored value is not the box's own
    int padding = 0;
    bool showing = false;
};

} // namespace vorn
