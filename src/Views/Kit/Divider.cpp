/*
 * Builds a parentless separator line, which the caller must place in a layout or under a parent.
 */
#include "Views/Kit/Divider.h"

#include <QFrame>

namespace vorn {

QFrame* horizontalDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace vorn
