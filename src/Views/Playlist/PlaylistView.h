#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Core/PlaylistItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace vorn {

class BacktimeStore;
class Library;
class PlaylistFooter;
class PlaylistLegend;
class PlaylistModel;
class Station;

// The running playlist panel: a header with reset, add and the playlist menu, a search,
// the column header over the rows (or, with an empty playlist, an invitation to drop
// files), the legend and the footer. It holds the selection, the search and two display
// settings; every change is a call into the station or the library. While a search runs
// the actions work on the selected rows that are shown, never on selected rows the
// search hides.
class PlaylistView : public QWidget {
    Q_OBJECT
public:
    struct Keys {
        static inline const QString legend = QStringLiteral("playlist.legend");
        static inline const QString fontScale = QStringLiteral("playlist.fontScale");
    };
    static constexpr double scaleChoices[] = {1.0, 1.15, 1.3, 1.45, 1.6};

    PlaylistView(Station& station, Library& library, BacktimeStore& backtime, QWidget* parent = nullptr);

    static double scaleSetting();            // "playlist.fontScale" held to 1.0 … 1.6
    static bool legendSetting();             // "playlist.legend", default true
    static QString scaleLabel(double scale); // "115 %"
    // Reset is offered once an item has been played or has failed.
    static bool resetEnabled(const QList<PlaylistItem>& playlist);
    static QString foundText(int count); // "3 gevonden"
    // "Koppelen aan volgende", or "Ontkoppelen van volgende" when every item of `ids` is linked.
    static QString linkEntryLabel(const QList<PlaylistItem>& playlist, const QSet<QUuid>& ids);
    // The local files of the items of `ids`, in playlist order: what "Toon in Bestanden" shows.
    static QStringList revealPaths(const QList<PlaylistItem>& playlist, const QSet<QUuid>& ids);

    // The selection, kept by item id; and what the actions take of it: the selected rows
    // that are shown.
    const QSet<QUuid>& selection() const { return selected; }
    void setSelection(const QSet<QUuid>& ids);
    QSet<QUuid> actedOn() const;

    QMenu* makeContextMenu(const PlaylistItem& item, const QSet<QUuid>& ids, QWidget* parent);
    QMenu* makeHeaderMenu(QWidget* parent);
    // The context menu's ids for a click on a row: the shown selection when the row is in
    // it, else the row alone.
    QSet<QUuid> idsUnderClick(const QUuid& clicked) const;

    void removeSelected();
    void linkSelected();
    void openSelected();

    PlaylistModel* model() const { return rows; }
    QListView* list() const { return listView; }
    QLineEdit* searchField() const { return field; }
    QLabel* foundLabel() const { return found; }
    QToolButton* clearButton() const { return clear; }
    QToolButton* resetButton() const { return reset; }
    QToolButton* addButton() const { return add; }
    QToolButton* menuButton() const { return menu; }
    QWidget* columnHeader() const { return columns; }
    QWidget* emptyState() const { return empty; }
    PlaylistLegend* legend() const { return legendStrip; }
    PlaylistFooter* footer() const { return footerLine; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SearchBar;
    QWidget* makeHeader();
    QWidget* makeSearchBar();
    QWidget* makeColumnHeader();
    QWidget* makeList();
    QWidget* makeEmptyState();
    void fillHeaderMenu(QMenu* entries);
    void follow();
    void apply();
    void applyScale();
    void takeSelection();
    void restoreSelection();
    void showContextMenu(const QPoint& at);
    void retranslate();

    Station& station;
    Library& library;
    BacktimeStore& backtime;
    PlaylistModel* rows;
    QSet<QUuid> selected;
    bool restoring = false;
    OncePerPass updates{this, [this] { apply(); }};

    QLabel* title = nullptr;
    QToolButton* reset = nullptr;
    QToolButton* add = nullptr;
    QToolButton* menu = nullptr;
    SearchBar* searchBar = nullptr;
    QLineEdit* field = nullptr;
    QLabel* found = nullptr;
    QToolButton* clear = nullptr;
    QStackedWidget* body = nullptr;
    QWidget* columns = nullptr;
    QListView* listView = nullptr;
    QWidget* empty = nullptr;
    QWidget* legendDivider = nullptr;
    PlaylistLegend* legendStrip = nullptr;
    PlaylistFooter* footerLine = nullptr;
};

} // namespace vorn
