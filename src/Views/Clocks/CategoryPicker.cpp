/*
 * A combo box that offers the current category names and passes the user's choice to the callback
 * of the latest setCategory call.
 */
#include "Views/Clocks/CategoryPicker.h"

#include "Library/CategoryList.h"

namespace vorn {

CategoryPicker::CategoryPicker(QWidget* parent) : ElidedComboBox(parent) {
    setFixedWidth(160);
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so showing a category
    // writes nothing back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const Write writeNow = write; // the row shows this picker again while the write runs
        if (writeNow) writeNow(itemText(index));
    });
}

void CategoryPicker::setCategory(const QString& category, Write writeCategory) {
    write = std::move(writeCategory);
    QStringList names = CategoryList::current();
    if (!names.contains(category)) names.append(category);
    QStringList shown;
    for (int i = 0; i < count(); ++i) shown.append(itemText(i));
    // An unchanged list is left in place, and only the selection is set.
    if (shown != names) {
        clear();
        addItems(names);
    }
    setCurrentIndex(int(names.indexOf(category)));
}

} // namespace vorn
