/*
 * Turns one fetch job into a form and each user action into a change of that job in the
 * scheduler's list. bind() chooses the job, loads its password and fills the form; after that the
 * controls' handlers call edit(), which goes through the binding. The scheduler's jobsChanged and
 * runningChanged signals lead back to refresh(), which copies the job into the widgets. The
 * handlers listen to signals of user input, so that filling the form does not count as an edit.
 * The password stays outside this loop: it travels directly between its field and the keychain.
 */
#include "Views/Events/FetchEditor.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/TimeFormat.h"
#include "Scheduling/WeekPlan.h"
#include "Views/Events/FormRows.h"
#include "Views/Events/StepperBox.h"
#include "Views/Events/TimeField.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

// Pads with zeros to at least two digits: 7 gives "07", 30 stays "30".
QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }


} // namespace

// Both the scheduler and the panels are kept as references, so they must outlive the editor. No
// job is chosen here: that is left to bind().
FetchEditor::FetchEditor(FetchScheduler& scheduler, const EventsPanels& panels, QWidget* parent)
    : QWidget(parent), scheduler(scheduler), panels(panels), binding(jobBinding(scheduler)) {
    // Before the connections, since refresh() uses the widgets that build() creates.
    build();
    connect(&scheduler, &FetchScheduler::jobsChanged, this, &FetchEditor::refresh);
    connect(&scheduler, &FetchScheduler::runningChanged, this, &FetchEditor::refresh);
}

// Seconds within the minute are dropped: 34259 / 3600 gives 9 and (34259 / 60) % 60 = 570 % 60
// gives 30, so the text is "09:30".
QString FetchEditor::timeText(int seconds) { return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits((seconds / 60) % 60); }

// The binding moves first, because loadPassword() and refresh() both read the job through it. In
// the other order they would show the previous job's values under the new selection.
void FetchEditor::bind(const QUuid& id) {
    binding.rebind(id);
    loadPassword();
    refresh();
    FormRows::fromStart({nameEdit, addressEdit});
}

// Reading never writes: a password the keyring cannot hand over (not UTF-8, a keyring
// that does not answer) shows as an empty field and stays stored as it is.
void FetchEditor::loadPassword() {
    const auto job = binding.current();
    // Without a job or a readable password this is an empty string, which also wipes the password
    // of the job that was bound before.
    const QString password = job ? Keychain::read(job->passwordAccount()).password.value_or(QString()) : QString();
    // setText() does not emit textEdited, the signal that storePassword() is connected to; this is
    // what keeps loading from writing.
    passwordEdit->setText(password);
}

// A keyring that cannot be written is named once in the log (without the password) until
// a write succeeds again: otherwise the job would fail its login later without a trace.
void FetchEditor::storePassword(const QString& password) {
    const auto job = binding.current();
    if (!job) return;
    // Runs for each edit of the field, not once at the end: typing "abc" writes "a", "ab" and
    // "abc" in turn to the same account.
    const bool stored = Keychain::write(password, job->passwordAccount());
    if (!stored && !writeFailed)
        AppLog::shared().log(AppLog::Kind::warning,
                             L("Wachtwoord van “%1” niet bewaard: de sleutelbos is niet bereikbaar").arg(job->name));
    // Kept per editor and not per job: after a failure with one job, a failure with the next job
    // is not logged either, until some write succeeds.
    writeFailed = !stored;
}

void FetchEditor::chooseTarget() {
    const auto job = binding.current();
    // The panel callback may be unset; then the button does nothing.
    if (!job || !panels.saveFile) return;
    const QString chosen = panels.saveFile(window(), job->targetURL().toLocalFile());
    // An empty answer leaves the stored target as it was.
    if (chosen.isEmpty()) return;
    edit([&chosen](FetchJob& edited) { edited.target = chosen; });
}

// Finds the labels by the object name that refreshTimes() gives them, which keeps out the
// container's other labels. The search goes down into the row widgets. The name here and the one
// there must stay equal; the same holds for the remove buttons below.
QList<QLabel*> FetchEditor::timeLabels() const {
    return timesContainer->findChildren<QLabel*>(QStringLiteral("fixedTime"));
}

QList<QToolButton*> FetchEditor::timeRemoveButtons() const {
    return timesContainer->findChildren<QToolButton*>(QStringLiteral("removeTime"));
}

// QList::value() gives a null pointer for a day outside the list, such as -1, instead of failing.
QAbstractButton* FetchEditor::dayButton(int day) const { return dayButtons.value(day); }

// Creates all widgets once; refresh() later only fills, shows and hides them, apart from the rows
// of fixed times. Each call of section() points rows at the new section's layout, so what follows
// it lands in that section.
void FetchEditor::build() {
    QVBoxLayout* sections = FormRows::scrollingForm(this);

    QVBoxLayout* rows = nullptr;
    sections->addWidget(FormRows::section({}, &rows));
    enabledToggle = new QCheckBox(L("Aan"));
    // clicked and not toggled: setChecked() in refresh() emits toggled but never clicked, so
    // showing a job does not write it back. The day buttons rely on the same difference.
    connect(enabledToggle, &QCheckBox::clicked, this, [this](bool on) { edit([on](FetchJob& job) { job.enabled = on; }); });
    rows->addWidget(enabledToggle);
    // Makes a text row tied to one string member of the job, passed as a member pointer. rows is
    // captured by value at this point, so the helper adds to the first section even if it were
    // called after rows has moved on.
    const auto textField = [this, rows](const QString& label, const QString& placeholder, QString FetchJob::*field) {
        auto* line = new QLineEdit;
        line->setPlaceholderText(placeholder);
        // textEdited fires for the user's input only, not for a text set by the program.
        connect(line, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { edit([&](FetchJob& job) { job.*field = text; }); });
        rows->addWidget(FormRows::labelled(label, line));
        return line;
    };
    nameEdit = textField(L("Naam"), {}, &FetchJob::name);
    addressEdit = textField(L("Adres"), L("https://…/nieuws.mp3"), &FetchJob::url);
    userEdit = textField(L("Gebruiker"), L("leeg = geen inlog"), &FetchJob::user);
    passwordEdit = new QLineEdit;
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    connect(passwordEdit, &QLineEdit::textEdited, this, &FetchEditor::storePassword);
    passwordContainer = FormRows::labelled(L("Wachtwoord"), passwordEdit);
    rows->addWidget(passwordContainer);

    sections->addWidget(FormRows::section(L("Wanneer"), &rows));
    hourlyControl = new SegmentedControl;
    // The order is a rule: index 0 means hourly, both in the handler below and where refresh()
    // calls setChosen().
    hourlyControl->setSegments({{L("Elk uur"), {}}, {L("Op vaste tijden"), {}}});
    connect(hourlyControl, &SegmentedControl::chosenByUser, this,
            [this](int index) { edit([index](FetchJob& job) { job.hourly = index == 0; }); });
    rows->addWidget(FormRows::labelled(L("Ophalen"), hourlyControl));
    minuteBox = new StepperBox;
    minuteBox->setRange(0, 59);
    minuteBox->setDigits(2);
    minuteBox->setPrefix(L("Om :"));
    connect(minuteBox, &StepperBox::steppedByUser, this,
            [this](int minute) { edit([minute](FetchJob& job) { job.minute = minute; }); });
    minuteRow = new QWidget;
    auto* minuteLine = new QHBoxLayout(minuteRow);
    minuteLine->setContentsMargins(0, 0, 0, 0);
    minuteLine->addWidget(minuteBox);
    minuteLine->addStretch(1);
    rows->addWidget(minuteRow);

    timesContainer = new QWidget;
    auto* timesStack = new QVBoxLayout(timesContainer);
    timesStack->setContentsMargins(0, 0, 0, 0);
    timeRows = new QVBoxLayout;
    timesStack->addLayout(timeRows);
    newTimeEdit = wheelGuarded(new TimeField);
    newTimeEdit->setTime(Clock::now().date().startOfDay().addSecs(32400).time());
    addTime = new QPushButton(L("Toevoegen"));
    connect(addTime, &QPushButton::clicked, this, [this] {
        const QTime time = newTimeEdit->time();
        // Seconds after midnight, in whole minutes: 14:30 gives 14 * 3600 + 30 * 60 = 52200.
        const int value = time.hour() * 3600 + time.minute() * 60;
        edit([value](FetchJob& job) {
            // A time already in the list is not added twice. New times go at the end; the order on
            // screen comes from the sorting in refreshTimes().
            if (!job.times.contains(value)) job.times.append(value);
        });
    });
    auto* addLine = new QHBoxLayout;
    addLine->addWidget(FormRows::labelled(L("Tijd"), newTimeEdit));
    addLine->addWidget(addTime);
    addLine->addStretch(1);
    timesStack->addLayout(addLine);
    rows->addWidget(timesContainer);

    auto* dayLine = new QHBoxLayout;
    dayLine->setSpacing(4);
    const QStringList names = WeekPlan::shortDayNames();
    // The loop counter is at once the day number stored in the job, the index of its name and its
    // position in dayButtons. refresh() and dayButton() depend on the three being equal, so the
    // buttons must be appended in this order.
    for (int day = 0; day < WeekPlan::dayCount; ++day) {
        QToolButton* button = FormRows::dayToggle(names.value(day));
        connect(button, &QToolButton::clicked, this, [this, day](bool on) {
            edit([day, on](FetchJob& job) {
                if (on) job.days.insert(day);
                else job.days.remove(day);
            });
        });
        dayButtons.append(button);
        dayLine->addWidget(button);
    }
    allDays = FormRows::smallButton(L("Alle"));
    // Replaces the whole set, whatever days were on before.
    connect(allDays, &QPushButton::clicked, this, [this] { edit([](FetchJob& job) { job.days = {0, 1, 2, 3, 4, 5, 6}; }); });
    dayLine->addStretch(1);
    rows->addLayout(dayLine);
    // Under the days, so that the row stays within the pane at the window's minimum width.
    auto* quickLine = new QHBoxLayout;
    quickLine->addWidget(allDays);
    quickLine->addStretch(1);
    rows->addLayout(quickLine);
    nextLabel = FormRows::note({});
    rows->addWidget(nextLabel);

    sections->addWidget(FormRows::section(L("Bestand"), &rows));
    auto* targetRow = new QWidget;
    auto* targetLine = new QHBoxLayout(targetRow);
    targetLine->setContentsMargins(0, 0, 0, 0);
    targetText = new ElidedLabel;
    // Cutting in the middle keeps both the start of the path and the file name readable.
    targetText->setElideMode(Qt::ElideMiddle);
    setTextColor(targetText, grey(0.6));
    chooseTargetButton = new QPushButton(L("Kies…"));
    connect(chooseTargetButton, &QPushButton::clicked, this, &FetchEditor::chooseTarget);
    targetLine->addWidget(new QLabel(L("Opslaan als")));
    targetLine->addWidget(targetText, 1);
    targetLine->addWidget(chooseTargetButton);
    rows->addWidget(targetRow);
    lengthBox = new StepperBox;
    lengthBox->setRange(0, 600);
    lengthBox->setSingleStep(5);
    lengthBox->setPrefix(L("Minstens "));
    lengthBox->setSuffix(L(" s lang"));
    connect(lengthBox, &StepperBox::steppedByUser, this,
            [this](int seconds) { edit([seconds](FetchJob& job) { job.minSeconds = seconds; }); });
    auto* lengthLine = new QHBoxLayout;
    lengthLine->addWidget(lengthBox);
    lengthLine->addStretch(1);
    rows->addLayout(lengthLine);
    rows->addWidget(FormRows::note(L("Dit vaste bestand kun je in een tijdgestuurde actie of op een cart zetten; het "
                                     "wordt elke keer opnieuw gelezen.")));

    sections->addWidget(FormRows::section(L("Status"), &rows));
    lastRunText = new QLabel;
    lastRunText->setTextFormat(Qt::PlainText);
    lastRunText->setWordWrap(true);
    lastRunContainer = FormRows::labelled(L("Laatste keer"), lastRunText);
    rows->addWidget(lastRunContainer);
    fetchNow = new QPushButton(L("Nu ophalen"));
    connect(fetchNow, &QPushButton::clicked, this, [this] {
        // Asks the binding first, so that nothing is started when it has no job to give.
        if (binding.current()) this->scheduler.run(binding.id());
    });
    reveal = new QPushButton(L("Toon in Bestanden"));
    connect(reveal, &QPushButton::clicked, this, [this] {
        const auto job = binding.current();
        if (job && panels.reveal) panels.reveal(job->targetURL().toLocalFile());
    });
    auto* actionLine = new QHBoxLayout;
    actionLine->addWidget(fetchNow);
    actionLine->addStretch(1);
    actionLine->addWidget(reveal);
    rows->addLayout(actionLine);
    sections->addStretch(1);
}

// Shows the fixed times in ascending order, whatever order the job stores them in, with a remove
// button for each.
void FetchEditor::refreshTimes(const QList<int>& times) {
    QList<int> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // refresh() comes here after every publication, also when only the name was edited, so
    // unchanged rows are kept instead of built anew. The comparison uses sorted lists: with
    // {32400, 50400} on screen, a job holding {50400, 32400} changes nothing.
    if (sorted == shownTimes && timeRows->count() == sorted.size()) return;
    shownTimes = sorted;
    // takeAt() hands over the layout item but leaves its widget alive in the container, so both
    // are deleted; otherwise the old rows would stay visible under the new ones.
    while (QLayoutItem* item = timeRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const int value : sorted) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(timeText(value));
        label->setObjectName(QStringLiteral("fixedTime"));
        FormRows::useTimeDigits(label);
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeTime"));
        remove->setAutoRaise(true);
        remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::standardRed()));
        remove->setAccessibleName(L("Verwijder %1").arg(timeText(value)));
        // Captures the time itself and not the row number, so the button keeps its meaning
        // whatever else happens to the list. removeAll() also takes out duplicates of that time.
        connect(remove, &QToolButton::clicked, this,
                [this, value] { edit([value](FetchJob& job) { job.times.removeAll(value); }); });
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(remove);
        timeRows->addWidget(row);
    }
}

// Runs after bind() and after each publication, including those that follow the editor's own
// edits. Whatever is set here must therefore not set off the handlers from build(), or showing a
// job would change it. Without a job the widgets keep what they last showed.
void FetchEditor::refresh() {
    const auto found = binding.current();
    if (!found) return;
    const FetchJob& job = *found;
    if (enabledToggle->isChecked() != job.enabled) enabledToggle->setChecked(job.enabled);
    FormRows::show(nameEdit, job.name);
    FormRows::show(addressEdit, job.url);
    FormRows::show(userEdit, job.user);
    // Only hides the row: clearing the user name leaves the password in the keychain, and it is
    // there again once a name is typed.
    passwordContainer->setVisible(!job.user.isEmpty());
    hourlyControl->setChosen(job.hourly ? 0 : 1);
    minuteRow->setVisible(job.hourly);
    minuteBox->show(job.minute);
    // The opposite of the minute row: exactly one of the two is shown, depending on the job's
    // hourly flag.
    timesContainer->setVisible(!job.hourly);
    refreshTimes(job.times);
    for (int day = 0; day < dayButtons.size(); ++day) dayButtons[day]->setChecked(job.days.contains(day));
    // Worked out at the moment of the refresh; the text moves on with the next refresh, not by
    // itself.
    const auto next = job.next(Clock::now());
    nextLabel->setVisible(next.has_value());
    nextLabel->setText(next ? L("Volgende keer: %1").arg(TimeFormat::wallMinutes(*next)) : QString());

    targetText->setFullText(job.targetURL().toLocalFile());
    lengthBox->show(job.minSeconds);

    lastRunContainer->setVisible(job.lastRun.has_value());
    if (job.lastRun) {
        lastRunText->setText(TimeFormat::wallMinutes(*job.lastRun) + QStringLiteral(" · ") + job.lastResult.value_or(QString()));
        setTextColor(lastRunText, job.lastOK ? Theme::ready() : Theme::warn());
    }
    // The id leaves the running set when a fetch ends, and the connection to runningChanged is
    // what makes the button usable again. A job without an address cannot be started from here.
    fetchNow->setEnabled(!scheduler.running().contains(job.id) && !job.url.isEmpty());
}

} // namespace vorn
