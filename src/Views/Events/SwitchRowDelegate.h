#pragma once

#include <QStyledItemDelegate>

namespace vorn {

// Draws a row of the events window's lists: a switch, an optional time of day, a title
// with a caption line below it and an optional status symbol at the right end; the row
// at half opacity while its switch is off. A click on the switch sets the model's check
// state, so a row is switched on and off without selecting it.
class SwitchRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { timeRole = Qt::UserRole + 1, subtitleRole };

    explicit SwitchRowDelegate(QObject* parent = nullptr);

    static QRect switchRect(const QRect& row);
    static QRect symbolRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace vorn
