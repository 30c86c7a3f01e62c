#include "Views/Kit/ElidedComboBox.h"

#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/WheelGuard.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace vorn {

ElidedComboBox::ElidedComboBox(QWidget* parent) : QComboBox(parent) {
    // Its width is given by its place, not by its longest choice.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    guardWheel(this);
}

// The room the style gives the label: its edit field less the icon and a point each side.
int ElidedComboBox::textRoom(const QStyleOptionComboBox& option) const {
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width() - 2;
    if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
    return std::max(0, room);
}

bool ElidedComboBox::elides() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return fontMetrics().horizontalAdvance(option.currentText) > textRoom(option);
}

QString ElidedComboBox::help() const {
    if (!elides()) return toolTip();
    return plainToolTip(toolTip().isEmpty() ? currentText() : toolTip() + QLatin1Char('\n') + currentText());
}

bool ElidedComboBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (const QString shown = help(); !shown.isEmpty())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown, this);
        else QToolTip::hideText();
        return true;
    }
    return QComboBox::event(event);
}

// As the menu draws itself, with the label shortened to its room.
void ElidedComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, textRoom(option));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace vorn
