#pragma once

#include "Scheduling/FetchScheduler.h"
#include "Views/Events/EventsPanels.h"

#include <QHash>
#include <QUuid>
#include <QWidget>
#include <optional>

class QListView;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace vorn {

class FetchEditor;
class FetchListModel;

// The tab "Bestanden ophalen": the fetch jobs in their stored order with their switches
// and outcomes, "+" and "−", and the editor of the selected job or an explanation. It
// starts with no selection. Main thread.
class FetchView : public QWidget {
    Q_OBJECT
public:
    FetchView(FetchScheduler& scheduler, const EventsPanels& panels, QWidget* parent = nullptr);

    const std::optional<QUuid>& selection() const { return selected; }
    void select(const std::optional<QUuid>& id);
    void addJob();
    void removeSelected();

    // The widgets, for tests and screen readers.
    QListView* list() const { return jobList; }
    FetchListModel* model() const { return rows; }
    QToolButton* addButton() const { return add; }
    QToolButton* removeButton() const { return remove; }
    FetchEditor* editor() const { return jobEditor; }
    QStackedWidget* pane() const { return rightPane; }
    // The progress indicator on the row of a running job; none for the others.
    QProgressBar* progressIndicator(const QUuid& id) const { return indicators.value(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listChanged();
    void showSelection();
    void placeIndicators();

    FetchScheduler& scheduler;
    FetchListModel* rows;
    std::optional<QUuid> selected;
    bool restoring = false;
    QHash<QUuid, QProgressBar*> indicators;
    QListView* jobList = nullptr;
    QToolButton* add = nullptr;
    QToolButton* remove = nullptr;
    QStackedWidget* rightPane = nullptr;
    QWidget* explanation = nullptr;
    FetchEditor* jobEditor = nullptr;
};

} // namespace vorn
