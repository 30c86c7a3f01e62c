#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// Draws a row of the library sidebar whose label ends in its count ("Alle nummers (12345)"):
// where the row is too narrow, the name is cut with an ellipsis and the count stays whole.
// The count's length, counted from the end of the label, is the item's `keptEndRole`.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int keptEndRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The label as the row shows it in `option`'s rectangle.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // `text` in `width` pixels of `metrics`, its last `kept` characters whole.
    static QString fitted(const QString& text, qsizetype kept, const QFontMetrics& metrics, int width);

private:
    QStyleOptionViewItem shownOption(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace vorn
