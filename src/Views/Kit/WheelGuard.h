#pragma once

class QWidget;

namespace vorn {

// The wheel belongs to the page a field stands on: a picker, spin box, number, time or
// slider field takes it only while it has the focus (clicked or tabbed into; the wheel
// itself never gives it), and before that hands it on to what holds the field, so a page
// scrolls past its fields without changing a value.
void guardWheel(QWidget* field);

// The field, guarded, for where it is made: `wheelGuarded(new QComboBox)`.
template <class Field> Field* wheelGuarded(Field* field) {
    guardWheel(field);
    return field;
}

} // namespace vorn
