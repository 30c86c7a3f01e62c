#pragma once

#include <QStyledItemDelegate>
#include <QUuid>
#include <functional>

namespace vorn {

class PlaylistModel;

// Draws the playlist's rows from their values and answers on them: a click on a row's
// link button toggles the link, and the parts with help show it as their tooltip.
class PlaylistRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sideMargin = 12; // the row's content starts here, as the column header's

    PlaylistRowDelegate(PlaylistModel& model, std::function<void(const QUuid&)> toggleLink,
                        QObject* parent = nullptr);

    static QRectF contentArea(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    PlaylistModel& rows;
    std::function<void(const QUuid&)> toggleLink;
};

} // namespace vorn
