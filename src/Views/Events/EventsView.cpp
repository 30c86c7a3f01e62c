/*
 * Lays out the events window as two tabs: timed events, with a list beside an editor, and the
 * fetching page. The selected event is held as an id in `selected`, and the list, the buttons and
 * the right pane are all set from it by `showSelection`. Adding, removing and duplicating change a
 * copy of the scheduler's list and hand it back; the model then resets and the selection is looked
 * up again. The tab choice is kept in the settings.
 */
#include "Views/Events/EventsView.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Views/Events/EventEditor.h"
#include "Views/Events/EventListModel.h"
#include "Views/Events/ExplanationPane.h"
#include "Views/Events/FetchView.h"
#include "Views/Events/SwitchRowDelegate.h"
#include "Views/Kit/LeastSizeBox.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// The empty braces leave every panel at its default, so this window uses the real file dialogs.
EventsView::EventsView(QWidget* parent)
    : EventsView(EventScheduler::shared(), FetchScheduler::shared(), StreamStore::shared(), {}, parent) {}

// The steps at the end depend on the earlier ones: `showTab` needs the actions page in the stack,
// and `showSelection` needs the list, the buttons and the right pane that `buildActions` makes.
EventsView::EventsView(EventScheduler& scheduler, FetchScheduler& fetcher, StreamStore& streams, EventsPanels panels,
                       QWidget* parent)
    : QWidget(parent), scheduler(scheduler), fetcher(fetcher), streams(streams), panels(std::move(panels)),
      rows(new EventListModel(scheduler, this)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    tabs = new SegmentedControl;
    tabs->setSegments({{L("Tijdgestuurde acties"), {}}, {L("Bestanden ophalen"), {}}});
    tabs->setFixedWidth(360);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 8, 0, 8);
    tabRow->addStretch(1);
    tabRow->addWidget(tabs);
    tabRow->addStretch(1);
    stack->addLayout(tabRow);
    stack->addWidget(divider());
    body = new QStackedWidget;
    actions = buildActions();
    body->addWidget(actions);
    stack->addWidget(body, 1);

    connect(tabs, &SegmentedControl::chosenByUser, this, &EventsView::setTab);
    connect(&scheduler, &EventScheduler::upcomingChanged, this, &EventsView::showNext);
    // Follows the model instead of the scheduler, so the new row order is in place when the
    // selection is looked up. Connected after `buildActions` has given the model to the list view:
    // Qt calls slots in the order of connection, so the view has dropped its own selection before
    // `listChanged` puts it back.
    connect(rows, &QAbstractItemModel::modelReset, this, &EventsView::listChanged);
    showTab(storedTab());
    showSelection();
    showNext();
}

// The layout's own minimum still counts where it is larger than `leastSize`, for width and height
// separately.
QSize EventsView::minimumSizeHint() const { return QWidget::minimumSizeHint().expandedTo(leastSize); }

// A stored value other than 1 falls back to the first tab.
int EventsView::storedTab() { return Settings::integer(tabKey, 0) == 1 ? 1 : 0; }

int EventsView::tab() const { return tabs->chosen(); }

FetchView* EventsView::fetchView() const { return fetch.data(); }

// The path for a choice by the user, and the one that stores it; the constructor calls `showTab`
// directly and so leaves the setting untouched.
void EventsView::setTab(int tab) {
    Settings::setInteger(tabKey, tab);
    showTab(tab == 1 ? 1 : 0);
}

void EventsView::showTab(int tab) {
    tabs->setChosen(tab);
    if (tab == 1) {
        // Made anew each time it shows, so it opens with no selection.
        delete fetch;
        fetch = new FetchView(fetcher, panels);
        body->addWidget(fetch);
        body->setCurrentWidget(fetch);
    } else {
        // The actions page is made current before the fetching page is deleted, so the stack does
        // not have to pick a replacement itself. The actions page and its editor stay alive across
        // tab changes.
        body->setCurrentWidget(actions);
        delete fetch;
    }
}

// Builds the first tab: list, button bar and next-event line on the left, explanation or editor on
// the right. It needs `rows` to exist and fills the member pointers that `showSelection` and
// `showNext` use.
QWidget* EventsView::buildActions() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);

    auto* left = new QWidget;
    auto* leftStack = new QVBoxLayout(left);
    leftStack->setContentsMargins(0, 0, 0, 0);
    leftStack->setSpacing(0);
    eventList = new QListView;
    eventList->setModel(rows);
    eventList->setItemDelegate(new SwitchRowDelegate(eventList));
    eventList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are as wide as the list: laid out again when it narrows, so no sideways scrolling.
    eventList->setResizeMode(QListView::Adjust);
    eventList->setFrameShape(QFrame::NoFrame);
    leftStack->addWidget(eventList, 1);
    leftStack->addWidget(divider());
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    add = new QToolButton;
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), grey(0.85)));
    add->setAccessibleName(L("Nieuw event"));
    add->setAutoRaise(true);
    remove = new QToolButton;
    remove->setIcon(SymbolIcon::icon(QStringLiteral("minus"), grey(0.85)));
    remove->setAccessibleName(L("Verwijder event"));
    remove->setAutoRaise(true);
    duplicate = new QPushButton(L("Dupliceer"));
    duplicate->setFlat(true);
    bar->addWidget(add);
    bar->addWidget(remove);
    bar->addWidget(duplicate);
    bar->addStretch(1);
    leftStack->addLayout(bar);
    // A long title ends in an ellipsis; the whole line is its hover help.
    next = new OneLineLabel;
    next->setContentsMargins(8, 0, 8, 8);
    QFont caption = next->font();
    // The line is set at 85% of the normal size but not below 6 points: 10 becomes 8.5, while 6.5
    // would become 5.525 and is held at 6. A font sized in pixels reports -1 and also gets 6.
    caption.setPointSizeF(std::max(6.0, caption.pointSizeF() * 0.85));
    next->setFont(caption);
    setTextColor(next, Theme::ready());
    leftStack->addWidget(next);
    // Each pane at least as wide as its own figure, wider where its content needs it.
    split->addWidget(new LeastSizeBox(left, {320, 0}));

    rightPane = new QStackedWidget;
    empty = new ExplanationPane(
        L("Tijdgestuurde acties"),
        {L("Bijvoorbeeld het nieuws elk uur om :00 met een harde start, een programma op zaterdag 14:00 als stream, "
           "of om 23:00 naar automatisch."),
         L("Een harde start wordt 40 seconden vooraf geladen en start precies op tijd; wat er speelt fadet weg. Een "
           "zachte start komt als volgende en begint na het lopende item.")});
    eventEditor = new EventEditor(scheduler, streams, panels);
    rightPane->addWidget(empty);
    rightPane->addWidget(eventEditor);
    split->addWidget(new LeastSizeBox(rightPane, {460, 0}));
    // Only the right pane has a stretch factor, so it takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({380, 600});

    connect(add, &QToolButton::clicked, this, &EventsView::addEvent);
    connect(remove, &QToolButton::clicked, this, &EventsView::removeSelected);
    connect(duplicate, &QPushButton::clicked, this, &EventsView::duplicateSelected);
    // The selection, not the current row: a list given the focus makes its first row
    // current without selecting it.
    connect(eventList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Set while `showSelection` changes the list itself; without this check that change would
        // come back as a user's choice and call `select` again.
        if (restoring) return;
        const QModelIndexList chosen = eventList->selectionModel()->selectedIndexes();
        select(chosen.isEmpty() ? std::nullopt : rows->id(chosen.constFirst().row()));
    });
    return split;
}

// The editor is bound only when the id differs from the one it holds, so choosing the same event
// again does not rebind it. Clearing the selection leaves the editor bound, hidden behind the
// explanation pane.
void EventsView::select(const std::optional<QUuid>& id) {
    selected = id;
    if (id && *id != eventEditor->boundID()) eventEditor->bind(*id);
    showSelection();
}

void EventsView::append(ScheduledEvent event) {
    // Read before the event is moved into the list. Selecting comes last, because `showSelection`
    // can find a row only for an event the model already holds.
    const QUuid id = event.id;
    QList<ScheduledEvent> events = scheduler.events();
    events.append(std::move(event));
    scheduler.setEvents(std::move(events));
    select(id);
}

void EventsView::addEvent() {
    ScheduledEvent event;
    event.name = L("Nieuw event");
    const QDateTime now = Clock::now().toLocalTime();
    // A new event falls on the next whole hour: at 14:20 it gets 15 * 3600 = 54000, and after
    // 23:00 the remainder wraps it to 0, midnight. Without a valid clock reading, 11 stands in and
    // gives 12:00.
    const int hour = now.isValid() ? now.time().hour() : 11;
    event.time = (hour + 1) % 24 * 3600;
    append(std::move(event));
}

void EventsView::removeSelected() {
    if (selected) {
        QList<ScheduledEvent> events = scheduler.events();
        events.removeIf([this](const ScheduledEvent& event) { return event.id == *selected; });
        scheduler.setEvents(std::move(events));
    }
    // Cleared after the list is stored, since the removal compares against `selected`. A reset in
    // between finds no row for the old id and shows the explanation pane.
    select(std::nullopt);
}

void EventsView::duplicateSelected() {
    if (!selected) return;
    for (const ScheduledEvent& event : scheduler.events())
        if (event.id == *selected) {
            ScheduledEvent copy = event;
            // Rows are looked up by id, so a copy that kept the old one would lead back to the
            // original. The other settings, including the switch, are carried over.
            copy.id = QUuid::createUuid();
            copy.name += L(" (kopie)");
            // Returning here ends the loop at once, which matters because `append` replaces the
            // list being walked.
            return append(std::move(copy));
        }
}

QString EventsView::nextLine() const {
    const auto& upcoming = scheduler.upcoming();
    if (!upcoming) return {};
    // Both texts go into a single arg call, so a "%1" typed in an event's name stays as it is and
    // is not filled in.
    return L("Volgende: %1 %2").arg(TimeFormat::wallMinutes(upcoming->at), EventListModel::title(upcoming->event));
}

// With nothing upcoming the label is hidden, so it takes no room under the buttons.
void EventsView::showNext() {
    const QString line = nextLine();
    next->setLine(line);
    next->setToolTip(plainToolTip(line));
    next->setVisible(!line.isEmpty());
}

void EventsView::listChanged() { showSelection(); }

// Brings list, buttons and right pane in line with `selected`, without changing it. An id the
// model no longer holds gives row -1, treated like no selection in the list and the pane.
void EventsView::showSelection() {
    const int row = selected ? rows->row(*selected) : -1;
    restoring = true;
    // Looked up by id each time, so the highlight follows an event whose new time or name has
    // moved it to another row.
    if (row >= 0) eventList->setCurrentIndex(rows->index(row));
    else eventList->selectionModel()->clear();
    restoring = false;
    remove->setEnabled(selected.has_value());
    duplicate->setEnabled(selected.has_value());
    rightPane->setCurrentWidget(row >= 0 ? static_cast<QWidget*>(eventEditor) : empty);
}

} // namespace vorn
