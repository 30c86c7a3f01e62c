#pragma once

#include "Scheduling/ProgramClock.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QMenu;

namespace vorn {

class ElidedToolButton;
class NumberField;

// The tempo class, the custom BPM band and the genres of a music slot. Every choice is
// written to the slot at once through `write`.
class MusicCriteria : public QWidget {
    Q_OBJECT
public:
    using Write = std::function<void(const ClockSlot&)>;

    explicit MusicCriteria(QWidget* parent = nullptr);

    void setSlot(const ClockSlot& slot, const QStringList& genres, Write write);
    // The slot's genres in stored order, or "Alle genres".
    static QString genreLabel(const ClockSlot& slot);

    QComboBox* tempoBox() const { return tempo; }
    NumberField* bpmMinField() const { return bpmMin; }
    NumberField* bpmMaxField() const { return bpmMax; }
    ElidedToolButton* genreButton() const { return genreMenuButton; }
    QMenu* genreMenu() const { return menu; }

private:
    void change(const std::function<void(ClockSlot&)>& edit);
    void fillGenreMenu(const QStringList& genres);
    void toggleGenre(const QString& genre, bool checked);

    QComboBox* tempo;
    NumberField* bpmMin;
    NumberField* bpmMax;
    ElidedToolButton* genreMenuButton;
    QMenu* menu;
    ClockSlot current;
    QStringList offered;
    Write write;
};

} // namespace vorn
