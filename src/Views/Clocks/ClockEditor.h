#pragma once

#include "Library/LibraryTrack.h"
#include "Scheduling/ProgramClock.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vorn {

class ClockStore;
class SlotRow;

// Edits one hour clock of the store: its name and its slots, one row per slot, which it
// moves, removes and adds. Every change is written to the store at once, and the rows are
// shown again from the store after every change, keyed by slot id, so the field being
// edited keeps its focus.
class ClockEditor : public QWidget {
    Q_OBJECT
public:
    explicit ClockEditor(ClockStore& store, QWidget* parent = nullptr);

    // The clock edited: the one of the store with this id (none shows no rows).
    void setClockID(const QUuid& id);
    QUuid clockID() const { return editedID; }
    // The library's tracks, for the genre menu and the match counts.
    void setLibrary(const QList<LibraryTrack>& tracks);

    // The genre names offered: the standard list and the library's genres, each once.
    QStringList genres() const;

    void move(QUuid slotID, int step);
    void removeSlot(QUuid slotID);
    void addMusicSlot();
    void addCategorySlot();

    // The slot each button adds.
    static ClockSlot newMusicSlot(int count);
    static ClockSlot newCategorySlot();

    QLineEdit* nameField() const { return name; }
    QLabel* itemCountLabel() const { return itemCount; }
    QList<SlotRow*> rows() const; // in slot order
    QPushButton* musicButton() const { return addMusic; }
    QPushButton* categoryButton() const { return addCategory; }

private:
    std::optional<ProgramClock> clock() const;
    void change(const std::function<void(ProgramClock&)>& edit);
    void refresh();

    ClockStore& store;
    QUuid editedID;
    QList<LibraryTrack> library;
    QLineEdit* name;
    QLabel* itemCount;
    QWidget* rowArea;
    QVBoxLayout* rowColumn;
    QHash<QUuid, SlotRow*> rowsByID;
    QPushButton* addMusic;
    QPushButton* addCategory;
};

} // namespace vorn
