#pragma once

#include "Library/LibraryTrack.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vorn {

class Library;

// The row menu of the library table as data: which tracks it acts on and each entry's
// label, help and whether it can be chosen. The menu counts every chosen row in its labels,
// but acts only on the chosen rows the filter and search show.
class LibraryRowMenu {
public:
    enum class Action {
        addToPlaylist,
        addAsNext,
        loadCart,
        editTags,
        analyzeAll,
        normalizeLoudness,
        category, // the submenu
        measureBPM,
        suggestIntros,
        fetchInfo,
        audioEditor,
        resetLastPlayed,
        reveal,
        remove,
        divider,
    };
    struct Entry {
        Action action = Action::divider;
        QString label;
        QString toolTip;
        bool enabled = false;
        int cart = -1; // with loadCart: the index into the carts shown
        bool operator==(const Entry&) const = default;
    };
    // One cart deck shown in the main window.
    struct Cart {
        QString name;
        bool active = false; // playing or paused
    };
    // What the entries act on: the shown rows among the chosen, in the order of the rows.
    struct Target {
        QList<LibraryTrack> tracks;
        QList<QUrl> urls;
        qsizetype chosen = 0; // every chosen row, shown or not: the count of the labels
        QStringList paths() const;
    };

    static Target target(const Library& library, const QList<qsizetype>& rows, const QSet<QString>& ids);
    static QList<Entry> entries(const Target& target, const QList<Cart>& carts, bool batchRunning);
};

} // namespace vorn
