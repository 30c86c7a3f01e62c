/*
 * Presents a chosen list of library positions as a flat, read-only table. A row number goes
 * through positions to a track in the library, and LibraryCells turns that track and a column into
 * text, colours, symbol and tool tip. Nothing is cached here, so each data() call reads the
 * library as it is then. For a drag, the selected cells are reduced to one file URL per row.
 */
#include "Views/Library/LibraryTableModel.h"

#include "Library/Library.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Library/LibraryCells.h"
#include "Views/Library/LibraryColumn.h"

#include <QMimeData>
#include <algorithm>

namespace vorn {

LibraryTableModel::LibraryTableModel(const Library& library, QObject* parent)
    : QAbstractTableModel(parent), library(library) {}

void LibraryTableModel::setRows(QList<qsizetype> rows) {
    // The swap has to sit between begin and end: views drop their indexes and selection on a reset
    // and ask for the row count again afterwards.
    beginResetModel();
    positions = std::move(rows);
    endResetModel();
}

// With positions {7, 2}, row 1 is tracks()[2]. Neither step is range checked, and the result
// refers into the library's own list.
const LibraryTrack& LibraryTableModel::track(int row) const { return library.tracks()[positions[row]]; }

QString LibraryTableModel::path(int row) const { return track(row).path(); }

QByteArray LibraryTableModel::pathBytes(int row) const {
    const std::string_view bytes = track(row).bytes(LibraryTrack::Text::path);
    // fromRawData copies nothing: the array points at the track's own bytes, so it must not
    // outlive them. Make a deep copy to keep it longer.
    return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
}

int LibraryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(positions.size()); }

int LibraryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(libraryColumns().size());
}

QVariant LibraryTableModel::data(const QModelIndex& index, int role) const {
    // Guards against an index made before a reset that left fewer rows.
    if (!index.isValid() || index.row() >= positions.size()) return {};
    const auto column = LibraryColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return LibraryCells::cell(track(index.row()), column).text;
    case Qt::ForegroundRole:
        return LibraryCells::cell(track(index.row()), column).colour;
    case Qt::DecorationRole: {
        const LibraryCell cell = LibraryCells::cell(track(index.row()), column);
        // An invalid QVariant means no decoration, so a cell without a symbol gets no icon.
        if (cell.symbol.isEmpty()) return {};
        return SymbolIcon::icon(cell.symbol, cell.symbolColour);
    }
    case Qt::ToolTipRole: {
        const QString tip = LibraryCells::cell(track(index.row()), column).toolTip;
        return tip.isEmpty() ? QVariant() : tip;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant LibraryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return libraryColumnHeader(LibraryColumn(section));
    if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
    return {};
}

Qt::ItemFlags LibraryTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList LibraryTableModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* LibraryTableModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < positions.size()) rows.append(index.row());
    // Views pass one index per cell, so two selected rows of five columns arrive as ten indexes.
    // Sorting puts equal rows side by side, which std::unique needs, and makes the files leave in
    // table order rather than in the order they were clicked.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUrl> urls;
    for (const int row : rows) urls.append(QUrl::fromLocalFile(path(row)));
    // Made without a parent; the caller takes ownership.
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

Qt::DropActions LibraryTableModel::supportedDragActions() const { return Qt::CopyAction; }

} // namespace vorn
