/*
 * Keeps a scroll area wide enough for its rows by adding bar, frame and margins to their least
 * width, and has the layout ask again when the rows change.
 */
#include "Views/Kit/VerticalScrollArea.h"

#include <QEvent>
#include <QScrollBar>

namespace vorn {

VerticalScrollArea::VerticalScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QSize VerticalScrollArea::minimumSizeHint() const {
    QSize least = QScrollArea::minimumSizeHint();
    if (const QWidget* rows = widget()) {
        // minimumWidth() is 0 unless a width was set on the widget, while the hint follows its
        // layout, so the larger of the two counts.
        const int rowsWidth = std::max(rows->minimumWidth(), rows->minimumSizeHint().width());
        const QMargins margins = viewportMargins();
        least.setWidth(std::max(least.width(), rowsWidth + verticalScrollBar()->sizeHint().width() +
                                                   2 * frameWidth() + margins.left() + margins.right()));
    }
    return least;
}

bool VerticalScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The rows need another width (a row shown, a text changed): so does the area.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    // The event is passed on, since QScrollArea itself watches its widget through this filter.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vorn
