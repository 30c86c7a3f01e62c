#pragma once

#include "Library/LibraryTrack.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;

namespace vorn {

class Library;
class Station;

// The side panel's quick search of the library: a field, and under it a hint, "Niets
// gevonden" or the first matching tracks in library order. A track goes to the end of the
// playlist by a double-click, is dragged to the playlist or a cart as its file, and the
// context menu adds it as the next item or loads it into a cart.
class FreeSearchTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumResults = 300;

    FreeSearchTab(Station& station, Library& library, QWidget* parent = nullptr);

    // The tracks shown for a query: every word of it (blanks and tabs trimmed at the
    // ends, split at blanks) in the track, missing files left out, at most 300, in the
    // order of `tracks`. Empty for a query of blanks and tabs only.
    static QList<LibraryTrack> results(const QList<LibraryTrack>& tracks, const QString& query);
    static QUrl fileURL(const LibraryTrack& track) { return QUrl::fromLocalFile(track.path()); }

    QLineEdit* field() const { return queryField; }
    QListView* list() const { return resultList; }
    QLabel* message() const { return messageLabel; } // the hint or "Niets gevonden"
    const QList<LibraryTrack>& shownTracks() const;

    // The context menu of a row; the caller shows and owns it.
    QMenu* makeContextMenu(const LibraryTrack& track, QWidget* parent);
    void addToPlaylist(const LibraryTrack& track);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Model;
    void recompute();
    void retranslate();

    Station& station;
    Library& library;
    QLineEdit* queryField;
    QLabel* messageLabel;
    QListView* resultList;
    Model* model;
};

} // namespace vorn
