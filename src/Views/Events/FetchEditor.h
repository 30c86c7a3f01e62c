#pragma once

#include "Scheduling/FetchScheduler.h"
#include "Views/Events/EventsPanels.h"
#include "Views/Events/ListBinding.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace vorn {

class ElidedLabel;
class SegmentedControl;
class StepperBox;

// Edits one fetch job: its address and login, when it runs, where the file goes, and its
// last outcome with "Nu ophalen". Every control writes straight into the job in the
// scheduler's list. The password is no part of the job: it is read from the keychain
// when a job is bound (never written back by that), and only what the user types into
// "Wachtwoord" stores or, cleared, removes it. Main thread.
class FetchEditor : public QWidget {
    Q_OBJECT
public:
    FetchEditor(FetchScheduler& scheduler, const EventsPanels& panels, QWidget* parent = nullptr);

    void bind(const QUuid& id);
    const QUuid& boundID() const { return binding.id(); }
    void chooseTarget();
    // "09:00": whole hours and minutes of seconds after midnight.
    static QString timeText(int seconds);

    // The widgets, for tests and screen readers.
    QCheckBox* enabledBox() const { return enabledToggle; }
    QLineEdit* nameField() const { return nameEdit; }
    QLineEdit* addressField() const { return addressEdit; }
    QLineEdit* userField() const { return userEdit; }
    QWidget* passwordRow() const { return passwordContainer; }
    QLineEdit* passwordField() const { return passwordEdit; }
    SegmentedControl* hourlyPicker() const { return hourlyControl; }
    StepperBox* minuteStepper() const { return minuteBox; }
    QWidget* timesArea() const { return timesContainer; }
    QList<QLabel*> timeLabels() const;
    QList<QToolButton*> timeRemoveButtons() const;
    QTimeEdit* newTimeField() const { return newTimeEdit; }
    QPushButton* addTimeButton() const { return addTime; }
    QAbstractButton* dayButton(int day) const;
    QPushButton* allDaysButton() const { return allDays; }
    QLabel* nextLine() const { return nextLabel; }
    ElidedLabel* targetLabel() const { return targetText; }
    QPushButton* chooseButton() const { return chooseTargetButton; }
    StepperBox* lengthStepper() const { return lengthBox; }
    QWidget* lastRunRow() const { return lastRunContainer; }
    QLabel* lastRunLabel() const { return lastRunText; }
    QPushButton* fetchNowButton() const { return fetchNow; }
    QPushButton* revealButton() const { return reveal; }

private:
    void build();
    void refresh();
    void refreshTimes(const QList<int>& times);
    void loadPassword();
    void storePassword(const QString& password);
    template <typename Edit> void edit(Edit&& change) { binding.change(std::forward<Edit>(change)); }

    FetchScheduler& scheduler;
    const EventsPanels& panels;
    ListBinding<FetchJob> binding;
    QList<int> shownTimes;
    bool writeFailed = false;

    QCheckBox* enabledToggle = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* userEdit = nullptr;
    QWidget* passwordContainer = nullptr;
    QLineEdit* passwordEdit = nullptr;
    SegmentedControl* hourlyControl = nullptr;
    QWidget* minuteRow = nullptr;
    StepperBox* minuteBox = nullptr;
    QWidget* timesContainer = nullptr;
    QVBoxLayout* timeRows = nullptr;
    QTimeEdit* newTimeEdit = nullptr;
    QPushButton* addTime = nullptr;
    QList<QAbstractButton*> dayButtons;
    QPushButton* allDays = nullptr;
    QLabel* nextLabel = nullptr;
    ElidedLabel* targetText = nullptr;
    QPushButton* chooseTargetButton = nullptr;
    StepperBox* lengthBox = nullptr;
    QWidget* lastRunContainer = nullptr;
    QLabel* lastRunText = nullptr;
    QPushButton* fetchNow = nullptr;
    QPushButton* reveal = nullptr;
};

} // namespace vorn
