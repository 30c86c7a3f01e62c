#pragma once

#include <QItemSelectionModel>
#include <QTableView>

namespace vorn {

// The library's track table: rows selected as a file list selects them, a right click that
// leaves the selection as it is (the menu decides what it covers), rows dragged out as
// files, and the last selection command kept so the window can tell a click that starts a
// new selection from one that adds to it.
class LibraryTable : public QTableView {
    Q_OBJECT
public:
    explicit LibraryTable(QWidget* parent = nullptr);

    // True while a selection change comes from a command that clears the selection first
    // (a plain click, an arrow key).
    bool replacesSelection() const { return lastCommand.testFlag(QItemSelectionModel::Clear); }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    mutable QItemSelectionModel::SelectionFlags lastCommand;
};

} // namespace vorn
