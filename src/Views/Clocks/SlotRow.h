#pragma once

#include "Scheduling/ProgramClock.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QToolButton;

namespace vorn {

class CategoryPicker;
class MusicCriteria;
class MusicExtraCriteria;

// One slot of the clock being edited: its position, count, kind and criteria, the number
// of library tracks that can fill it, and buttons that move or remove it. The row keeps
// nothing of its own: every control writes the slot through `write`, and the owner shows
// the row again with what the store then holds.
class SlotRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int countMinimum = 1;
    static constexpr int countMaximum = 20;

    struct Actions {
        std::function<void(const ClockSlot&)> write;
        std::function<void()> onUp;   // absent for the first slot
        std::function<void()> onDown; // absent for the last slot
        std::function<void()> onDelete;
    };

    explicit SlotRow(QWidget* parent = nullptr);

    void setSlot(const ClockSlot& slot, int index, const QStringList& genres, int matches, Actions actions);
    const ClockSlot& slot() const { return current; }

    // "3×": the stored count, also outside the stepper's range.
    static QString countText(int count);
    QColor background() const;

    QLabel* positionLabel() const { return position; }
    QLabel* countLabel() const { return countText_; }
    QToolButton* countUpButton() const { return countUp; }
    QToolButton* countDownButton() const { return countDown; }
    QComboBox* kindBox() const { return kind; }
    MusicCriteria* musicCriteria() const { return music; }
    MusicExtraCriteria* extraCriteria() const { return extra; }
    CategoryPicker* categoryPicker() const { return category; }
    QLabel* matchLabel() const { return matchCount; }
    QToolButton* upButton() const { return up; }
    QToolButton* downButton() const { return down; }
    QToolButton* deleteButton() const { return remove; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void change(const std::function<void(ClockSlot&)>& edit);
    void step(int by);
    static void run(std::function<void()> action); // by value: the row's own may be replaced meanwhile

    QLabel* position;
    QLabel* countText_;
    QToolButton* countUp;
    QToolButton* countDown;
    QComboBox* kind;
    MusicCriteria* music;
    CategoryPicker* category;
    QLabel* matchCount;
    QToolButton* up;
    QToolButton* down;
    QToolButton* remove;
    MusicExtraCriteria* extra;
    ClockSlot current;
    Actions actions;
};

} // namespace vorn
