#pragma once

#include "Scheduling/ProgramClock.h"

#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;

namespace vorn {

class NumberField;

// The year range and the not-played criterion of a music slot, written to the slot at
// once through `write`.
class MusicExtraCriteria : public QWidget {
    Q_OBJECT
public:
    using Write = std::function<void(const ClockSlot&)>;

    explicit MusicExtraCriteria(QWidget* parent = nullptr);

    void setSlot(const ClockSlot& slot, Write write);
    // The day counts offered, after the choice of no criterion.
    static const QList<int>& notPlayedChoices();
    static QString notPlayedText(std::optional<int> days);

    NumberField* yearFromField() const { return yearFrom; }
    NumberField* yearToField() const { return yearTo; }
    QComboBox* notPlayedBox() const { return notPlayed; }

private:
    void change(const std::function<void(ClockSlot&)>& edit);
    void fillNotPlayed(std::optional<int> days);

    NumberField* yearFrom;
    NumberField* yearTo;
    QComboBox* notPlayed;
    ClockSlot current;
    Write write;
};

} // namespace vorn
