#include "Views/Kit/ElidedToolButton.h"

#include "Views/Kit/MenuText.h"
#include "Views/Kit/PlainToolTip.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vorn {

ElidedToolButton::ElidedToolButton(QWidget* parent) : QToolButton(parent) {}

void ElidedToolButton::setFullText(const QString& text) {
    whole = text;
    setText(menuText(text));
    setToolTip(plainToolTip(text));
}

// The button's size hint holds the whole text: what it lacks of that is cut off the text.
QString ElidedToolButton::shownText() const {
    const int wholeWidth = fontMetrics().horizontalAdvance(whole);
    const int room = wholeWidth - std::max(0, sizeHint().width() - width());
    if (room >= wholeWidth) return whole;
    return fontMetrics().elidedText(whole, Qt::ElideRight, std::max(0, room));
}

void ElidedToolButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = menuText(shownText());
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace vorn
