/*
 * Moves a printable key typed over several selected parts to the first of them, then leaves the
 * key to QTimeEdit.
 */
#include "Views/Events/TimeField.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vorn {

TimeField::TimeField(QWidget* parent) : QTimeEdit(parent) { setDisplayFormat(QStringLiteral("HH:mm")); }

void TimeField::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    QLineEdit* text = lineEdit();
    // With all of "12:34" selected, five characters exceed the two of the current part; a
    // selection of one part passes unchanged.
    if (!typed.isEmpty() && typed.front().isPrint() && text->hasSelectedText() &&
        text->selectedText().size() > sectionText(currentSection()).size()) {
        text->setCursorPosition(text->selectionStart()); // the part under it becomes the current one
        setSelectedSection(currentSection());
    }
    QTimeEdit::keyPressEvent(event);
}

} // namespace vorn
