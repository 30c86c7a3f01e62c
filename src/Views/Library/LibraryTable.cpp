/*
 * Sets up a read-only, drag-only table and records which selection command the current input event
 * led to. The base class's event handlers ask selectionCommand what to do and change the selection
 * before they return. Slots that run on that change can therefore read the command through
 * replacesSelection(). Each overridden handler then resets it, so a later selection change made by
 * code is not taken for a click.
 */
#include "Views/Library/LibraryTable.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace vorn {

LibraryTable::LibraryTable(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("libraryTable"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // One height for every row: a hundred thousand rows lay out without measuring each.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With a font height of 17 every row is 23 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// A right press or release is answered with NoUpdate without asking the base class, which could
// select the row under the pointer. The result is stored even though the method is const, hence
// the mutable field.
QItemSelectionModel::SelectionFlags LibraryTable::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton)
        lastCommand = QItemSelectionModel::NoUpdate;
    else
        lastCommand = QTableView::selectionCommand(index, event);
    return lastCommand;
}

void LibraryTable::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // Reset only after the base handler: done earlier, the base call would store its command again
    // and leave it standing.
    lastCommand = QItemSelectionModel::NoUpdate;
}

void LibraryTable::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    lastCommand = QItemSelectionModel::NoUpdate;
}

void LibraryTable::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    lastCommand = QItemSelectionModel::NoUpdate;
}

void LibraryTable::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
    lastCommand = QItemSelectionModel::NoUpdate;
}

} // namespace vorn
