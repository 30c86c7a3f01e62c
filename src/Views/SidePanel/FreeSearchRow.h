#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// How the side panel's search draws one track: the title over the artist on the left, the
// year (when known) and the duration on the right. The whole row takes the mouse. The
// texts come from the model's roles below.
class FreeSearchRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { artistRole = Qt::UserRole + 1, yearRole, durationRole };
    static constexpr int rowHeight = 36;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vorn
