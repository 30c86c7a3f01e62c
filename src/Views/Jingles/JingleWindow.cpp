/*
 * Wraps a JingleGridView, built in its detached form, in a dark-schemed widget with a margin and a
 * least size; the layout gives the grid its parent.
 */
#include "Views/Jingles/JingleWindow.h"

#include "Views/Kit/Theme.h"
#include "Views/Jingles/JingleGridView.h"

#include <QVBoxLayout>

namespace vorn {

JingleWindow::JingleWindow(Station& station, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("jingleWindow"));
    Theme::applyDarkScheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new JingleGridView(station, true));
    setMinimumSize(600, 260);
}

} // namespace vorn
