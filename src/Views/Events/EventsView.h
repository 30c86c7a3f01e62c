#pragma once

#include "Playout/Stored/StreamStore.h"
#include "Scheduling/EventScheduler.h"
#include "Scheduling/FetchScheduler.h"
#include "Views/Events/EventsPanels.h"
#include "Views/Kit/OneLineLabel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace vorn {

class EventEditor;
class EventListModel;
class FetchView;
class SegmentedControl;

// The events window's content: the tab "Tijdgestuurde acties" with the timed events in
// display order, their buttons, the next event as the scheduler last published it and the
// editor of the selected event; and the tab "Bestanden ophalen". It keeps no copy of any
// record: every change is one assignment of the whole list to its scheduler. Main thread.
class EventsView : public QWidget {
    Q_OBJECT
public:
    static inline const QString tabKey = QStringLiteral("events.tab");

    EventsView(QWidget* parent = nullptr);
    EventsView(EventScheduler& scheduler, FetchScheduler& fetcher, StreamStore& streams, EventsPanels panels = {},
               QWidget* parent = nullptr);

    // At least this, or what the panes need in the language in force where that is more.
    static constexpr QSize leastSize{820, 480};
    QSize minimumSizeHint() const override;

    // 1: the fetch tab; any other stored value: the timed actions.
    static int storedTab();
    int tab() const;
    void setTab(int tab);

    const std::optional<QUuid>& selection() const { return selected; }
    void select(const std::optional<QUuid>& id);
    void addEvent();
    void removeSelected();
    void duplicateSelected();
    // "Volgende: HH:mm title" of the scheduler's published next event; empty when none.
    QString nextLine() const;

    // The widgets, for tests and screen readers.
    SegmentedControl* tabPicker() const { return tabs; }
    QListView* list() const { return eventList; }
    EventListModel* model() const { return rows; }
    QToolButton* addButton() const { return add; }
    QToolButton* removeButton() const { return remove; }
    QPushButton* duplicateButton() const { return duplicate; }
    QLabel* nextLabel() const { return next; }
    QStackedWidget* pane() const { return rightPane; }
    EventEditor* editor() const { return eventEditor; }
    // The fetch tab while it shows; it is made anew, with no selection, each time.
    FetchView* fetchView() const;

private:
    QWidget* buildActions();
    void showTab(int tab);
    void listChanged();
    void showSelection();
    void showNext();
    void append(ScheduledEvent event);

    EventScheduler& scheduler;
    FetchScheduler& fetcher;
    StreamStore& streams;
    EventsPanels panels;
    EventListModel* rows;
    std::optional<QUuid> selected;
    bool restoring = false;
    SegmentedControl* tabs = nullptr;
    QStackedWidget* body = nullptr;
    QWidget* actions = nullptr;
    QPointer<FetchView> fetch;
    QListView* eventList = nullptr;
    QToolButton* add = nullptr;
    QToolButton* remove = nullptr;
    QPushButton* duplicate = nullptr;
    OneLineLabel* next = nullptr;
    QStackedWidget* rightPane = nullptr;
    QWidget* empty = nullptr;
    EventEditor* eventEditor = nullptr;
};

} // namespace vorn
