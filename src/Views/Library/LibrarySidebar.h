#pragma once

#include "Library/LibraryFilter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class Library;
class LibraryTrack;

// The library window's filters in four sections (library, categories, genres, folders),
// each with its count; choosing one tells the window. The counts are the library's own,
// counted once per set of rows; the missing and no-tempo counts are the window's single
// pass over the rows (`Counts`). A watched folder has a menu of its own.
class LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    struct Counts {
        int missing = 0;
        int noBPM = 0; // music (no category) without tempo
        static Counts of(const QList<LibraryTrack>& tracks);
        bool operator==(const Counts&) const = default;
    };
    struct Entry {
        QString label;
        QString symbol; // empty: no icon
        LibraryFilter filter;
        std::optional<int> count; // shown at the right, apart from the label
        QColor colour;            // invalid: the standard text colour
        QString toolTip;          // empty: the label
        int keptEnd = 0;          // the label's last characters, its count, that are never cut
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        QString title;
        QList<Entry> entries;
    };
    static QList<Section> sections(const Library& library, const Counts& counts);

    explicit LibrarySidebar(Library& library, QWidget* parent = nullptr);

    void refresh(const Counts& counts); // the entries anew, the chosen one kept
    void showFilter(const LibraryFilter& filter);
    QTreeWidget* list() const { return tree; }
    // The menu of a watched folder's row; the caller owns it.
    QMenu* folderMenu(const QString& path, QWidget* parent);

signals:
    void filterChosen(const LibraryFilter& filter);

private:
    void chosen(QTreeWidgetItem* item);
    void contextMenu(const QPoint& at);

    Library& library;
    QTreeWidget* tree;
    QList<LibraryFilter> filters; // by the index each row carries
    LibraryFilter shown = LibraryFilter::all();
    Counts lastCounts;
};

} // namespace vorn
