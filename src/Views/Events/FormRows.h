#pragma once

#include <QString>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace vorn::FormRows {

// The pieces both editors of the events window are made of.

// The editor's form: a frameless scrolling area filling the owner; its sections go into
// the layout returned.
QVBoxLayout* scrollingForm(QWidget* owner);
// A section of the form: a group with its header (none when empty) and its rows.
QGroupBox* section(const QString& header, QVBoxLayout** rows);
// A row of a label and its control.
QWidget* labelled(const QString& label, QWidget* control);
// A note in the caption font and the secondary colour, wrapped.
QLabel* note(const QString& text);
// Shows the text unless the field already holds it, so that a field whose own edit comes
// back keeps its caret and selection.
void show(QLineEdit* field, const QString& text);
// Shows the fields' texts from their start: a long name or address of a record just
// chosen reads from its beginning, not from its end.
void fromStart(std::initializer_list<QLineEdit*> fields);
// A button in the caption size ("Alle", "Werkdagen").
QPushButton* smallButton(const QString& text);
// A day's toggle, titled with its short name; clearly lit while on.
QToolButton* dayToggle(const QString& name);
// A fixed-width font for times of day.
void useTimeDigits(QWidget* widget);

} // namespace vorn::FormRows
