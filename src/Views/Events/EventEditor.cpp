/*
 * Builds the form for one scheduled event and keeps it in step with the scheduler. The controls
 * hand small changes to edit(), while refresh() goes the other way: it reads the event from
 * `binding` and sets the controls from it, also whenever the scheduler reports eventsChanged.
 * build() makes the controls once, and bind() points the same form at another event. Which rows
 * show depends on the event's kind and on whether it has a one-time date. The `refreshing` flag
 * keeps values that refresh() puts into the time and date pickers from coming back as edits.
 */
#include "Views/Events/EventEditor.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Scheduling/WeekPlan.h"
#include "Views/Events/FormRows.h"
#include "Views/Events/StepperBox.h"
#include "Views/Events/TimeField.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

using Kind = ScheduledEvent::Kind;
using Start = ScheduledEvent::Start;

namespace {

// The event's time of day as the picker shows it: the start of today plus `time`.
QTime shownTime(int time) { return Clock::now().date().startOfDay().addSecs(time).time(); }

// Entries of kind none stand for no action, so the picker does not offer them.
QList<SurfaceAction> pickableActions() {
    QList<SurfaceAction> actions;
    for (const SurfaceAction& action : SurfaceAction::all())
        if (action.kind() != SurfaceAction::Kind::none) actions.append(action);
    return actions;
}


} // namespace

// build() has to come first, because refreshFavourites() fills the menu that it creates. A change
// in the saved streams also calls refresh(), since the favourites button is hidden while the list
// is empty. The event's own values arrive with bind().
EventEditor::EventEditor(EventScheduler& scheduler, StreamStore& streams, const EventsPanels& panels,
                         QWidget* parent)
    : QWidget(parent), scheduler(scheduler), streams(streams), panels(panels), binding(eventBinding(scheduler)) {
    build();
    connect(&scheduler, &EventScheduler::eventsChanged, this, &EventEditor::refresh);
    connect(&streams, &StreamStore::streamsChanged, this, [this] {
        refreshFavourites();
        refresh();
    });
    refreshFavourites();
}

// Can be called again and again to move the form to another event. refresh() runs before
// fromStart(), so the two fields already hold the new event's name and address by then.
void EventEditor::bind(const QUuid& id) {
    binding.rebind(id);
    refresh();
    FormRows::fromStart({nameEdit, addressEdit});
}

// Tells whether choose() and applyFavourite() may replace the name; any other name counts as the
// user's own and stays.
bool EventEditor::isPlaceholderName(const QString& name) { return name.isEmpty() || name == L("Nieuw event"); }

// Without an openFile function, or when it returns an empty path, the event stays as it is. The
// name follows the file only while it is a placeholder: choosing news.today.mp3 names a new event
// "news.today", as only the last suffix is dropped.
void EventEditor::choose(bool playlist) {
    const QString path = panels.openFile ? panels.openFile(window(), playlist) : QString();
    if (path.isEmpty()) return;
    edit([&path](ScheduledEvent& event) { event.path = path; });
    edit([&path](ScheduledEvent& event) {
        if (isPlaceholderName(event.name)) event.name = QFileInfo(path).completeBaseName();
    });
}

// Copies the address and playing time, and the name if the event has none of its own. The event
// keeps no link to the favourite, so later changes to the saved stream do not reach it.
void EventEditor::applyFavourite(const SavedStream& stream) {
    edit([&stream](ScheduledEvent& event) { event.path = stream.url; });
    edit([&stream](ScheduledEvent& event) {
        if (isPlaceholderName(event.name)) event.name = stream.name;
    });
    edit([&stream](ScheduledEvent& event) { event.minutes = stream.minutes; });
}

// A button's id in the group is its start's position in allStarts(), as assigned in build(), so
// both must go by that same list. The group returns the base class, hence the cast.
QRadioButton* EventEditor::startButton(Start start) const {
    return qobject_cast<QRadioButton*>(startGroup->button(int(ScheduledEvent::allStarts().indexOf(start))));
}

// Except for the time and date pickers, the Qt signals used here (clicked, textEdited, activated,
// idClicked) come from user input and not from setters. That is what lets refresh() set those
// controls without causing edits; a replacement such as toggled or textChanged would need the
// `refreshing` check.
void EventEditor::build() {
    QVBoxLayout* sections = FormRows::scrollingForm(this);

    // Name and switch.
    QVBoxLayout* rows = nullptr;
    // section() points `rows` at the layout of the section it makes, so each addWidget() on `rows`
    // goes to the section made last.
    sections->addWidget(FormRows::section({}, &rows));
    enabledToggle = new QCheckBox(L("Aan"));
    connect(enabledToggle, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ScheduledEvent& event) { event.enabled = on; }); });
    rows->addWidget(enabledToggle);
    nameEdit = new QLineEdit;
    connect(nameEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ScheduledEvent& event) { event.name = text; }); });
    rows->addWidget(FormRows::labelled(L("Naam"), nameEdit));

    // When.
    sections->addWidget(FormRows::section(L("Wanneer"), &rows));
    timeEdit = wheelGuarded(new TimeField);
    connect(timeEdit, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        // timeChanged also fires for setTime(), so without this check refresh() would write the
        // shown time back into the event.
        if (refreshing) return;
        // Stored as seconds since midnight: 07:30:15 becomes 25200 + 1800 + 15 = 27015.
        edit([&time](ScheduledEvent& event) { event.time = time.hour() * 3600 + time.minute() * 60 + time.second(); });
    });
    secondsBox = new StepperBox;
    secondsBox->setRange(0, 59);
    secondsBox->setPrefix(L("Seconden: "));
    connect(secondsBox, &StepperBox::steppedByUser, this, [this](int seconds) {
        // Replaces only the seconds within the minute: 27015 with 45 chosen gives 27015 - 15 + 45
        // = 27045, which is 07:30:45.
        edit([seconds](ScheduledEvent& event) { event.time = event.time - event.time % 60 + seconds; });
    });
    auto* timeRow = new QWidget;
    auto* timeLine = new QHBoxLayout(timeRow);
    timeLine->setContentsMargins(0, 0, 0, 0);
    timeLine->addWidget(FormRows::labelled(L("Tijd"), timeEdit));
    timeLine->addWidget(secondsBox);
    timeLine->addStretch(1);
    rows->addWidget(timeRow);

    repeatControl = new SegmentedControl;
    repeatControl->setSegments({{L("Elke week"), {}}, {L("Eenmalig"), {}}});
    connect(repeatControl, &SegmentedControl::chosenByUser, this, [this](int value) {
        // The value is the segment's position: 0 for weekly, 1 for once. An event repeats weekly
        // exactly when `once` is empty, so there is no separate flag. Choosing the second segment
        // again keeps the date already set; only an event without one starts from the present
        // moment.
        edit([value](ScheduledEvent& event) {
            if (value == 0) event.once.reset();
            else if (!event.once) event.once = Clock::now();
        });
    });
    rows->addWidget(FormRows::labelled(L("Herhaling"), repeatControl));

    dateEdit = wheelGuarded(new QDateEdit);
    dateEdit->setCalendarPopup(true);
    connect(dateEdit, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // dateChanged fires for setDate() too. refresh() puts today's date in the picker for a
        // weekly event, and without this check that would set `once` and turn the event into a
        // one-time one.
        if (refreshing) return;
        edit([&date](ScheduledEvent& event) {
            // A new date keeps the time of day that `once` had. It is taken in local time because
            // the QDateTime built below from date and time is local as well.
            const QTime time = event.once ? event.once->toLocalTime().time() : Clock::now().time();
            event.once = QDateTime(date, time);
        });
    });
    dateContainer = FormRows::labelled(L("Datum"), dateEdit);
    rows->addWidget(dateContainer);

    // The quick choices on a line of their own under the days, so that the row stays
    // within the pane at the window's minimum width.
    daysContainer = new QWidget;
    auto* dayStack = new QVBoxLayout(daysContainer);
    dayStack->setContentsMargins(0, 0, 0, 0);
    auto* dayLine = new QHBoxLayout;
    dayLine->setSpacing(4);
    dayStack->addLayout(dayLine);
    const QStringList names = WeekPlan::shortDayNames();
    for (int day = 0; day < WeekPlan::dayCount; ++day) {
        QToolButton* button = FormRows::dayToggle(names.value(day));
        // `day` is captured by value, as the loop variable is gone by the time of a click. The
        // same number is the button's position in dayButtons, which refresh() uses to check it.
        connect(button, &QToolButton::clicked, this, [this, day](bool on) {
            edit([day, on](ScheduledEvent& event) {
                if (on) event.days.insert(day);
                else event.days.remove(day);
            });
        });
        dayButtons.append(button);
        dayLine->addWidget(button);
    }
    dayLine->addStretch(1);
    allDays = FormRows::smallButton(L("Alle"));
    // Both quick choices replace the whole set, so days picked before do not linger. Days count
    // from 0, with the workdays at 0 to 4.
    connect(allDays, &QPushButton::clicked, this,
            [this] { edit([](ScheduledEvent& event) { event.days = {0, 1, 2, 3, 4, 5, 6}; }); });
    workdays = FormRows::smallButton(L("Werkdagen"));
    connect(workdays, &QPushButton::clicked, this,
            [this] { edit([](ScheduledEvent& event) { event.days = {0, 1, 2, 3, 4}; }); });
    auto* quickLine = new QHBoxLayout;
    quickLine->setSpacing(4);
    quickLine->addWidget(allDays);
    quickLine->addWidget(workdays);
    quickLine->addStretch(1);
    dayStack->addLayout(quickLine);
    rows->addWidget(daysContainer);

    // What.
    sections->addWidget(FormRows::section(L("Wat"), &rows));
    kindCombo = wheelGuarded(new QComboBox);
    for (const Kind kind : ScheduledEvent::allKinds()) kindCombo->addItem(ScheduledEvent::label(kind));
    // Entries are added in the order of allKinds(), so an index translates straight into a kind,
    // and refresh() does the reverse with indexOf().
    connect(kindCombo, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= ScheduledEvent::allKinds().size()) return;
        const Kind kind = ScheduledEvent::allKinds()[index];
        edit([kind](ScheduledEvent& event) { event.kind = kind; });
    });
    rows->addWidget(FormRows::labelled(L("Actie"), kindCombo));

    pathContainer = new QWidget;
    auto* pathLine = new QHBoxLayout(pathContainer);
    pathLine->setContentsMargins(0, 0, 0, 0);
    pathText = new ElidedLabel;
    pathText->setElideMode(Qt::ElideMiddle);
    chooseFile = new QPushButton(L("Kies…"));
    connect(chooseFile, &QPushButton::clicked, this, [this] {
        // The kind is looked up at the moment of the click, because one button serves both files
        // and playlists and the form may have been bound to another event since.
        const auto event = binding.current();
        if (event) choose(event->kind == Kind::playlist);
    });
    pathLine->addWidget(pathText, 1);
    pathLine->addWidget(chooseFile);
    rows->addWidget(pathContainer);
    fileTipLabel = FormRows::note(
        L("Tip: een vast bestand dat telkens wordt overschreven (bijv. het nieuws) wordt elke keer opnieuw gelezen."));
    rows->addWidget(fileTipLabel);

    addressContainer = new QWidget;
    auto* addressStack = new QVBoxLayout(addressContainer);
    addressStack->setContentsMargins(0, 0, 0, 0);
    addressEdit = new QLineEdit;
    addressEdit->setPlaceholderText(L("https://…"));
    // The address goes into the same `path` field that choose() fills for files and playlists, so
    // switching the kind alone does not clear what was entered.
    connect(addressEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ScheduledEvent& event) { event.path = text; }); });
    addressStack->addWidget(FormRows::labelled(L("Adres"), addressEdit));
    favourites = new QPushButton(L("Kies een favoriet"));
    favourites->setMenu(new QMenu(favourites));
    auto* favouriteLine = new QHBoxLayout;
    favouriteLine->addWidget(favourites);
    favouriteLine->addStretch(1);
    addressStack->addLayout(favouriteLine);
    minutesBox = new StepperBox;
    minutesBox->setRange(1, 720);
    minutesBox->setPrefix(L("Speelduur: "));
    minutesBox->setSuffix(L(" min"));
    // steppedByUser carries the new value; refresh() fills the box through show() instead.
    connect(minutesBox, &StepperBox::steppedByUser, this,
            [this](int minutes) { edit([minutes](ScheduledEvent& event) { event.minutes = minutes; }); });
    auto* minutesLine = new QHBoxLayout;
    minutesLine->addWidget(minutesBox);
    minutesLine->addStretch(1);
    addressStack->addLayout(minutesLine);
    rows->addWidget(addressContainer);

    trafficLabel = FormRows::note(
        L("Maakt op het moment zelf een bericht met de stem uit Instellingen → Algemeen → Verkeersinformatie (met de "
          "provincie en filelengte van het verkeersvenster). Geen files: kort melden of overslaan, ook daar in te "
          "stellen."));
    rows->addWidget(trafficLabel);

    actionCombo = wheelGuarded(new QComboBox);
    // Each entry carries its action's code as item data. The event stores that code and not a
    // position, so it does not depend on the order of the list.
    for (const SurfaceAction& action : pickableActions()) actionCombo->addItem(action.label(), action.code());
    connect(actionCombo, &QComboBox::activated, this, [this](int index) {
        const QString code = actionCombo->itemData(index).toString();
        if (!code.isEmpty()) edit([&code](ScheduledEvent& event) { event.code = code; });
    });
    actionContainer = FormRows::labelled(L("Knop"), actionCombo);
    rows->addWidget(actionContainer);

    startContainer = new QWidget;
    auto* startStack = new QVBoxLayout(startContainer);
    startStack->setContentsMargins(0, 0, 0, 0);
    startStack->addWidget(new QLabel(L("Start")));
    startGroup = new QButtonGroup(this);
    for (int i = 0; i < ScheduledEvent::allStarts().size(); ++i) {
        auto* button = new QRadioButton(menuText(ScheduledEvent::label(ScheduledEvent::allStarts()[i])));
        startGroup->addButton(button, i);
        startStack->addWidget(button);
    }
    connect(startGroup, &QButtonGroup::idClicked, this, [this](int index) {
        // value() gives a default Start for an index outside the list instead of reading past its
        // end.
        const Start start = ScheduledEvent::allStarts().value(index);
        edit([start](ScheduledEvent& event) { event.start = start; });
    });
    inLiveToggle = new QCheckBox(L("Ook starten als Vorn op live staat"));
    connect(inLiveToggle, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](ScheduledEvent& event) { event.inLive = on; }); });
    startStack->addWidget(inLiveToggle);
    startStack->addWidget(
        FormRows::note(L("Uit: op live wordt het alleen als volgende klaargezet, zodat jij bepaalt wanneer het start.")));
    rows->addWidget(startContainer);
    sections->addStretch(1);
}

// Rebuilds the whole menu. clear() deletes the old actions, which the menu owns, and their
// connections go with them, so repeated calls do not pile up handlers.
void EventEditor::refreshFavourites() {
    QMenu* menu = favourites->menu();
    menu->clear();
    for (const SavedStream& stream : streams.streams()) {
        QAction* item = menu->addAction(menuText(stream.name));
        // The handler keeps the id and not the loop's reference, which would not outlive this
        // call. If no stream has that id any more when the entry is chosen, the event stays
        // unchanged.
        const QUuid id = stream.id;
        connect(item, &QAction::triggered, this, [this, id] {
            // The favourite as the store holds it when it is chosen.
            for (const SavedStream& saved : streams.streams())
                if (saved.id == id) return applyFavourite(saved);
        });
    }
}

// Brings the controls in line with the bound event. When there is no such event, the form keeps
// what it showed. The flag has to be cleared on every way out once it is set, or later changes to
// the time and date would be ignored; hence the only early return comes before it.
void EventEditor::refresh() {
    const auto found = binding.current();
    if (!found) return;
    const ScheduledEvent& event = *found;
    refreshing = true;
    if (enabledToggle->isChecked() != event.enabled) enabledToggle->setChecked(event.enabled);
    FormRows::show(nameEdit, event.name);
    // Sets the time only when it differs, so a refresh for another reason leaves the field alone
    // while the user is typing in it.
    if (timeEdit->time() != shownTime(event.time)) timeEdit->setTime(shownTime(event.time));
    secondsBox->show(event.time % 60);
    repeatControl->setChosen(event.once ? 1 : 0);
    // The date row and the day row exclude each other: one-time events show the first, weekly ones
    // the second.
    dateContainer->setVisible(event.once.has_value());
    daysContainer->setVisible(!event.once);
    // A weekly event has no date, so the hidden picker gets today's, ready for a switch to
    // one-time.
    const QDate date = (event.once ? event.once->toLocalTime() : Clock::now()).date();
    if (dateEdit->date() != date) dateEdit->setDate(date);
    for (int day = 0; day < dayButtons.size(); ++day) dayButtons[day]->setChecked(event.days.contains(day));

    kindCombo->setCurrentIndex(int(ScheduledEvent::allKinds().indexOf(event.kind)));
    const bool pathKind = event.kind == Kind::file || event.kind == Kind::playlist;
    // Rows for other kinds are hidden, not emptied, and are still filled below, so they are up to
    // date when the kind changes.
    pathContainer->setVisible(pathKind);
    const QString fileName = QFileInfo(event.path).fileName();
    pathText->setFullText(event.path.isEmpty() ? L("Geen bestand gekozen") : fileName);
    setTextColor(pathText, event.path.isEmpty() ? grey(0.6) : palette().color(QPalette::WindowText));
    fileTipLabel->setVisible(event.kind == Kind::file);
    addressContainer->setVisible(event.kind == Kind::stream);
    FormRows::show(addressEdit, event.path);
    favourites->setVisible(!streams.streams().isEmpty());
    minutesBox->show(event.minutes);
    trafficLabel->setVisible(event.kind == Kind::traffic);
    actionContainer->setVisible(event.kind == Kind::action);
    // A code no entry stands for stays stored; the picker then shows none.
    actionCombo->setCurrentIndex(actionCombo->findData(event.code));
    // The choice of start is offered only for kinds that add items.
    startContainer->setVisible(ScheduledEvent::addsItems(event.kind));
    // Checking one radio button unchecks the others in its exclusive group, and setChecked() does
    // not emit idClicked, so this causes no edit.
    startButton(event.start)->setChecked(true);
    if (inLiveToggle->isChecked() != event.inLive) inLiveToggle->setChecked(event.inLive);
    refreshing = false;
}

} // namespace vorn
