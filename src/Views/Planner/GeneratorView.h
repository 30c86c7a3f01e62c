#pragma once

#include "Scheduling/PlaylistGenerator.h"
#include "Views/WeekPlan/WeekPlanView.h"

#include <QDateTime>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace vorn {

class ClockEditor;
class ClockListView;
class ClockStore;
class GeneratorOptions;
class Library;
class SegmentedControl;
class Station;

// The playlist generator's window: in the clock mode the clock list, the chosen clock and
// the generate panel, where a press makes a preview of a block that starts where the
// running playlist ends, and a second press puts it into the playlist, after what is
// still to play or in place of the pending items; in the other mode the week plan. The
// window owns no records: clocks are the store's, the options the settings'.
class GeneratorView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The randomness of the generator; by default seeded from the system.
        std::optional<PlaylistGenerator::RandomSource> random;
        // Where the week plan's save asks for its file; by default a save dialog.
        WeekPlanView::SaveDialog saveDialog;
    };

    GeneratorView(Station& station, ClockStore& clocks, WeekPlanStore& weekPlan, Library& library,
                  Options options = {}, QWidget* parent = nullptr);

    // At least this, or what the panes need in the language in force where that is more.
    static constexpr QSize leastSize{1180, 600};
    QSize minimumSizeHint() const override;

    // The clock the window works on: the chosen one, or the first when none is chosen.
    std::optional<int> clockIndex() const;
    const std::optional<QUuid>& selectedID() const { return selected; }
    void select(const std::optional<QUuid>& id);
    const std::optional<GeneratorResult>& result() const { return preview; }
    const QDateTime& resultStart() const { return previewStart; }
    const std::optional<QString>& message() const { return shownMessage; }

    void generate();
    void apply();

    SegmentedControl* modePicker() const { return picker; }
    QStackedWidget* modes() const { return modeStack; }
    WeekPlanView* weekPlan() const { return weekPlanView; }
    ClockListView* clockList() const { return list; }
    ClockEditor* clockEditor() const { return clockEditorView; }
    QStackedWidget* editorPane() const { return editor; }
    GeneratorOptions* options() const { return optionsView; }
    QPushButton* generateButton() const { return generateAction; }
    QPushButton* applyButton() const { return applyAction; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildClockMode();
    QWidget* buildClockList();
    QWidget* buildEditorPane();
    QWidget* buildGeneratePanel();
    void showMode(int mode);
    void clockModeAppeared();
    void refreshClockList();
    void refreshEditor();
    void refreshPanel();
    void showPreview();

    Station& station;
    ClockStore& clocks;
    Library& library;
    PlaylistGenerator::RandomSource random;

    std::optional<QUuid> selected;
    std::optional<GeneratorResult> preview;
    QDateTime previewStart;
    std::optional<QString> shownMessage;

    SegmentedControl* picker;
    QStackedWidget* modeStack;
    WeekPlanView* weekPlanView;
    ClockListView* list = nullptr;
    QStackedWidget* editor = nullptr;
    ClockEditor* clockEditorView = nullptr;
    GeneratorOptions* optionsView = nullptr;
    QPushButton* generateAction = nullptr;
    QPushButton* applyAction = nullptr;
    QLabel* messageLine = nullptr;
    QVBoxLayout* previewArea = nullptr;
    QWidget* previewShown = nullptr;
    bool listing = false; // the list is shown the window's choice: its signal is no new choice
};

} // namespace vorn
