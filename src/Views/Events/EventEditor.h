#pragma once

#include "Playout/Stored/StreamStore.h"
#include "Scheduling/EventScheduler.h"
#include "Views/Events/EventsPanels.h"
#include "Views/Events/ListBinding.h"

#include <QList>
#include <QToolButton>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace vorn {

class ElidedLabel;
class SegmentedControl;
class StepperBox;

// Edits one timed event: name and switch, when it fires, what it does and how an item
// starts. There is no save step: every control writes straight into the event in the
// scheduler's list, and every publication of the list is shown again, without touching
// a control that already shows the value (no caret jump while typing). Main thread.
class EventEditor : public QWidget {
    Q_OBJECT
public:
    EventEditor(EventScheduler& scheduler, StreamStore& streams, const EventsPanels& panels,
                QWidget* parent = nullptr);

    void bind(const QUuid& id);
    const QUuid& boundID() const { return binding.id(); }

    // Runs the open panel and stores the chosen file (and, for an event still without a
    // name of its own, the file's name).
    void choose(bool playlist);
    void applyFavourite(const SavedStream& stream);

    // The widgets, for tests and screen readers.
    QCheckBox* enabledBox() const { return enabledToggle; }
    QLineEdit* nameField() const { return nameEdit; }
    QTimeEdit* timeField() const { return timeEdit; }
    StepperBox* secondsStepper() const { return secondsBox; }
    SegmentedControl* repeatPicker() const { return repeatControl; }
    QDateEdit* dateField() const { return dateEdit; }
    QWidget* daysRow() const { return daysContainer; }
    QAbstractButton* dayButton(int day) const { return dayButtons.value(day); }
    QPushButton* allDaysButton() const { return allDays; }
    QPushButton* workdaysButton() const { return workdays; }
    QComboBox* kindPicker() const { return kindCombo; }
    QWidget* pathRow() const { return pathContainer; }
    ElidedLabel* pathLabel() const { return pathText; }
    QPushButton* chooseButton() const { return chooseFile; }
    QLabel* fileTip() const { return fileTipLabel; }
    QWidget* addressRow() const { return addressContainer; }
    QLineEdit* addressField() const { return addressEdit; }
    QPushButton* favouritesButton() const { return favourites; }
    StepperBox* minutesStepper() const { return minutesBox; }
    QLabel* trafficNote() const { return trafficLabel; }
    QWidget* actionRow() const { return actionContainer; }
    QComboBox* actionPicker() const { return actionCombo; }
    QWidget* startControls() const { return startContainer; }
    QRadioButton* startButton(ScheduledEvent::Start start) const;
    QCheckBox* inLiveBox() const { return inLiveToggle; }

private:
    void build();
    void refresh();
    void refreshFavourites();
    template <typename Edit> void edit(Edit&& change) { binding.change(std::forward<Edit>(change)); }
    // The names a chosen file or favourite may replace.
    static bool isPlaceholderName(const QString& name);

    EventScheduler& scheduler;
    StreamStore& streams;
    const EventsPanels& panels;
    ListBinding<ScheduledEvent> binding;
    bool refreshing = false;

    QCheckBox* enabledToggle = nullptr;
    QLineEdit* nameEdit = nullptr;
    QTimeEdit* timeEdit = nullptr;
    StepperBox* secondsBox = nullptr;
    SegmentedControl* repeatControl = nullptr;
    QWidget* dateContainer = nullptr;
    QDateEdit* dateEdit = nullptr;
    QWidget* daysContainer = nullptr;
    QList<QToolButton*> dayButtons;
    QPushButton* allDays = nullptr;
    QPushButton* workdays = nullptr;
    QComboBox* kindCombo = nullptr;
    QWidget* pathContainer = nullptr;
    ElidedLabel* pathText = nullptr;
    QPushButton* chooseFile = nullptr;
    QLabel* fileTipLabel = nullptr;
    QWidget* addressContainer = nullptr;
    QLineEdit* addressEdit = nullptr;
    QPushButton* favourites = nullptr;
    StepperBox* minutesBox = nullptr;
    QLabel* trafficLabel = nullptr;
    QWidget* actionContainer = nullptr;
    QComboBox* actionCombo = nullptr;
    QWidget* startContainer = nullptr;
    QButtonGroup* startGroup = nullptr;
    QCheckBox* inLiveToggle = nullptr;
};

} // namespace vorn
