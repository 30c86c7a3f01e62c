/*
 * Paints a list row in layers and handles input on its switch, with the geometry in switchRect and
 * symbolRect so that the drawn switch and the clickable one stay the same area. The model holds
 * all state: paint reads its roles, and editorEvent writes the opposite check state back through
 * setData. Events that are not for the switch return false and go on to the view's normal
 * handling.
 */
#include "Views/Events/SwitchRowDelegate.h"

#include "Views/Kit/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vorn {

namespace {

constexpr int margin = 8;
constexpr int switchSize = 16;
constexpr int rowHeight = 40;

QFont timeFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(std::max(6.0, base.pointSizeF() * 0.85));
    return font;
}

} // namespace

SwitchRowDelegate::SwitchRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect SwitchRowDelegate::switchRect(const QRect& row) {
    // In a row of 40 pixels at top 0, center().y() is 19, so the switch covers the pixels 11 to
    // 26.
    return {row.left() + margin, row.center().y() - switchSize / 2, switchSize, switchSize};
}

QRect SwitchRowDelegate::symbolRect(const QRect& row) {
    // QRect::right() is the last pixel inside the row: in a row of 300 pixels at left 0 it is 299,
    // so the symbol starts at 275.
    return {row.right() - margin - switchSize, row.center().y() - switchSize / 2, switchSize, switchSize};
}

QSize SwitchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void SwitchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    painter->save();
    // Text, icon and check mark are taken out of the copied option, so the style draws just the
    // background and selection. Everything else is drawn by hand below from the index and the
    // untouched option.
    item.text.clear();
    item.icon = QIcon();
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);

    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Set after the panel is drawn, so the selection background keeps its full strength while the
    // switch, texts and symbol fade.
    painter->setOpacity(on ? 1.0 : 0.5);
    QStyleOptionButton box;
    box.rect = switchRect(option.rect);
    box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    const QColor primary = option.palette.color(QPalette::Text);
    // For a row at left 0 the switch ends at pixel 23, so the time, or the title when there is no
    // time, starts at 31.
    int x = box.rect.right() + margin;
    const QString time = index.data(timeRole).toString();
    if (!time.isEmpty()) {
        const QFont font = timeFont(option.font);
        painter->setFont(font);
        painter->setPen(primary);
        const int width = QFontMetrics(font).horizontalAdvance(time);
        painter->drawText(QRect(x, option.rect.top(), width, option.rect.height()), Qt::AlignVCenter, time);
        x += width + margin;
    }
    const QIcon symbol = index.data(Qt::DecorationRole).value<QIcon>();
    // Without a symbol the texts run up to the right margin; with one they stop a margin before
    // it.
    const int right = (symbol.isNull() ? option.rect.right() : symbolRect(option.rect).left()) - margin;
    // A narrow row can leave less than no space after the time, and a negative width must not
    // reach the elision or the rectangles.
    const int width = std::max(0, right - x);
    // The title sits at the bottom of the upper half and the caption at the top of the lower half,
    // so the two lines meet in the middle whatever the font's height.
    const int half = option.rect.height() / 2;
    painter->setFont(option.font);
    painter->setPen(primary);
    const QString title = QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width);
    painter->drawText(QRect(x, option.rect.top(), width, half), Qt::AlignLeft | Qt::AlignBottom, title);
    const QFont caption = captionFont(option.font);
    painter->setFont(caption);
    painter->setPen(grey(0.6));
    const QString subtitle = QFontMetrics(caption).elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, width);
    painter->drawText(QRect(x, option.rect.top() + half + 1, width, half - 1), Qt::AlignLeft | Qt::AlignTop, subtitle);
    if (!symbol.isNull()) symbol.paint(painter, symbolRect(option.rect));
    painter->restore();
}

bool SwitchRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Rows without this flag ignore both mouse and keyboard here.
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    const auto toggle = [&] {
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // A state other than Checked, also a missing one, counts as off and turns on. The result
        // of setData tells the view whether the event was used.
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    };
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick ||
        event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !switchRect(option.rect).contains(mouse->position().toPoint()))
            return false;
        // The press and a double click are taken too, so a click on the switch does not select.
        return event->type() == QEvent::MouseButtonRelease ? toggle() : true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) return toggle();
    return false;
}

} // namespace vorn
