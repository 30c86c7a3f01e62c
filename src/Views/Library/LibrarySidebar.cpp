/*
 * Builds the filter entries as plain data, shows them in a two-column tree and reports the one the
 * user picks. Rows do not hold their filter: each carries an index into `filters`, which refresh()
 * rebuilds together with the tree, so the two must change together. `shown` is the filter in force
 * and outlives a rebuild. Changes made by the code run with the tree's signals blocked, so
 * filterChosen comes only from a change of the current row outside them.
 */
#include "Views/Library/LibrarySidebar.h"

#include "Core/AppLanguage.h"
#include "Library/Library.h"
#include "Views/Kit/FileReveal.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Library/LibraryCells.h"
#include "Views/Library/SidebarRowDelegate.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Holds a row's index into `filters`. Section headings never get it, and an invalid value is how
// the other methods tell a heading from an entry.
constexpr int filterRole = Qt::UserRole;

// The file name is empty for a path that ends in a slash, such as "/music/" or "/"; the whole path
// is the label then, so no row is blank.
QString lastComponent(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// An entry whose label ends in its count in brackets ("Alle nummers (12)"): the count, with
// the blank before it, stays readable however narrow the row.
LibrarySidebar::Entry counted(const QString& label, const QString& symbol, const LibraryFilter& filter,
                              const QColor& colour = {}) {
    // Searches from the end, so brackets earlier in the label do no harm. "Alle nummers (12)" has
    // 17 characters and the match is at 12, which keeps the last 5, " (12)". Without a match
    // nothing is kept.
    const qsizetype at = label.lastIndexOf(QStringLiteral(" ("));
    return {label, symbol, filter, std::nullopt, colour, {}, at < 0 ? 0 : int(label.size() - at)};
}

} // namespace

// One pass for both numbers. They are independent: a missing track without tempo and category
// counts in each.
LibrarySidebar::Counts LibrarySidebar::Counts::of(const QList<LibraryTrack>& tracks) {
    Counts counts;
    for (const LibraryTrack& track : tracks) {
        if (track.missing()) ++counts.missing;
        if (!track.bpm() && track.isEmpty(LibraryTrack::Text::category)) ++counts.noBPM;
    }
    return counts;
}

// Gives the four sections in a fixed order, also when one has no entries. The entries for
// duplicates, missing files and music without tempo appear only when their count is above zero, so
// a filter in force can lose its row at the next refresh.
QList<LibrarySidebar::Section> LibrarySidebar::sections(const Library& library, const Counts& counts) {
    QList<Section> result;
    Section main{L("Bibliotheek"), {}};
    main.entries.append(counted(L("Alle nummers (%1)").arg(library.tracks().size()),
                                QStringLiteral("music.note.list"), LibraryFilter::all()));
    main.entries.append({L("Laatste 7 dagen"), QStringLiteral("clock"), LibraryFilter::recent(), std::nullopt, {}, {}});
    main.entries.append(
        {L("Met cue-punten"), QStringLiteral("waveform.path.ecg"), LibraryFilter::withMarkers(), std::nullopt, {}, {}});
    if (const int duplicates = library.duplicateCount(); duplicates > 0)
        main.entries.append(counted(L("Dubbelen (%1)").arg(duplicates), QStringLiteral("square.on.square"),
                                    LibraryFilter::duplicates(), Theme::warn()));
    if (counts.missing > 0)
        main.entries.append(counted(L("Ontbrekend (%1)").arg(counts.missing),
                                    QStringLiteral("exclamationmark.triangle"), LibraryFilter::missing(),
                                    LibraryCells::red()));
    result.append(main);

    Section categories{L("Rubrieken"), {}};
    // Here the count is a value of its own for the second column, not part of the label, so the
    // name may be cut without hiding it.
    for (const Library::Count& category : library.categories())
        categories.entries.append({category.name, QStringLiteral("waveform"), LibraryFilter::category(category.name),
                                   category.count, {}, {}});
    if (counts.noBPM > 0)
        categories.entries.append(counted(L("Muziek zonder BPM (%1)").arg(counts.noBPM),
                                          QStringLiteral("metronome"), LibraryFilter::noBPM()));
    result.append(categories);

    Section genres{L("Genres"), {}};
    for (const Library::Count& genre : library.genres())
        genres.entries.append({genre.name, {}, LibraryFilter::genre(genre.name), genre.count, {}, {}});
    result.append(genres);

    Section folders{L("Mappen"), {}};
    // Folders with the same last part get equal labels; the full path as tooltip tells them apart,
    // and the filter holds the full path too.
    for (const QString& folder : library.folders())
        folders.entries.append(
            {lastComponent(folder), QStringLiteral("folder"), LibraryFilter::folder(folder), std::nullopt, {}, folder});
    result.append(folders);
    return result;
}

LibrarySidebar::LibrarySidebar(Library& library, QWidget* parent)
    : QWidget(parent), library(library), tree(new QTreeWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tree);
    tree->setObjectName(QStringLiteral("librarySidebar"));
    tree->setColumnCount(2);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // The sections cannot be folded by the user, so refresh() has to open them itself.
    tree->setItemsExpandable(false);
    tree->setIndentation(8);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setTextElideMode(Qt::ElideRight);
    // The view does not take ownership of a delegate; the tree as parent frees it.
    tree->setItemDelegateForColumn(0, new SidebarRowDelegate(tree));
    tree->header()->setStretchLastSection(false);
    // The label column takes the width the counts leave over, so a narrow sidebar shortens labels,
    // not counts.
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    QPalette palette = Theme::darkPalette();
    palette.setColor(QPalette::Base, Theme::panel());
    tree->setPalette(palette);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Follows the current row, not clicks, so moving with the arrow keys chooses a filter as well.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { chosen(item); });
    connect(tree, &QTreeWidget::customContextMenuRequested, this, &LibrarySidebar::contextMenu);
}

void LibrarySidebar::refresh(const Counts& counts) {
    lastCounts = counts;
    // Clearing the tree and setting the current row would otherwise reach chosen() and announce a
    // filter the user did not pick.
    const QSignalBlocker quiet(tree);
    tree->clear();
    filters.clear();
    QTreeWidgetItem* current = nullptr;
    for (const Section& section : sections(library, counts)) {
        auto* heading = new QTreeWidgetItem(tree, {section.title});
        // Enabled but not selectable: a heading keeps its normal look and cannot be marked as the
        // chosen filter.
        heading->setFlags(Qt::ItemIsEnabled);
        QFont bold = tree->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.85);
        heading->setFont(0, bold);
        heading->setForeground(0, LibraryCells::secondary());
        for (const Entry& entry : section.entries) {
            auto* item = new QTreeWidgetItem(heading, {entry.label});
            // Must come before the append: the size is then the index the filter is about to get,
            // 0 for the first entry, counting on across the sections.
            item->setData(0, filterRole, int(filters.size()));
            filters.append(entry.filter);
            const QColor colour = entry.colour.isValid() ? entry.colour : LibraryCells::primary();
            item->setForeground(0, colour);
            if (!entry.symbol.isEmpty()) item->setIcon(0, SymbolIcon::icon(entry.symbol, colour));
            item->setToolTip(0, plainToolTip(entry.toolTip.isEmpty() ? entry.label : entry.toolTip));
            if (entry.keptEnd > 0) item->setData(0, SidebarRowDelegate::keptEndRole, entry.keptEnd);
            if (entry.count) {
                item->setText(1, QString::number(*entry.count));
                item->setForeground(1, LibraryCells::secondary());
                item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            }
            // The first entry that equals the filter in force becomes the marked row.
            if (!current && entry.filter == shown) current = item;
        }
    }
    // New items start folded, so this has to follow the filling.
    tree->expandAll();
    // When the filter has no row any more, nothing is marked, but `shown` stays as it was; a later
    // refresh that brings the entry back marks it again.
    if (current) tree->setCurrentItem(current);
    else tree->clearSelection();
}

// Only the marked row changes: the rows stay, since this may run while the list is telling
// of a click on one of them.
void LibrarySidebar::showFilter(const LibraryFilter& filter) {
    if (filter == shown) return;
    shown = filter;
    const QSignalBlocker quiet(tree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // A heading has no index. Without the validity test it would read as 0 and pass for the
        // first entry.
        const QVariant index = (*it)->data(0, filterRole);
        if (index.isValid() && filters.value(index.toInt()) == filter) {
            tree->setCurrentItem(*it);
            return;
        }
    }
    tree->clearSelection();
}

// Runs for a null item or a heading too; both leave the filter unchanged.
void LibrarySidebar::chosen(QTreeWidgetItem* item) {
    if (!item || !item->data(0, filterRole).isValid()) return;
    // Set before the signal, so a receiver that answers with showFilter() for the same filter
    // returns at once.
    shown = filters.value(item->data(0, filterRole).toInt());
    emit filterChosen(shown);
}

// The path is captured by value because the choice is made after this call has returned. The menu
// is the context of both connections, so they end with it.
QMenu* LibrarySidebar::folderMenu(const QString& path, QWidget* parent) {
    auto* menu = new QMenu(parent);
    Theme::applyDarkScheme(menu);
    connect(menu->addAction(L("Toon in Bestanden")), &QAction::triggered, menu, [path] { FileReveal::show(path); });
    connect(menu->addAction(L("Map niet meer bewaken")), &QAction::triggered, menu,
            [this, path] { library.removeFolder(path); });
    return menu;
}

void LibrarySidebar::contextMenu(const QPoint& at) {
    QTreeWidgetItem* item = tree->itemAt(at);
    if (!item || !item->data(0, filterRole).isValid()) return;
    const LibraryFilter filter = filters.value(item->data(0, filterRole).toInt());
    // Only folder rows have a menu; for these the payload is the folder's path.
    if (filter.kind != LibraryFilter::Kind::folder) return;
    QMenu* menu = folderMenu(filter.payload, this);
    // popup() returns at once, so the menu frees itself when it closes; otherwise each one would
    // stay until the sidebar goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position is relative to the viewport, not to the tree widget, so the viewport has to map
    // it.
    menu->popup(tree->viewport()->mapToGlobal(at));
}

} // namespace vorn
