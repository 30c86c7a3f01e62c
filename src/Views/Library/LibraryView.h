#pragma once

#include "Library/LibraryFilter.h"
#include "Views/Library/LibraryColumn.h"
#include "Views/Library/LibraryRowMenu.h"
#include "Views/Library/LibraryRows.h"
#include "Views/Library/LibrarySidebar.h"
#include "Views/Library/TagEditRequest.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QItemSelection;
class QMenu;
class QModelIndex;

namespace vorn {

class Library;
class LibraryStatusBar;
class LibraryTable;
class LibraryTableModel;
class LibraryToolbar;
class Station;
class TagEditSheet;
class TrackInfoStore;

// The library window: the filters beside the search, the sortable track table and the
// status line. It keeps only what the presenter chose (filter, search, selected paths, sort
// order, an open tag edit); every list, count and action is the library's, the station's or
// the track-information store's. The selection is a set of paths that outlives a change of
// filter or search, so it may hold rows that do not show; the row menu counts them but acts
// only on the rows that show. Main thread.
class LibraryView : public QWidget {
    Q_OBJECT
public:
    explicit LibraryView(Station& station, QWidget* parent = nullptr);
    LibraryView(Station& station, TrackInfoStore& infoStore, QWidget* parent = nullptr);
    ~LibraryView() override;

    const std::optional<LibraryFilter>& filter() const { return chosenFilter; }
    void setFilter(const std::optional<LibraryFilter>& filter);
    const QString& query() const { return searchText; }
    void setQuery(const QString& query);
    const QSet<QString>& selection() const { return selectedPaths; }
    void setSelection(const QSet<QString>& paths);
    const LibrarySortOrder& sortOrder() const { return order; }
    void clickHeader(LibraryColumn column);
    // The shown rows: positions in Library::tracks(), valid until its next tracksChanged.
    const QList<qsizetype>& rows() const;

    // The paths the row menu covers for a right click on that row: the selection when the
    // row is part of it, else the row alone; nothing beside the rows.
    QSet<QString> menuTarget(const QModelIndex& clicked) const;
    // The row menu for these paths; the caller owns it.
    QMenu* makeRowMenu(const QSet<QString>& ids, QWidget* parent);
    // The double click: the tag editor for the shown rows among these paths.
    void openTagEditor(const QSet<QString>& ids);
    void askNewCategory(const QStringList& paths);

    const std::optional<TagEditRequest>& tagEditRequest() const { return tagRequest; }
    TagEditSheet* tagSheet() const;

    LibraryTable* table() const { return tableView; }
    LibraryTableModel* model() const { return tableModel; }
    LibrarySidebar* sidebar() const { return filters; }
    LibraryStatusBar* statusBar() const { return status; }
    LibraryToolbar* toolbar() const { return tools; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void follow();
    void tracksChanged();
    void refreshRows(bool keepScroll);
    void restoreSelection();
    void tableSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void showRowCount();
    void showStatus();
    void perform(const LibraryRowMenu::Entry& entry, const LibraryRowMenu::Target& target);
    QMenu* makeCategoryMenu(const LibraryRowMenu::Target& target, QWidget* parent);
    void presentTagSheet();

    Station& station;
    Library& library;
    TrackInfoStore& infoStore;

    std::optional<LibraryFilter> chosenFilter = LibraryFilter::all();
    QString searchText;
    QSet<QString> selectedPaths;
    LibrarySortOrder order = defaultLibrarySortOrder();
    std::optional<TagEditRequest> tagRequest;

    LibraryRows rowMaker;
    LibrarySidebar::Counts counts;
    double shownSeconds = 0;
    bool restoring = false;

    LibrarySidebar* filters = nullptr;
    LibraryToolbar* tools = nullptr;
    LibraryTable* tableView = nullptr;
    LibraryTableModel* tableModel = nullptr;
    LibraryStatusBar* status = nullptr;
    QPointer<TagEditSheet> sheet;
};

} // namespace vorn
