#pragma once

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace vorn {

// A message box sizes itself to its shortest line and wraps the informative text
// narrowly; a spacer across its grid gives the text room.
inline void widenMessageBox(QMessageBox& box, int width) {
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace vorn
