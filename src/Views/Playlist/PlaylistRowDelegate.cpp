/*
 * Ties the list view to the model's rows: it paints them, gives their height and answers clicks
 * and tooltips. Painting, click test and tooltip go through contentArea() and the row's own
 * layout, so a point on screen belongs to the part drawn there. Whatever reads a row first checks
 * the index against the present number of rows, then uses the model's row(), which brings the
 * start up to date.
 */
#include "Views/Playlist/PlaylistRowDelegate.h"

#include "Views/Playlist/PlaylistModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace vorn {

PlaylistRowDelegate::PlaylistRowDelegate(PlaylistModel& model, std::function<void(const QUuid&)> link,
                                         QObject* parent)
    : QStyledItemDelegate(parent), rows(model), toggleLink(std::move(link)) {}

QRectF PlaylistRowDelegate::contentArea(const QRect& rowRect) {
    return QRectF(rowRect).adjusted(sideMargin, 0, -sideMargin, 0);
}

void PlaylistRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (index.row() >= int(rows.rows().size())) return;
    // The view's own background first: alternating rows, selection, hover.
    QStyleOptionViewItem background = option;
    // Takes over any text the model gives for display, which is then cleared: the style must draw
    // the background alone, as the row paints its own texts.
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    painter->save();
    // Rows touch: the link line of one meets the next at the edge.
    painter->setClipRect(option.rect);
    rows.row(index.row()).paint(*painter, contentArea(option.rect));
    painter->restore();
}

QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height depends on the scale alone, which is what allows the view to use uniform item
    // sizes. It is already whole, so the cast drops nothing.
    return {option.rect.width(), int(PlaylistRow::height(rows.scale()))};
}

bool PlaylistRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.row() < int(rows.rows().size())) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const PlaylistRow& row = rows.row(index.row());
        // The link cell is as high as the row, so a click above or below the symbol counts too. A
        // handled release does not reach the base class.
        if (mouse->button() == Qt::LeftButton &&
            row.layout(contentArea(option.rect)).link.contains(mouse->position())) {
            toggleLink(row.item.id);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool PlaylistRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || index.row() >= int(rows.rows().size()))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = rows.row(index.row()).tooltipAt(contentArea(option.rect), event->pos());
    // Moving onto a part without help must take away the tooltip of the part before it.
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace vorn
