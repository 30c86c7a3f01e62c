/*
 * Joins the list of fetch jobs with a right-hand pane that shows either the explanation or the
 * editor. The member selected, a job id, is what counts: a choice in the list goes through
 * select(), which binds the editor, and after a model reset listChanged() restores the list's
 * selection from that id. Progress bars for running jobs are child widgets laid over the list's
 * viewport and keyed by job id. Nothing ties them to the rows, so placeIndicators() has to run
 * whenever rows move or the running set changes.
 */
#include "Views/Events/FetchView.h"

#include "Core/AppLanguage.h"
#include "Views/Events/ExplanationPane.h"
#include "Views/Events/FetchEditor.h"
#include "Views/Events/FetchListModel.h"
#include "Views/Events/ListBinding.h"
#include "Views/Events/SwitchRowDelegate.h"
#include "Views/Kit/LeastSizeBox.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

FetchView::FetchView(FetchScheduler& scheduler, const EventsPanels& panels, QWidget* parent)
    : QWidget(parent), scheduler(scheduler), rows(new FetchListModel(scheduler, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    auto* left = new QWidget;
    auto* leftStack = new QVBoxLayout(left);
    leftStack->setContentsMargins(0, 0, 0, 0);
    leftStack->setSpacing(0);
    jobList = new QListView;
    jobList->setModel(rows);
    jobList->setItemDelegate(new SwitchRowDelegate(jobList));
    jobList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are as wide as the list: laid out again when it narrows, so no sideways scrolling.
    jobList->setResizeMode(QListView::Adjust);
    jobList->setFrameShape(QFrame::NoFrame);
    leftStack->addWidget(jobList, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    leftStack->addWidget(divider);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(8, 8, 8, 8);
    add = new QToolButton;
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), grey(0.85)));
    add->setAccessibleName(L("Nieuwe taak"));
    add->setAutoRaise(true);
    remove = new QToolButton;
    remove->setIcon(SymbolIcon::icon(QStringLiteral("minus"), grey(0.85)));
    remove->setAccessibleName(L("Verwijder taak"));
    remove->setAutoRaise(true);
    footer->addWidget(add);
    footer->addWidget(remove);
    footer->addStretch(1);
    leftStack->addLayout(footer);
    // Each pane at least as wide as its own figure, wider where its content needs it.
    split->addWidget(new LeastSizeBox(left, {320, 0}));

    rightPane = new QStackedWidget;
    explanation = new ExplanationPane(
        L("Bestanden ophalen"),
        {L("Bijvoorbeeld het nieuws dat elk uur om :55 klaarstaat op een website, of een aangeleverd programma op "
           "zaterdagochtend."),
         L("Vorn haalt het op, controleert dat het een afspeelbaar audiobestand van de goede lengte is en vervangt pas "
           "dan het vaste bestand. Mislukt het ophalen, dan blijft het vorige bestand staan. Laat een tijdgestuurde "
           "actie dat vaste bestand spelen.")});
    jobEditor = new FetchEditor(scheduler, panels);
    rightPane->addWidget(explanation);
    rightPane->addWidget(jobEditor);
    split->addWidget(new LeastSizeBox(rightPane, {460, 0}));
    // Extra width goes to the right pane; the list keeps its own when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({380, 600});

    connect(add, &QToolButton::clicked, this, &FetchView::addJob);
    connect(remove, &QToolButton::clicked, this, &FetchView::removeSelected);
    // The selection, not the current row: a list given the focus makes its first row
    // current without selecting it.
    connect(jobList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // showSelection() is changing the list itself; without this check its clear() would come
        // back here as a choice of nothing and erase selected.
        if (restoring) return;
        const QModelIndexList chosen = jobList->selectionModel()->selectedIndexes();
        select(chosen.isEmpty() ? std::nullopt : rows->id(chosen.constFirst().row()));
    });
    // setModel() connected the list's own reset handling earlier, and Qt calls slots in the order
    // of connection. So the selection is restored after the list has dropped it, not before.
    connect(rows, &QAbstractItemModel::modelReset, this, &FetchView::listChanged);
    connect(jobList->verticalScrollBar(), &QScrollBar::valueChanged, this, &FetchView::placeIndicators);
    // On the viewport and not on the list, because the bars are children of the viewport and use
    // its coordinates.
    jobList->viewport()->installEventFilter(this);
    showSelection();
    placeIndicators();
}

// Binds only when the id differs, since binding reads the keychain and fills the fields anew. The
// editor is bound before showSelection() brings it forward, so it does not appear with the
// previous job. With no id it keeps its last job, hidden behind the explanation.
void FetchView::select(const std::optional<QUuid>& id) {
    const bool changed = id != selected;
    selected = id;
    if (changed && id) jobEditor->bind(*id);
    showSelection();
}

void FetchView::addJob() {
    FetchJob job;
    // Taken before the job is moved into the list, after which its members should not be read.
    const QUuid id = job.id;
    QList<FetchJob> jobs = scheduler.jobs();
    jobs.append(std::move(job));
    // Before select(), because both the row lookup and the editor's binding need the job to be in
    // the list.
    scheduler.setJobs(std::move(jobs));
    select(id);
}

// The job's password stays in the keychain.
void FetchView::removeSelected() {
    if (selected) {
        QList<FetchJob> jobs = scheduler.jobs();
        jobs.removeIf([this](const FetchJob& job) { return job.id == *selected; });
        scheduler.setJobs(std::move(jobs));
    }
    // Until here selected still names the removed job; clearing it disables the remove button.
    select(std::nullopt);
}

void FetchView::listChanged() {
    showSelection();
    placeIndicators();
    // Once more from the event loop, when the list has had the chance to lay out the rows after
    // the reset.
    QMetaObject::invokeMethod(this, &FetchView::placeIndicators, Qt::QueuedConnection);
}

void FetchView::showSelection() {
    // -1 stands both for no selection and for an id that is no longer in the list; either way the
    // explanation shows.
    const int row = selected ? rows->row(*selected) : -1;
    restoring = true;
    if (row >= 0) jobList->setCurrentIndex(rows->index(row));
    else jobList->selectionModel()->clear();
    restoring = false;
    remove->setEnabled(selected.has_value());
    rightPane->setCurrentWidget(row >= 0 ? static_cast<QWidget*>(jobEditor) : explanation);
}

// A running job's row shows a small indeterminate progress bar where its status symbol goes.
void FetchView::placeIndicators() {
    // First drops the bars of jobs that are gone or no longer run. erase() returns the next entry,
    // so the iterator is advanced only where nothing was erased.
    for (auto indicator = indicators.begin(); indicator != indicators.end();) {
        if (rows->row(indicator.key()) < 0 || !scheduler.running().contains(indicator.key())) {
            delete indicator.value();
            indicator = indicators.erase(indicator);
        } else {
            ++indicator;
        }
    }
    for (const QUuid& id : scheduler.running()) {
        const int row = rows->row(id);
        if (row < 0) continue;
        // A reference into the map: looking up a new id inserts a null pointer, and assigning
        // through the reference stores the new bar there.
        QProgressBar*& indicator = indicators[id];
        if (!indicator) {
            indicator = new QProgressBar(jobList->viewport());
            indicator->setRange(0, 0);
            indicator->setTextVisible(false);
            indicator->setAccessibleName(L("Bezig met ophalen"));
        }
        const QRect symbol = SwitchRowDelegate::symbolRect(jobList->visualRect(rows->index(row)));
        // Wider to the left and flatter than the symbol: a symbol of 16 by 16 at (100, 10) gives a
        // bar of 24 by 8 at (92, 14).
        indicator->setGeometry(symbol.adjusted(-8, 4, 0, -4));
        // A child added to a parent that is already visible stays hidden until it is shown.
        indicator->show();
    }
}

// The rows are laid out after a change and after every resize of the list.
bool FetchView::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the list has handled it, when the rows still have their old
    // places; hence the queued call.
    if (watched == jobList->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, &FetchView::placeIndicators, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn
