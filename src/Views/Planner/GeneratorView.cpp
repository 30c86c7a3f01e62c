/*
 * Lets the user generate a block of playlist from a chosen clock, look at it and then put it into
 * the station's playlist, with the week plan as a second page. The choice is kept as an id and
 * looked up in the store whenever it is needed, so it survives changes in the list. generate()
 * fills the preview without touching the playlist, and apply() hands it over and drops it. After a
 * change to the choice, the preview or the message, the refresh functions derive the widgets'
 * state again from those fields.
 */
#include "Views/Planner/GeneratorView.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Playout/Station/Station.h"
#include "Scheduling/ClockStore.h"
#include "Views/Generator/GeneratorOptions.h"
#include "Views/Generator/GeneratorPreferences.h"
#include "Views/Planner/LibraryHealth.h"
#include "Views/Generator/ResultList.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Clocks/ClockEditor.h"
#include "Views/Clocks/ClockListView.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/LeastSizeBox.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

using Mode = GeneratorPreferences::Mode;

// These number both the picker's segments and the pages of modeStack, so the order in
// setSegments() and of the addWidget() calls has to match them.
constexpr int clocksMode = 0;
constexpr int weekPlanMode = 1;

} // namespace

// The build functions run before the refresh calls at the end, because those use the list, editor
// and buttons that the build functions create.
GeneratorView::GeneratorView(Station& station, ClockStore& clocks, WeekPlanStore& weekPlan, Library& library,
                             Options options, QWidget* parent)
    : QWidget(parent), station(station), clocks(clocks), library(library),
      random(options.random ? *options.random : PlaylistGenerator::systemRandom()),
      previewStart(Clock::now()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    picker = new SegmentedControl;
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setSegments({{L("Klokken"), {}}, {L("Weekplanning"), {}}});
    picker->setFixedWidth(280);
    column->addWidget(picker, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(horizontalDivider());

    modeStack = new QStackedWidget;
    modeStack->addWidget(buildClockMode());
    weekPlanView = new WeekPlanView(station, weekPlan, clocks, library, std::move(options.saveDialog));
    modeStack->addWidget(weekPlanView);
    column->addWidget(modeStack, 1);

    // Restored before the picker is connected, so it is not stored again. The page is set directly
    // instead of through showMode(), which would reload the library now; showEvent() does that
    // once the window appears.
    const int mode = GeneratorPreferences::mode() == Mode::weekPlan ? weekPlanMode : clocksMode;
    picker->setChosen(mode);
    modeStack->setCurrentIndex(mode);
    connect(picker, &SegmentedControl::chosenByUser, this, [this](int chosen) {
        GeneratorPreferences::setMode(chosen == weekPlanMode ? Mode::weekPlan : Mode::clocks);
        showMode(chosen);
    });

    // A changed store can lack the chosen clock. Then the list shows no choice, the editor pane
    // turns to its empty text and the generate button goes off.
    connect(&clocks, &ClockStore::clocksChanged, this, [this] {
        refreshClockList();
        refreshEditor();
        refreshPanel();
    });
    // The other options are read when generate() runs; this one also decides the label of the
    // apply button.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == GeneratorPreferences::replaceKey) refreshPanel();
    });
    refreshClockList();
    refreshEditor();
    showPreview();
    refreshPanel();
}

QWidget* GeneratorView::buildClockMode() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("clockMode"));
    split->setChildrenCollapsible(false);
    // Each pane at least as wide as its own figure, wider where its content needs it.
    auto* listPane = new LeastSizeBox(buildClockList(), {170, 0});
    listPane->setMaximumWidth(260);
    split->addWidget(listPane);
    split->addWidget(new LeastSizeBox(buildEditorPane(), {600, 0}));
    split->addWidget(new LeastSizeBox(buildGeneratePanel(), {380, 0}));
    // Extra width goes to the editor pane, index 1.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 680, 460});
    return split;
}

// The list of clocks to choose from, bound to the window's choice.
QWidget* GeneratorView::buildClockList() {
    list = new ClockListView(clocks);
    list->setObjectName(QStringLiteral("clockList"));
    // Showing the choice in the list can raise this signal too. Without the guard, select() would
    // be called again from its own refresh.
    connect(list, &ClockListView::selectedIDChanged, this, [this] {
        if (!listing) select(list->selectedID());
    });
    return list;
}

// The pane of the chosen clock: the empty text, or the clock's editor.
QWidget* GeneratorView::buildEditorPane() {
    editor = new QStackedWidget;
    editor->setObjectName(QStringLiteral("editorPane"));
    QLabel* empty = styledLabel(L("Maak links een klok aan."), TextStyle::body, true);
    empty->setObjectName(QStringLiteral("noClock"));
    empty->setAlignment(Qt::AlignCenter);
    // Page 0 is the empty text and page 1 the editor; refreshEditor() picks them by these numbers.
    editor->addWidget(empty);

    clockEditorView = new ClockEditor(clocks);
    clockEditorView->setLibrary(library.tracks());
    // The editor is the receiver, so the connection ends with it.
    connect(&library, &Library::tracksChanged, clockEditorView,
            [this] { clockEditorView->setLibrary(library.tracks()); });
    editor->addWidget(clockEditorView);
    return editor;
}

// Both buttons and the message start without text: refreshPanel() fills them in, and showPreview()
// puts its widget into previewArea.
QWidget* GeneratorView::buildGeneratePanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("generatePanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(styledLabel(L("Genereren"), TextStyle::headline));
    optionsView = new GeneratorOptions;
    column->addWidget(optionsView);

    auto* buttons = new QHBoxLayout;
    generateAction = new QPushButton(SymbolIcon::icon(QStringLiteral("wand.and.stars")), QString());
    generateAction->setObjectName(QStringLiteral("generate"));
    generateAction->setDefault(true);
    connect(generateAction, &QPushButton::clicked, this, &GeneratorView::generate);
    buttons->addWidget(generateAction);
    buttons->addStretch();
    applyAction = new QPushButton(SymbolIcon::icon(QStringLiteral("text.badge.plus")), QString());
    applyAction->setObjectName(QStringLiteral("apply"));
    connect(applyAction, &QPushButton::clicked, this, &GeneratorView::apply);
    buttons->addWidget(applyAction);
    column->addLayout(buttons);

    messageLine = styledLabel(QString(), TextStyle::caption);
    messageLine->setObjectName(QStringLiteral("message"));
    setTextColor(messageLine, Theme::ready());
    column->addWidget(messageLine);
    column->addWidget(horizontalDivider());

    previewArea = new QVBoxLayout;
    previewArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(previewArea, 1);
    column->addWidget(new LibraryHealth(library));
    return panel;
}

// The larger figure is taken for width and height apart: panes that need 1250 by 500 give 1250 by
// 600.
QSize GeneratorView::minimumSizeHint() const { return QWidget::minimumSizeHint().expandedTo(leastSize); }

// Looked up anew at each call, since positions shift when clocks are added or removed. A chosen id
// that is no longer in the store gives nothing and does not fall back to the first clock, so
// generate() cannot run on a clock the user did not choose.
std::optional<int> GeneratorView::clockIndex() const {
    const QList<ProgramClock>& all = clocks.clocks();
    if (!selected) return all.isEmpty() ? std::nullopt : std::optional<int>(0);
    for (int i = 0; i < all.size(); ++i)
        if (all[i].id == *selected) return i;
    return std::nullopt;
}

// An existing preview stays as it is, also when it came from another clock, until generate()
// replaces it or apply() uses it up.
void GeneratorView::select(const std::optional<QUuid>& id) {
    selected = id;
    refreshClockList();
    refreshEditor();
    refreshPanel();
}

// Together with showMode() this covers both ways the clock mode comes on screen: the window
// opening on it and the user switching to it.
void GeneratorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (modeStack->currentIndex() == clocksMode) clockModeAppeared();
}

void GeneratorView::showMode(int mode) {
    modeStack->setCurrentIndex(mode);
    if (mode == clocksMode) clockModeAppeared();
}

// Each time the clock mode comes on screen: the first clock when none is chosen, and the
// library read again so the counts reflect the track database.
void GeneratorView::clockModeAppeared() {
    // This turns the first clock from a fallback into a real choice, so it stays chosen when
    // another clock later takes the first place.
    if (!selected && !clocks.clocks().isEmpty()) select(clocks.clocks().first().id);
    library.reload();
}

void GeneratorView::refreshClockList() {
    listing = true;
    // Only the list is told that there is no choice; the id itself stays in selected and counts
    // again if the clock returns.
    list->setSelectedID(selected && clockIndex() ? selected : std::nullopt);
    listing = false;
}

void GeneratorView::refreshEditor() {
    const std::optional<int> index = clockIndex();
    editor->setCurrentIndex(index ? 1 : 0);
    // The store reports every change, also one to the clock being edited, so the id is set only
    // when it differs from the one on show.
    if (index && clockEditorView->clockID() != clocks.clocks()[*index].id)
        clockEditorView->setClockID(clocks.clocks()[*index].id);
}

void GeneratorView::refreshPanel() {
    generateAction->setText(preview ? L("Opnieuw") : L("Genereer"));
    generateAction->setEnabled(clockIndex().has_value());
    applyAction->setText(GeneratorPreferences::replacePending() ? L("Vervang in playlist")
                                                                : L("Zet in playlist"));
    // A generation that found nothing still counts as a preview, so the other button offers
    // another try while this one stays off.
    applyAction->setEnabled(preview && !preview->entries.isEmpty());
    messageLine->setText(shownMessage.value_or(QString()));
    messageLine->setVisible(shownMessage.has_value());
}

void GeneratorView::generate() {
    const std::optional<int> index = clockIndex();
    if (!index) return;
    // The flag is the reverse of the replace option: when the pending items are to be replaced,
    // the block is planned without asking for them.
    const Station::PlannedTracks planned = station.plannedTracks(!GeneratorPreferences::replacePending());
    GeneratorSettings settings;
    settings.hours = GeneratorPreferences::hours();
    settings.artistSep = GeneratorPreferences::artistSep();
    settings.titleSep = GeneratorPreferences::titleSep();
    settings.fillHour = GeneratorPreferences::fillHour();
    settings.firstHourStart = 0;
    preview = PlaylistGenerator::generate(clocks.clocks()[*index], library.tracks(), settings, planned.tracks,
                                          planned.end, random);
    // The end is in seconds from now and is rounded to milliseconds: 95.5 becomes 95500.
    previewStart = Clock::now().addMSecs(std::llround(planned.end * 1000));
    // The message of an earlier apply() would otherwise stand above a preview that is not in the
    // playlist yet.
    shownMessage.reset();

    showPreview();
    refreshPanel();
}

// The replace option is read at the press, and so is in step with the label that refreshPanel()
// gave the button.
void GeneratorView::apply() {
    if (!preview || preview->entries.isEmpty()) return;
    if (GeneratorPreferences::replacePending()) {
        // The ids are collected first and removed in one call, so the playlist is not changed
        // while it is being walked. This comes before the new block goes in, or its own items
        // could be taken out with the old ones.
        QSet<QUuid> pending;
        for (const PlaylistItem& item : station.playlist())
            if (item.status == PlaylistItem::Status::pending) pending.insert(item.id);
        if (!pending.isEmpty()) station.remove(pending);
    }
    shownMessage = ResultList::putInPlaylist(station, *preview);
    // Without a preview a second press does nothing, so the same block cannot go in twice.
    preview.reset();
    showPreview();
    refreshPanel();
}

// The preview of the last generation, or the two hints while there is none.
void GeneratorView::showPreview() {
    // Null on the first call, which delete allows. Deleting the widget also takes it out of
    // previewArea. The buttons that lead here lie outside it, so none is deleted during its own
    // click.
    delete previewShown;
    if (preview) {
        previewShown = new ResultList(*preview, previewStart);
        previewShown->setObjectName(QStringLiteral("preview"));
    } else {
        previewShown = new QWidget;
        previewShown->setObjectName(QStringLiteral("hints"));
        auto* lines = new QVBoxLayout(previewShown);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const QString& hint : {L("Kies een klok en druk op Genereer. Je ziet eerst een voorbeeld; pas "
                                      "met “Zet in playlist” komt het "
                                      "in de playlist."),
                                    L("Tempo komt uit de BPM-tag of wordt gemeten (bibliotheek). Jingles en "
                                      "andere niet-muziek krijgen een "
                                      "rubriek in de bibliotheek: rechtermuisklik → Rubriek.")}) {
            QLabel* line = styledLabel(hint, TextStyle::callout, true);
            line->setWordWrap(true);
            lines->addWidget(line);
        }
        lines->addStretch();
    }
    previewArea->addWidget(previewShown);
}

} // namespace vorn
