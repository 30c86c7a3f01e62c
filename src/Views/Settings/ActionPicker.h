#pragma once

#include "Views/Kit/ElidedComboBox.h"

#include <QString>

namespace vorn {

// The picker of a shared action wherever a page lets the user choose one (console rows,
// Stream Deck keys, MIDI mappings): every action in the pickers' order, shown by its
// label and carrying its code; the empty code, shown as "—", is no action. It asks for
// the room of its longest label; given less, the label ends in an ellipsis.
class ActionPicker : public ElidedComboBox {
    Q_OBJECT
public:
    explicit ActionPicker(QWidget* parent = nullptr);

    QString code() const; // the empty text for no action
    // Shows the action of the code (read as the actions read codes); one that names no
    // action shows no action.
    void setCode(const QString& code);

signals:
    void codeChosen(const QString& code); // by the user only
};

} // namespace vorn
