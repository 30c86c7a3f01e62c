#include "Views/Kit/LabelledStepper.h"

#include "Views/Kit/WheelGuard.h"

#include <QLineEdit>

namespace vorn {

LabelledStepper::LabelledStepper(int minimum, int maximum, int step, Label label, QWidget* parent)
    : QSpinBox(parent), label(std::move(label)) {
    setRange(minimum, maximum);
    setSingleStep(step);
    lineEdit()->setReadOnly(true);
    setAccelerated(false);
    guardWheel(this);
}

// Setting the (empty) suffix is the spin box's one public way to draw its text anew.
void LabelledStepper::relabel() { setSuffix(suffix()); }

QString LabelledStepper::textFromValue(int value) const { return label(value); }

// The shown phrase is the only text there is, so it stands for the current value.
int LabelledStepper::valueFromText(const QString&) const { return value(); }

QValidator::State LabelledStepper::validate(QString&, int&) const { return QValidator::Acceptable; }

} // namespace vorn
