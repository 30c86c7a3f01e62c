#include "Views/Kit/MenuButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vorn {

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) { setPopupMode(QToolButton::InstantPopup); }

int MenuButton::arrowRoom() const { return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this); }

QSize MenuButton::sizeHint() const { return QToolButton::sizeHint() + QSize(arrowRoom(), 0); }

QSize MenuButton::minimumSizeHint() const { return QToolButton::minimumSizeHint() + QSize(arrowRoom(), 0); }

// The button and its arrow as the style draws them, then the label in the room left of
// the arrow.
void MenuButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QStyleOptionToolButton frame = option;
    frame.text.clear();
    frame.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, frame);
    const int margin = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.rect.adjust(margin, margin, -margin - arrowRoom(), -margin);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

} // namespace vorn
