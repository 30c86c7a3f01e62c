#pragma once

#include "Scheduling/ProgramClock.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractItemModel;
class QListView;
class QMenu;
class QToolButton;

namespace vorn {

class ClockStore;

// The store's hour clocks in list order: choosing a row sets the choice of clock (its
// id, held for the window that shows the list); rows are created, duplicated, deleted and
// dragged to a new place here, every change assigned to the store, which saves it.
class ClockListView : public QWidget {
    Q_OBJECT
public:
    explicit ClockListView(ClockStore& store, QWidget* parent = nullptr);

    std::optional<QUuid> selectedID() const { return chosen; }
    void setSelectedID(std::optional<QUuid> id);

    void addClock();
    void duplicate(ProgramClock clock);
    void remove(ProgramClock clock); // asks first
    // The chosen clock: the first whose id is the choice.
    std::optional<ProgramClock> chosenClock() const;

    QListView* list() const { return listView; }
    QAbstractItemModel* model() const;
    QToolButton* addButton() const { return add; }
    QToolButton* duplicateButton() const { return copy; }
    QToolButton* deleteButton() const { return minus; }
    // The context menu of a row, as a right click shows it.
    QMenu* contextMenu(int row);

    static QString rowName(const ProgramClock& clock); // "Naamloos" for an empty name
    static QString itemCountText(const ProgramClock& clock);

signals:
    void selectedIDChanged();

private:
    class Model;
    void showChoice();

    ClockStore& store;
    std::optional<QUuid> chosen;
    Model* clocks;
    QListView* listView;
    QToolButton* add;
    QToolButton* copy;
    QToolButton* minus;
    QMenu* menu = nullptr;
    bool showing = false;
};

} // namespace vorn
