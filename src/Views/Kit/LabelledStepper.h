#pragma once

#include <QSpinBox>
#include <functional>

namespace vorn {

// A stepper whose value is shown as a phrase ("3 uur", "Minstens 30 minuten vooruit"):
// the arrows and the keyboard step it, the text itself is not typed into.
class LabelledStepper : public QSpinBox {
    Q_OBJECT
public:
    using Label = std::function<QString(int value)>;
    LabelledStepper(int minimum, int maximum, int step, Label label, QWidget* parent = nullptr);
    // Shows the phrase again, after its words changed (a switch of language).
    void relabel();

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& position) const override;

private:
    Label label;
};

} // namespace vorn
