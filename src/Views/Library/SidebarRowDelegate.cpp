/*
 * Shortens a label from the middle, so that its ending survives, and lets the style draw the
 * result. Both paint and shownText go through shownOption, so the text reported is the text drawn.
 */
#include "Views/Library/SidebarRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace vorn {

QString SidebarRowDelegate::fitted(const QString& text, qsizetype kept, const QFontMetrics& metrics,
                                   int width) {
    // An ending of zero, negative or too great a length leaves the text as it is. With 100 pixels
    // and an ending 45 wide, the name is elided to 55; an ending wider than the row leaves the
    // name 0 and is itself not cut.
    if (kept <= 0 || kept > text.size() || metrics.horizontalAdvance(text) <= width) return text;
    const QString end = text.right(kept);
    const QString name = metrics.elidedText(text.left(text.size() - kept), Qt::ElideRight,
                                            std::max(0, width - metrics.horizontalAdvance(end)));
    return name + end;
}

QStyleOptionViewItem SidebarRowDelegate::shownOption(const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    const int kept = index.data(keptEndRole).toInt();
    if (kept <= 0) return shown;
    const QStyle* style = shown.widget ? shown.widget->style() : QApplication::style();
    // The style draws the text this far in from both sides of its rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, shown.widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, shown.widget);
    shown.text = fitted(shown.text, kept, shown.fontMetrics, text.width() - 2 * margin);
    // The text already fits as far as it can; a second elision by the style could cut into the
    // count.
    shown.textElideMode = Qt::ElideNone;
    return shown;
}

QString SidebarRowDelegate::shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return shownOption(option, index).text;
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QStyleOptionViewItem shown = shownOption(option, index);
    const QStyle* style = shown.widget ? shown.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &shown, painter, shown.widget);
}

} // namespace vorn
