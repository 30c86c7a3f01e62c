#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QUrl>

namespace vorn {

class Library;
class LibraryTrack;

// The library table's rows: positions in Library::tracks(), drawn by the library cells.
// Rows drag out as their files' URLs ("text/uri-list"), which the playlist, the carts and
// the pads take.
class LibraryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LibraryTableModel(const Library& library, QObject* parent = nullptr);

    // Valid until the library's next tracksChanged: the owner sets new rows then.
    void setRows(QList<qsizetype> positions);
    const QList<qsizetype>& rows() const { return positions; }
    const LibraryTrack& track(int row) const;
    QString path(int row) const;
    // The row's path as the library keeps it (UTF-8), without making a text of it.
    QByteArray pathBytes(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    const Library& library;
    QList<qsizetype> positions;
};

} // namespace vorn
