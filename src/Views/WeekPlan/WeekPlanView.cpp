/*
 * Puts the week plan's grid beside a panel that edits the planning settings and makes a playlist
 * from the plan. Edits go out as a changed copy to the store, and its signal comes back through
 * refreshPlanning(); a change in the list of clocks comes in through refreshClockChoices(). The
 * flag filling is set while code fills the controls, so that their change signals are not taken
 * for edits by the user. generate() puts a result in preview, which apply() moves to the playlist
 * and saveM3U() writes to a file. After a change to preview, showPreview() and refreshActions()
 * have to follow, since neither runs by itself.
 */
#include "Views/WeekPlan/WeekPlanView.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Library/Library.h"
#include "Playout/Station/Station.h"
#include "Playout/Stored/PlaylistFile.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/WeekPlanStore.h"
#include "Views/Generator/GeneratorOptions.h"
#include "Views/Generator/GeneratorPreferences.h"
#include "Views/Generator/ResultList.h"
#include "Views/Kit/ElidedComboBox.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/LeastSizeBox.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/VerticalScrollArea.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/WeekPlan/WeekPlanGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

constexpr double scheduledWindow = 6 * 3600; // a block further from the playlist's end ignores it

// A round dot of 14 by 14 pixels. The pixmap is first made transparent because a new one has
// undefined content, and the half pixel of inset keeps the smoothed edge inside the image.
QPixmap swatchOf(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    return pixmap;
}

// The first entry of both clock boxes is added without data, and that is how "no clock" is told
// apart from a clock's id.
std::optional<QUuid> idOf(const QVariant& data) {
    return data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
}

// The dialog used when the constructor is given none. Cancelling gives no value, which saveM3U()
// takes as nothing to do.
std::optional<QString> askWhereToSave(QWidget* parent, const QString& suggestedName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("M3U8 (*.m3u8)"));
    // Added by the dialog when the typed name has no extension.
    dialog.setDefaultSuffix(QStringLiteral("m3u8"));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    dialog.selectFile(suggestedName);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

// Both panes are built before the signals are connected and the first refresh runs, because
// refreshClockChoices() writes to widgets in each of them. A caller can pass its own save dialog,
// which lets saveM3U() run without a window; an empty one is replaced by askWhereToSave().
WeekPlanView::WeekPlanView(Station& station, WeekPlanStore& store, ClockStore& clocks, Library& library,
                           SaveDialog saveDialog, QWidget* parent)
    : QWidget(parent), station(station), store(store), clocks(clocks), library(library),
      saveDialog(saveDialog ? std::move(saveDialog) : SaveDialog(&askWhereToSave)),
      previewStart(Clock::now()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    // Each pane at least as wide as its own figure, wider where its content needs it.
    split->addWidget(new LeastSizeBox(buildGridPane(), {640, 0}));
    split->addWidget(new LeastSizeBox(buildSidePanel(), {380, 0}));
    // Only the grid pane has a stretch factor, so it gets the extra width when the window grows
    // and the side panel keeps its size.
    split->setStretchFactor(0, 1);
    split->setSizes({760, 440});
    row->addWidget(split);

    connect(&clocks, &ClockStore::clocksChanged, this, &WeekPlanView::refreshClockChoices);
    connect(&store, &WeekPlanStore::planChanged, this, &WeekPlanView::refreshPlanning);
    refreshClockChoices();
    showPreview();
    refreshActions();
}

QWidget* WeekPlanView::buildGridPane() {
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    toolbar->addWidget(styledLabel(L("Penseel:"), TextStyle::body, true));
    brushBox = new ElidedComboBox;
    brushBox->setObjectName(QStringLiteral("brush"));
    brushBox->setFixedWidth(200);
    // This signal is also sent when code changes the box. Without the guard, clearing and
    // refilling it would replace the brush, and the call to refreshClockChoices() below would run
    // into itself.
    connect(brushBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling || index < 0) return;
        brushClock = idOf(brushBox->itemData(index));
        plan->setBrush(brushClock);
        refreshClockChoices();
    });
    toolbar->addWidget(brushBox);
    swatch = new QLabel;
    swatch->setObjectName(QStringLiteral("swatch"));
    toolbar->addWidget(swatch);
    toolbar->addStretch();

    copyButton = new QToolButton;
    copyButton->setObjectName(QStringLiteral("copyDay"));
    copyButton->setText(L("Kopieer dag"));
    copyButton->setMinimumWidth(130);
    copyButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(copyButton);
    const QStringList days = WeekPlan::dayNames();
    for (int from = 0; from < WeekPlan::dayCount; ++from) {
        QMenu* sub = menu->addMenu(days.value(from));
        // A day is not offered as a target for itself.
        for (int to = 0; to < WeekPlan::dayCount; ++to)
            if (to != from)
                sub->addAction(L("naar %1").arg(days.value(to)), this,
                               [this, from, to] { copyDay(from, {to}); });
        sub->addSeparator();
        // Day indices count from Monday, so 0 to 4 are the working days. The source day may be
        // among them, as copying a row onto itself changes nothing.
        sub->addAction(L("naar alle werkdagen"), this, [this, from] { copyDay(from, {0, 1, 2, 3, 4}); });
        sub->addAction(L("naar alle dagen"), this, [this, from] { copyDay(from, {0, 1, 2, 3, 4, 5, 6}); });
    }
    copyButton->setMenu(menu);
    toolbar->addWidget(copyButton);
    column->addLayout(toolbar);

    QLabel* hint =
        styledLabel(L("Klik een vakje om de klok van het penseel te zetten. Klik op een dag of uur om de "
                      "hele kolom of rij te vullen."),
                    TextStyle::caption, true);
    hint->setWordWrap(true);
    column->addWidget(hint);

    plan = new WeekPlanGrid(store, clocks);
    plan->setObjectName(QStringLiteral("grid"));
    auto* scroll = new VerticalScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the grid, which was made without a parent.
    scroll->setWidget(plan);
    column->addWidget(scroll, 1);
    return pane;
}

QWidget* WeekPlanView::buildSidePanel() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // Makes a titled box with its column and returns both: the column to fill, the box to add to
    // the panel.
    const auto group = [](const QString& title) {
        auto* box = new QGroupBox(title);
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(6, 6, 6, 6);
        inner->setSpacing(8);
        return std::pair{box, inner};
    };

    auto [planning, planningColumn] = group(L("Planning"));
    auto* defaultRow = new QHBoxLayout;
    defaultRow->addWidget(styledLabel(L("Standaardklok"), TextStyle::body));
    defaultBox = new ElidedComboBox;
    defaultBox->setObjectName(QStringLiteral("defaultClock"));
    // The planning controls share one pattern: copy the stored plan, change one field and hand the
    // copy back. That leaves the cells and the other settings as they are.
    connect(defaultBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling || index < 0) return;
        WeekPlan changed = store.plan();
        changed.defaultClock = idOf(defaultBox->itemData(index));
        store.setPlan(std::move(changed));
    });
    defaultRow->addWidget(defaultBox, 1);
    planningColumn->addLayout(defaultRow);
    planningColumn->addWidget(styledLabel(L("Geldt voor uren zonder eigen klok."), TextStyle::caption, true));
    autoFill = new QCheckBox(L("In automatisch bedrijf zelf aanvullen"));
    autoFill->setObjectName(QStringLiteral("autoFill"));
    // toggled is also sent when refreshPlanning() sets the check mark, hence the guard; without
    // it, showing the plan would write it back to the store.
    connect(autoFill, &QCheckBox::toggled, this, [this](bool on) {
        if (filling) return;
        WeekPlan changed = store.plan();
        changed.autoFill = on;
        store.setPlan(std::move(changed));
    });
    planningColumn->addWidget(autoFill);
    lead = new LabelledStepper(10, 180, 5,
                               [](int minutes) { return L("Minstens %1 minuten vooruit").arg(minutes); });
    lead->setObjectName(QStringLiteral("leadMinutes"));
    connect(lead, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (filling) return;
        WeekPlan changed = store.plan();
        changed.leadMinutes = minutes;
        store.setPlan(std::move(changed));
    });
    planningColumn->addWidget(lead, 0, Qt::AlignLeft);
    QLabel* explained =
        styledLabel(L("Staat er minder in de playlist, dan maakt Vorn Playout het volgende stuk "
                      "volgens de weekplanning en zet het onderaan. Dit komt in het logboek."),
                    TextStyle::caption, true);
    explained->setWordWrap(true);
    planningColumn->addWidget(explained);
    column->addWidget(planning);

    auto [making, makingColumn] = group(L("Playlist maken"));
    auto* when = new QHBoxLayout;
    when->addWidget(styledLabel(L("Dag"), TextStyle::body));
    // Read once, so the day and the hour come from the same moment. Both fields start there and do
    // not move along with the clock afterwards.
    const QDateTime now = Clock::now();
    dayEdit = wheelGuarded(new QDateEdit(now.date()));
    dayEdit->setObjectName(QStringLiteral("day"));
    dayEdit->setCalendarPopup(true);
    when->addWidget(dayEdit);
    when->addWidget(styledLabel(L("vanaf"), TextStyle::body));
    hourBox = wheelGuarded(new QComboBox);
    hourBox->setObjectName(QStringLiteral("fromHour"));
    hourBox->setFixedWidth(130);
    // Each entry carries its hour as a number, which startDate() reads instead of the label.
    for (int hour = 0; hour < WeekPlan::hourCount; ++hour)
        hourBox->addItem(WeekPlanGrid::hourLabel(hour), hour);
    hourBox->setCurrentIndex(now.time().hour());
    when->addWidget(hourBox);
    when->addStretch();
    makingColumn->addLayout(when);
    hours = new LabelledStepper(1, 24, 1, &GeneratorOptions::hoursLabel);
    hours->setObjectName(QStringLiteral("hours"));
    hours->setValue(3);
    makingColumn->addWidget(hours, 0, Qt::AlignLeft);

    auto* actions = new QHBoxLayout;
    // Made without a text because refreshActions() sets it, depending on whether there is a
    // preview.
    generateAction = new QPushButton(SymbolIcon::icon(QStringLiteral("wand.and.stars")), QString());
    generateAction->setObjectName(QStringLiteral("generate"));
    generateAction->setDefault(true);
    connect(generateAction, &QPushButton::clicked, this, &WeekPlanView::generate);
    actions->addWidget(generateAction);
    actions->addStretch();
    useButton = new QToolButton;
    useButton->setObjectName(QStringLiteral("use"));
    useButton->setText(L("Gebruiken"));
    useButton->setIcon(SymbolIcon::icon(QStringLiteral("text.badge.plus")));
    useButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    useButton->setMinimumWidth(130);
    useButton->setPopupMode(QToolButton::InstantPopup);
    auto* use = new QMenu(useButton);
    use->addAction(L("Onderaan in de playlist zetten"), this, &WeekPlanView::apply);
    use->addAction(L("Bewaren als M3U…"), this, &WeekPlanView::saveM3U);
    useButton->setMenu(use);
    actions->addWidget(useButton);
    makingColumn->addLayout(actions);
    messageLine = styledLabel(QString(), TextStyle::caption);
    messageLine->setObjectName(QStringLiteral("planMessage"));
    messageLine->setWordWrap(true);
    setTextColor(messageLine, Theme::ready());
    makingColumn->addWidget(messageLine);
    column->addWidget(making);

    // Holds one widget at a time, the introduction or the result, which showPreview() replaces.
    previewArea = new QVBoxLayout;
    previewArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(previewArea, 1);
    return panel;
}

void WeekPlanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Gives the user a brush to paint with at once by picking the first clock. With an empty list
    // the brush stays empty, and a later show tries again.
    if (!brushClock && !clocks.clocks().isEmpty()) {
        brushClock = clocks.clocks().first().id;
        plan->setBrush(brushClock);
        refreshClockChoices();
    }
    library.reload();
}

// Rebuilds both boxes in full, since names, order and colours may all have changed. Clearing them
// loses their selections: that of the brush is restored here and that of the default clock by
// refreshPlanning() at the end.
void WeekPlanView::refreshClockChoices() {
    filling = true;
    const QList<ProgramClock>& all = clocks.clocks();
    brushBox->clear();
    brushBox->addItem(L("Leegmaken"));
    for (int i = 0; i < all.size(); ++i)
        brushBox->addItem(swatchOf(WeekPlanGrid::colorAt(i)), all[i].name, all[i].id);
    // A brush whose clock has been removed is not found, which gives -1 and a box with nothing
    // selected.
    brushBox->setCurrentIndex(brushClock ? brushBox->findData(*brushClock) : 0);
    QColor shown = WeekPlanGrid::color(all, brushClock);
    if (!brushClock) {
        shown = palette().color(QPalette::PlaceholderText);
        shown.setAlphaF(0.3f);
    }
    // An invalid colour becomes a transparent dot, so the label keeps its size when the brush's
    // clock is gone.
    swatch->setPixmap(swatchOf(shown.isValid() ? shown : QColor(Qt::transparent)));
    defaultBox->clear();
    defaultBox->addItem(L("Geen (uur overslaan)"));
    for (const ProgramClock& clock : all) defaultBox->addItem(clock.name, clock.id);
    // Cleared before the call below, because refreshPlanning() sets and clears the same flag
    // itself. The flag does not count, so nesting the two would end the protection early.
    filling = false;
    refreshPlanning();
    plan->update();
}

// Shows the stored plan in the controls. It runs after each change to the plan, those made with
// these controls included, and the flag keeps the three setters from starting another round.
void WeekPlanView::refreshPlanning() {
    filling = true;
    const WeekPlan& current = store.plan();
    defaultBox->setCurrentIndex(current.defaultClock ? defaultBox->findData(*current.defaultClock) : 0);
    autoFill->setChecked(current.autoFill);
    lead->setValue(current.leadMinutes);
    // The lead time only matters when the playlist is topped up automatically, so it follows the
    // check box.
    lead->setEnabled(current.autoFill);
    filling = false;
}

// Derives the buttons and the message line from preview and shownMessage. An empty result counts
// as a preview for the "Opnieuw" text but cannot be used.
void WeekPlanView::refreshActions() {
    generateAction->setText(preview ? L("Opnieuw") : L("Genereer"));
    useButton->setEnabled(preview && !preview->entries.isEmpty());
    messageLine->setText(shownMessage.value_or(QString()));
    messageLine->setVisible(shownMessage.has_value());
}

void WeekPlanView::showPreview() {
    // Deleting a widget also takes it out of its layout, so the area is empty before the new one
    // is added. On the first call the pointer is null and this does nothing.
    delete previewShown;
    if (preview) {
        previewShown = new ResultList(*preview, previewStart);
        previewShown->setObjectName(QStringLiteral("preview"));
    } else {
        previewShown = new QWidget;
        previewShown->setObjectName(QStringLiteral("introduction"));
        auto* lines = new QVBoxLayout(previewShown);
        lines->setContentsMargins(0, 0, 0, 0);
        QLabel* text = styledLabel(
            L("Maak alvast een playlist voor een andere dag en bewaar die als M3U, of zet hem "
              "meteen in de playlist. Artiest- en titelscheiding uit de klokken gelden ook hier."),
            TextStyle::callout, true);
        text->setWordWrap(true);
        lines->addWidget(text);
        lines->addStretch();
    }
    previewArea->addWidget(previewShown);
}

// Turns a day and an hour on the wall clock into a moment, also on the days when the clock
// changes. Each offset is tried and kept only if converting back gives the same day and hour. In a
// zone that goes from UTC+1 to UTC+2 at 02:00, 10:00 read with the old offset comes back as 11:00
// and is dropped, while the new offset gives 08:00 UTC and fits.
QDateTime WeekPlanView::startOf(const QDate& day, int hour) {
    // Qt 6.4 gives an invalid moment for a time in a gap and the later of a repeated hour;
    // the offsets in force around the day give every reading of the wall-clock time.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The wall-clock time counted as if it were UTC; taking off a zone's offset then gives the
    // real moment.
    const qint64 wall = QDateTime(day, QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch();
    // A full day to either side is further than any zone's offset, so a change during the day
    // itself has the old offset on one side and the new one on the other.
    const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall - 86400000LL, Qt::UTC));
    const int after = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(wall + 86400000LL, Qt::UTC));
    std::optional<qint64> first;
    for (const int offset : {before, after}) {
        const qint64 moment = wall - offset * 1000LL;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(moment, Qt::LocalTime);
        // When an hour occurs twice, both readings fit and the earlier one is kept. Going back
        // from UTC+2 to UTC+1, 02:00 is 00:00 UTC and again 01:00 UTC, and 00:00 UTC is chosen.
        if (local.date() == day && local.time() == QTime(hour, 0) && (!first || moment < *first))
            first = moment;
    }
    if (first) return QDateTime::fromMSecsSinceEpoch(*first, Qt::LocalTime);
    // In a gap: the moment the clock jumps over it.
    const QTimeZone::OffsetData jump =
        zone.nextTransition(QDateTime::fromMSecsSinceEpoch(wall - std::max(before, after) * 1000LL, Qt::UTC));
    if (jump.atUtc.isValid()) return jump.atUtc.toLocalTime();
    return QDateTime(day, QTime(0, 0));
}

QDateTime WeekPlanView::startDate() const { return startOf(dayEdit->date(), hourBox->currentData().toInt()); }

// The quoted u is a literal letter, so a start at seven ends in "07u.m3u8". This also keeps a
// colon out of the file name, which some file systems refuse.
QString WeekPlanView::suggestedName(const QDateTime& start) {
    return L("Playlist %1.m3u8").arg(start.toString(QStringLiteral("yyyy-MM-dd HH'u'")));
}

// All targets are filled in one copy of the plan, so copying to the whole week is still one change
// in the store.
void WeekPlanView::copyDay(int from, const QList<int>& onto) {
    WeekPlan changed = store.plan();
    const WeekPlan::Row source = changed.cells[size_t(from)];
    for (const int day : onto) changed.cells[size_t(day)] = source;
    store.setPlan(std::move(changed));
}

// Makes a block from the week plan and shows it; the playlist itself is left alone until apply().
void WeekPlanView::generate() {
    GeneratorSettings settings;
    // The length the user asked for is not set here but goes to store.generate() as a separate
    // argument.
    settings.hours = 1;
    settings.artistSep = GeneratorPreferences::artistSep();
    settings.titleSep = GeneratorPreferences::titleSep();
    settings.fillHour = true;
    settings.firstHourStart = 0;
    const QDateTime start = startDate();
    const Station::PlannedTracks planned = station.plannedTracks(true);
    // The distance from now to the start in seconds. A start that has already passed, such as the
    // current hour, counts as 0.
    const double offset = std::max(0.0, Clock::now().msecsTo(start) / 1000.0);
    // Decides whether the tracks already planned are taken into account. With a playlist that ends
    // in 5400 seconds, a start in two hours (7200) differs by 1800 and they are passed on; a start
    // in 24 hours (86400) differs by 81000, above the limit of 21600, and the list stays empty.
    const bool near = std::fabs(offset - planned.end) < scheduledWindow;
    preview = store.generate(start, double(hours->value()), library.tracks(), settings,
                             near ? planned.tracks : QList<ScheduledTrack>(), offset);
    // Kept apart from the day and hour fields, because the user can change those while the preview
    // is on screen. It has to be set before showPreview(), which passes it to the result list.
    previewStart = start;
    shownMessage.reset();
    showPreview();
    refreshActions();
}

// The preview is dropped after use, so the same block cannot be added a second time by choosing
// the action again. The introduction then comes back, with the message from putInPlaylist() above
// it.
void WeekPlanView::apply() {
    if (!preview || preview->entries.isEmpty()) return;
    shownMessage = ResultList::putInPlaylist(station, *preview);
    preview.reset();
    showPreview();
    refreshActions();
}

// Unlike apply(), this keeps the preview, so a saved block can still go into the playlist.
// Cancelling the dialog leaves the earlier message in place.
void WeekPlanView::saveM3U() {
    if (!preview || preview->entries.isEmpty()) return;
    const std::optional<QString> path = saveDialog(this, suggestedName(startDate()));
    if (!path || path->isEmpty()) return;
    QList<PlaylistFile::M3UEntry> entries;
    for (const GeneratedEntry& entry : preview->entries)
        entries.append(
            {entry.track.duration(), entry.track.artist(), entry.track.title(), entry.track.path()});
    const QByteArray text = PlaylistFile::encodeM3U8(entries);
    // QSaveFile writes to a temporary file and puts it in place at the commit, so a failure
    // halfway leaves an existing playlist as it was.
    QSaveFile file(*path);
    // Without the fallback, opening fails where no temporary file can be made, instead of writing
    // straight over the existing file.
    file.setDirectWriteFallback(false);
    // The write is buffered: without the flush, a full disk would surface only in the
    // commit's close, which Qt then reports as a success over an empty file.
    const bool saved =
        file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() && file.commit();
    // The steps above stop at the first that fails, and errorString() then holds the reason that
    // is shown.
    shownMessage = saved ? L("Bewaard: %1").arg(QFileInfo(*path).fileName())
                         : L("Bewaren mislukt: %1").arg(file.errorString());
    refreshActions();
}

} // namespace vorn
