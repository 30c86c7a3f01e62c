/*
 * Joins the library's data to the window's widgets and turns clicks into calls on the library, the
 * station or the information store. A change of filter, search or sort order ends in refreshRows,
 * which asks rowMaker for positions, hands them to the model and then puts the selection back. The
 * paths in selectedPaths are the real selection and the table's own is a copy of it; the restoring
 * flag tells tableSelectionChanged when the table changes by program and not by hand. Row menus
 * and the tag editor first resolve paths to a target through the shown rows, then act on that
 * target.
 */
#include "Views/Library/LibraryView.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/Dialogs.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/CategoryList.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/FileReveal.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryStatusBar.h"
#include "Views/Library/LibraryTable.h"
#include "Views/Library/LibraryTableModel.h"
#include "Views/Library/LibraryToolbar.h"
#include "Views/Library/TagEditSheet.h"
#include "Views/Windows/AuxWindows.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The chosen paths as the library keeps them, to look rows up without a text per row.
QSet<QByteArray> utf8(const QSet<QString>& paths) {
    QSet<QByteArray> bytes;
    bytes.reserve(paths.size());
    for (const QString& path : paths) bytes.insert(path.toUtf8());
    return bytes;
}

} // namespace

LibraryView::LibraryView(Station& station, QWidget* parent) : LibraryView(station, TrackInfoStore::shared(), parent) {}

// build() comes before follow(), which connects to the widgets and the selection model that
// build() creates. The counts are taken once here, because the sidebar refreshes later from this
// stored copy as well.
LibraryView::LibraryView(Station& station, TrackInfoStore& infoStore, QWidget* parent)
    : QWidget(parent), station(station), library(Library::shared()), infoStore(infoStore), rowMaker(library) {
    setObjectName(QStringLiteral("libraryView"));
    Theme::applyDarkScheme(this);
    setMinimumSize(900, 500);
    build();
    follow();
    counts = LibrarySidebar::Counts::of(library.tracks());
    filters->refresh(counts);
    refreshRows(false);
    showStatus();
}

LibraryView::~LibraryView() = default;

void LibraryView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    column->addWidget(split);

    filters = new LibrarySidebar(library, split);
    filters->setMinimumWidth(190);
    filters->setMaximumWidth(320);
    split->addWidget(filters);

    auto* pane = new QWidget(split);
    pane->setMinimumWidth(600);
    auto* stack = new QVBoxLayout(pane);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    tools = new LibraryToolbar(library, infoStore, pane);
    stack->addWidget(tools);
    stack->addWidget(horizontalDivider());
    tableView = new LibraryTable(pane);
    tableModel = new LibraryTableModel(library, this);
    // setModel also creates the selection model that follow() connects to. Setting another model
    // later would replace that selection model and leave the connection on the old one.
    tableView->setModel(tableModel);
    stack->addWidget(tableView, 1);
    stack->addWidget(horizontalDivider());
    status = new LibraryStatusBar(pane);
    stack->addWidget(status);
    split->addWidget(pane);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 980});

    QHeaderView* header = tableView->horizontalHeader();
    // The column enum's value doubles as the header section number, here and in every cast between
    // the two.
    for (const LibraryColumnInfo& info : libraryColumns()) tableView->setColumnWidth(int(info.column), info.idealWidth);
    header->setMinimumSectionSize(30);
    // A column keeps at least its own minimum width.
    connect(header, &QHeaderView::sectionResized, this, [header](int section, int, int size) {
        // resizeSection emits sectionResized again, this time with size equal to least, so the
        // second call changes nothing and the recursion stops there.
        const int least = libraryColumnInfo(LibraryColumn(section)).minWidth;
        if (size < least) header->resizeSection(section, least);
    });
    header->setSortIndicator(int(order.first().column), Qt::AscendingOrder);

    auto* find = new QShortcut(QKeySequence::Find, this);
    // The shortcut answers only while the focus is in this view or one of its children, so other
    // windows keep their own Find.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, tools, &LibraryToolbar::focusSearch);
}

void LibraryView::follow() {
    connect(&library, &Library::tracksChanged, this, &LibraryView::tracksChanged);
    // A change of folders leaves the tracks alone, so the sidebar is redrawn with the counts
    // already held.
    connect(&library, &Library::foldersChanged, this, [this] { filters->refresh(counts); });
    // One loop can serve the three signals because they share a signature; a signal with other
    // arguments would not fit in this list.
    for (auto changed : {&Library::importStatusChanged, &Library::importProgressChanged, &Library::maintenanceStatusChanged})
        connect(&library, changed, this, &LibraryView::showStatus);
    connect(&infoStore, &TrackInfoStore::batchStatusChanged, this, &LibraryView::showStatus);
    // The settings signal reports each key that changes; only the stored category list matters to
    // the sidebar.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == CategoryList::settingsKey) filters->refresh(counts);
    });

    connect(filters, &LibrarySidebar::filterChosen, this, [this](const LibraryFilter& chosen) { setFilter(chosen); });
    connect(tools, &LibraryToolbar::queryChanged, this, &LibraryView::setQuery);
    // Once the alert is answered the duplicates filter is dropped for all tracks, but another
    // filter the user has chosen stays.
    connect(tools, &LibraryToolbar::duplicatesAnswered, this, [this] {
        if (chosenFilter == LibraryFilter::duplicates()) setFilter(LibraryFilter::all());
    });
    connect(tableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { clickHeader(LibraryColumn(section)); });
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibraryView::tableSelectionChanged);
    connect(tableView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openTagEditor(menuTarget(index)); });
    // The position is in viewport coordinates, as Qt reports it for scroll areas, so the viewport
    // maps it to the screen. popup() returns at once, so the menu must outlive this handler and
    // deletes itself when it closes.
    connect(tableView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = makeRowMenu(menuTarget(tableView->indexAt(at)), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tableView->viewport()->mapToGlobal(at));
    });
}

void LibraryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns; only a show from within the program reloads the library.
    if (!event->spontaneous()) library.reload();
}

// MARK: the state

void LibraryView::setFilter(const std::optional<LibraryFilter>& filter) {
    // An absent filter is kept as absent and passed on like that to rowMaker; only the sidebar is
    // shown "all" in its place.
    chosenFilter = filter;
    filters->showFilter(filter.value_or(LibraryFilter::all()));
    refreshRows(false);
}

void LibraryView::setQuery(const QString& query) {
    if (query == searchText) return;
    searchText = query;
    refreshRows(false);
}

void LibraryView::setSelection(const QSet<QString>& paths) {
    // The paths are taken as given, without a check that they show or exist. restoreSelection
    // marks those that have a row, and the others stay chosen unseen.
    selectedPaths = paths;
    restoreSelection();
    showRowCount();
}

void LibraryView::clickHeader(LibraryColumn column) {
    // The sort order is a list whose first entry is the leading column, and the header's arrow
    // shows that entry alone.
    order = afterHeaderClick(order, column);
    tableView->horizontalHeader()->setSortIndicator(int(order.first().column), order.first().ascending
                                                                                  ? Qt::AscendingOrder
                                                                                  : Qt::DescendingOrder);
    refreshRows(false);
}

const QList<qsizetype>& LibraryView::rows() const { return tableModel->rows(); }

void LibraryView::tracksChanged() {
    // rowMaker must hear of the new tracks before refreshRows asks it for positions, since
    // positions index into the library's track list. The scroll position is kept here because the
    // user did not ask for another list.
    counts = LibrarySidebar::Counts::of(library.tracks());
    rowMaker.tracksChanged();
    refreshRows(true);
    filters->refresh(counts);
}

void LibraryView::refreshRows(bool keepScroll) {
    // Read before the rows are replaced, as the new rows can move the scroll bar.
    const int scrolled = tableView->verticalScrollBar()->value();
    QList<qsizetype> positions = rowMaker.rows(chosenFilter, searchText, order);
    // The total is taken before the positions are moved into the model; after the move the list no
    // longer holds them.
    shownSeconds = LibraryStatusBar::totalDuration(library, positions);
    // While the flag is up, tableSelectionChanged ignores the table, so losing the old rows cannot
    // remove paths from selectedPaths.
    restoring = true;
    tableModel->setRows(std::move(positions));
    restoring = false;
    restoreSelection();
    // With fewer rows than before, the scroll bar limits the old value to its new range.
    if (keepScroll) tableView->verticalScrollBar()->setValue(scrolled);
    showRowCount();
}

// The table's own selection is lost with every new set of rows; the chosen paths are not.
void LibraryView::restoreSelection() {
    // Neighbouring chosen rows are joined into one range, which keeps the selection small when
    // thousands of rows are chosen. With rows 2, 3, 4 and 7 chosen out of ten, row 5 closes the
    // range 2 to 4 and row 8 closes 7 to 7.
    restoring = true;
    QItemSelection rowsToSelect;
    if (!selectedPaths.isEmpty()) {
        const QSet<QByteArray> chosen = utf8(selectedPaths);
        const int columns = tableModel->columnCount();
        int start = -1;
        const auto close = [&](int end) {
            if (start >= 0)
                rowsToSelect.select(tableModel->index(start, 0), tableModel->index(end, columns - 1));
            start = -1;
        };
        for (int row = 0; row < tableModel->rowCount(); ++row) {
            if (chosen.contains(tableModel->pathBytes(row))) {
                if (start < 0) start = row;
            } else {
                close(row - 1);
            }
        }
        // Closes a run that reaches the last row. Without an open run, as in an empty table, it
        // does nothing.
        close(tableModel->rowCount() - 1);
    }
    // With no chosen row showing, the empty selection still clears what the table had selected.
    tableView->selectionModel()->select(rowsToSelect, QItemSelectionModel::ClearAndSelect);
    restoring = false;
}

void LibraryView::tableSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (restoring) return;
    // Suppose A is chosen but hidden, B is chosen and shows, and the table's selection moves from
    // B to C. When the table replaces its selection, only {C} remains; otherwise only the
    // difference is applied and {A, C} remains.
    if (tableView->replacesSelection()) {
        selectedPaths.clear();
        for (const QModelIndex& index : tableView->selectionModel()->selectedRows())
            selectedPaths.insert(tableModel->path(index.row()));
    } else {
        // Chosen rows that do not show stay chosen; the rows that show say for themselves.
        for (const QItemSelectionRange& range : deselected)
            for (int row = range.top(); row <= range.bottom(); ++row) selectedPaths.remove(tableModel->path(row));
        // Additions come after removals, so a path reported in both ends up chosen.
        for (const QItemSelectionRange& range : selected)
            for (int row = range.top(); row <= range.bottom(); ++row) selectedPaths.insert(tableModel->path(row));
    }
    showRowCount();
}

// The chosen count includes paths that do not show, so it can exceed the number of rows.
void LibraryView::showRowCount() { status->showRows(tableModel->rowCount(), shownSeconds, selectedPaths.size()); }

void LibraryView::showStatus() {
    status->showStatus(LibraryStatusBar::status(infoStore.batchStatus(), library.maintenanceStatus(),
                                                library.importStatus(), library.importProgress()));
}

// MARK: the row menu

QSet<QString> LibraryView::menuTarget(const QModelIndex& clicked) const {
    // The empty set gives a menu without a target; the row check keeps an index beyond the current
    // rows from reaching the model.
    if (!clicked.isValid() || clicked.row() >= tableModel->rowCount()) return {};
    const QString path = tableModel->path(clicked.row());
    if (selectedPaths.contains(path)) return selectedPaths;
    return {path};
}

QMenu* LibraryView::makeRowMenu(const QSet<QString>& ids, QWidget* parent) {
    // The target is fixed when the menu opens and copied into each action, so a choice acts on
    // those tracks even if the filter or rows change while the menu is open.
    const LibraryRowMenu::Target target = LibraryRowMenu::target(library, rows(), ids);
    QList<LibraryRowMenu::Cart> carts;
    const std::vector<DeckPlayer*> decks = station.carts();
    // Bounded by both the cart count and the list of decks. The index i is the position that
    // perform() later uses to find the deck again.
    for (int i = 0; i < station.cartCount() && i < int(decks.size()); ++i)
        carts.append({decks[size_t(i)]->name(), decks[size_t(i)]->isActive()});
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("libraryRowMenu"));
    Theme::applyDarkScheme(menu);
    menu->setToolTipsVisible(true);
    for (const LibraryRowMenu::Entry& entry :
         LibraryRowMenu::entries(target, carts, infoStore.batchStatus().has_value())) {
        if (entry.action == LibraryRowMenu::Action::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (entry.action == LibraryRowMenu::Action::category) {
            // The submenu is a child of the row menu and goes with it. Its entries connect
            // themselves, so a category entry has no connection to perform().
            QMenu* categories = makeCategoryMenu(target, menu);
            categories->setTitle(entry.label);
            action = menu->addMenu(categories);
        } else {
            action = menu->addAction(menuText(entry.label));
            connect(action, &QAction::triggered, this, [this, entry, target] { perform(entry, target); });
        }
        action->setEnabled(entry.enabled);
        if (!entry.toolTip.isEmpty()) action->setToolTip(entry.toolTip);
    }
    return menu;
}

QMenu* LibraryView::makeCategoryMenu(const LibraryRowMenu::Target& target, QWidget* parent) {
    auto* menu = new QMenu(parent);
    Theme::applyDarkScheme(menu);
    const QStringList paths = target.paths();
    // Removing the category writes straight to the database with an absent value, and the reload
    // then brings the library up to date. Naming a category goes through Library::setCategory
    // instead.
    connect(menu->addAction(L("Geen (muziek)")), &QAction::triggered, this, [this, paths] {
        if (paths.isEmpty()) return;
        TrackDatabase::shared().setCategory(paths, std::nullopt);
        library.reload();
    });
    menu->addSeparator();
    for (const QString& name : CategoryList::current())
        connect(menu->addAction(menuText(name)), &QAction::triggered, this, [this, paths, name] {
            if (!paths.isEmpty()) library.setCategory(paths, name);
        });
    menu->addSeparator();
    connect(menu->addAction(L("Nieuwe rubriek…")), &QAction::triggered, this, [this, paths] { askNewCategory(paths); });
    return menu;
}

void LibraryView::askNewCategory(const QStringList& paths) {
    // Returns before the dialog, so the user is not asked for a name that no track would get.
    if (paths.isEmpty()) return;
    const std::optional<QString> name = Dialogs::askText(
        this, L("Nieuwe rubriek"),
        L("Bijvoorbeeld: Jingle, Station-ID, Tune, Promo. Je kunt de rubriek daarna in een klok van de "
          "playlist-generator gebruiken."),
        QString(), L("Toekennen"));
    if (!name || name->isEmpty()) return;
    library.setCategory(paths, *name);
}

void LibraryView::perform(const LibraryRowMenu::Entry& entry, const LibraryRowMenu::Target& target) {
    using Action = LibraryRowMenu::Action;
    const QStringList paths = target.paths();
    switch (entry.action) {
    case Action::addToPlaylist:
        station.insert(target.urls, std::nullopt);
        break;
    case Action::addAsNext:
        station.addFromLibrary(target.urls, true);
        break;
    case Action::loadCart: {
        const std::vector<DeckPlayer*> decks = station.carts();
        // The cart number dates from when the menu was made, so it is checked against the decks as
        // they are now.
        if (target.urls.isEmpty() || entry.cart < 0 || entry.cart >= int(decks.size())) break;
        DeckPlayer& deck = *decks[size_t(entry.cart)];
        // The cart may have started since the menu opened; an active deck is left alone.
        if (!deck.isActive()) station.loadCart(deck, target.urls.first());
        break;
    }
    case Action::editTags:
        if (target.tracks.isEmpty()) break;
        tagRequest = TagEditRequest::of(target.tracks);
        presentTagSheet();
        break;
    case Action::analyzeAll:
        library.analyzeAll(target.tracks, false);
        break;
    case Action::normalizeLoudness:
        library.normalizeLoudness(target.tracks);
        break;
    case Action::measureBPM:
        library.measureBPM(target.tracks, false);
        break;
    case Action::suggestIntros:
        library.suggestIntros(target.tracks, false);
        break;
    case Action::fetchInfo:
        infoStore.fetchBatch(target.tracks, false);
        break;
    case Action::audioEditor:
        // The editor opens one file, so a target of several does nothing here.
        if (target.urls.size() == 1) AuxWindows::shared().openFileEditor(target.urls.first());
        break;
    case Action::resetLastPlayed:
        if (!paths.isEmpty()) library.resetLastPlayed(paths);
        break;
    case Action::reveal:
        FileReveal::show(paths);
        break;
    case Action::remove:
        if (!paths.isEmpty()) library.deleteFromLibrary(paths);
        break;
    // Neither reaches this method: makeRowMenu turns one into a submenu and the other into a
    // separator. The cases keep the switch complete.
    case Action::category:
    case Action::divider:
        break;
    }
}

// MARK: the tag editor

void LibraryView::openTagEditor(const QSet<QString>& ids) {
    // Chosen paths that do not show fall away here, so a double click on part of a larger
    // selection edits only its visible tracks.
    const LibraryRowMenu::Target target = LibraryRowMenu::target(library, rows(), ids);
    if (target.tracks.isEmpty()) return;
    tagRequest = TagEditRequest::of(target.tracks);
    presentTagSheet();
}

TagEditSheet* LibraryView::tagSheet() const { return sheet; }

void LibraryView::presentTagSheet() {
    // One sheet at a time. The sheet pointer is a QPointer, so it turns null by itself once the
    // closed dialog is deleted and a new sheet can open.
    if (!tagRequest || sheet) return;
    QStringList paths;
    for (const LibraryTrack& track : tagRequest->tracks) paths.append(track.path());
    // The callback keeps its own copy of the paths, so saving does not depend on tagRequest. The
    // sheet calls it before it accepts, so finished, which clears tagRequest, comes after the tags
    // are written.
    sheet = new TagEditSheet(
        tagRequest->tracks, [this, paths](const TrackDatabase::TagEdit& edit) { library.updateTags(paths, edit); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { tagRequest.reset(); });
    sheet->open();
}

} // namespace vorn
