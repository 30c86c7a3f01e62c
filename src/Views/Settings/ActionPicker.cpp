/*
 * Fills a combo box with the shared actions and converts between its rows and their codes;
 * activated fires on user choices only, so setCode never emits codeChosen.
 */
#include "Views/Settings/ActionPicker.h"

#include "Playout/Actions/SurfaceAction.h"

namespace vorn {

ActionPicker::ActionPicker(QWidget* parent) : ElidedComboBox(parent) {
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    for (const SurfaceAction& action : SurfaceAction::all()) addItem(action.label(), action.code());
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, [this](int index) { emit codeChosen(itemData(index).toString()); });
}

QString ActionPicker::code() const { return currentData().toString(); }

void ActionPicker::setCode(const QString& code) {
    // Goes through SurfaceAction so the text compared has the form stored in the rows.
    const int index = findData(SurfaceAction(code).code());
    setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace vorn
