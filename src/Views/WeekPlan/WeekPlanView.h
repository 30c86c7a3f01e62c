#pragma once

#include "Scheduling/PlaylistGenerator.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vorn {

class ClockStore;
class LabelledStepper;
class Library;
class Station;
class WeekPlanGrid;
class WeekPlanStore;

// The week plan's mode of the generator window: the grid painted with a brush, days
// copied onto others, the default clock and the automatic top-up, and a block built from
// the plan for a chosen day and hour, previewed, then appended to the playlist or saved as
// an m3u8 file. Every change of the plan is a write of the store, which saves it.
class WeekPlanView : public QWidget {
    Q_OBJECT
public:
    // Asks where to save the list, with the suggested file name; none when cancelled.
    using SaveDialog = std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName)>;

    WeekPlanView(Station& station, WeekPlanStore& store, ClockStore& clocks, Library& library,
                 SaveDialog saveDialog = {}, QWidget* parent = nullptr);

    // The chosen day at the chosen hour in local time: in a clock-change gap the next time
    // that exists, in a repeated hour the first of the two.
    static QDateTime startOf(const QDate& day, int hour);
    QDateTime startDate() const;
    // "Playlist 2027-01-02 07u.m3u8"
    static QString suggestedName(const QDateTime& start);

    void generate();
    void apply();
    void saveM3U();
    void copyDay(int from, const QList<int>& onto);

    const std::optional<GeneratorResult>& result() const { return preview; }
    const std::optional<QString>& message() const { return shownMessage; }
    const std::optional<QUuid>& brush() const { return brushClock; }

    WeekPlanGrid* grid() const { return plan; }
    QComboBox* brushPicker() const { return brushBox; }
    QToolButton* copyMenu() const { return copyButton; }
    QComboBox* defaultClockPicker() const { return defaultBox; }
    QCheckBox* autoFillBox() const { return autoFill; }
    LabelledStepper* leadStepper() const { return lead; }
    QDateEdit* dayPicker() const { return dayEdit; }
    QComboBox* hourPicker() const { return hourBox; }
    LabelledStepper* hoursStepper() const { return hours; }
    QPushButton* generateButton() const { return generateAction; }
    QToolButton* useMenu() const { return useButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGridPane();
    QWidget* buildSidePanel();
    void refreshClockChoices();
    void refreshPlanning();
    void refreshActions();
    void showPreview();

    Station& station;
    WeekPlanStore& store;
    ClockStore& clocks;
    Library& library;
    SaveDialog saveDialog;

    std::optional<QUuid> brushClock;
    std::optional<GeneratorResult> preview;
    QDateTime previewStart;
    std::optional<QString> shownMessage;

    WeekPlanGrid* plan;
    QComboBox* brushBox;
    QLabel* swatch;
    QToolButton* copyButton;
    QComboBox* defaultBox;
    QCheckBox* autoFill;
    LabelledStepper* lead;
    QDateEdit* dayEdit;
    QComboBox* hourBox;
    LabelledStepper* hours;
    QPushButton* generateAction;
    QToolButton* useButton;
    QLabel* messageLine;
    QVBoxLayout* previewArea;
    QWidget* previewShown = nullptr;
    bool filling = false; // the pickers are being filled: their signals are not choices
};

} // namespace vorn
