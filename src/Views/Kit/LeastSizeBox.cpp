/*
 * Wraps one widget in a layout without margins and raises both size hints to a floor, taking width
 * and height separately.
 */
#include "Views/Kit/LeastSizeBox.h"

#include <QVBoxLayout>

namespace vorn {

LeastSizeBox::LeastSizeBox(QWidget* content, QSize least, QWidget* parent)
    : QWidget(parent), held(content), least(least) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// 180x90 with a least of 200x50 gives 200x90.
QSize LeastSizeBox::minimumSizeHint() const { return QWidget::minimumSizeHint().expandedTo(least); }

QSize LeastSizeBox::sizeHint() const { return QWidget::sizeHint().expandedTo(least); }

} // namespace vorn
