/*
 * Builds the playlist panel and turns its clicks, keys and menu entries into calls on the station,
 * the library and the settings. apply() sets the widgets around the list from the station's
 * present state, while the rows themselves follow the station through PlaylistModel. The selection
 * is kept as item ids in `selected`, apart from the view's own, so it outlives a rebuild of the
 * rows and a search that hides part of it; `restoring` marks the time in which the view's
 * selection must not be read back. The constructor has to make the widgets before it calls
 * follow(), retranslate(), applyScale() and apply(), which use them.
 */
#include "Views/Playlist/PlaylistView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/Backtime.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/FileDropModifier.h"
#include "Views/Kit/FileReveal.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Playlist/PlaylistFooter.h"
#include "Views/Playlist/PlaylistLegend.h"
#include "Views/Playlist/PlaylistModel.h"
#include "Views/Playlist/PlaylistRowDelegate.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

// Made without a parent: the layout it is added to gives it one, and with that an owner. The same
// goes for toolButton().
QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,26);"));
    return line;
}

QToolButton* toolButton(const QString& name, const QString& symbol) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(SymbolIcon::icon(symbol, grey(0.85)));
    button->setAutoRaise(true);
    return button;
}

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

// The column header's cells: text, width at scale 1 (0: as wide as the text), alignment,
// whether the width scales.
struct Column {
    const char* text; // a Dutch interface text; empty for a spacer
    double width;
    Qt::Alignment align;
    bool scales;
};
// Must agree with PlaylistRow::layout(): 28, 58, 26 and 6 from the left, 40, 30, 16 and 14 from
// the right. applyScale() pairs entries and labels by position. The texts also serve as keys:
// "link" and the title's text are compared with literals further down, so a change here needs the
// same change there.
const Column headerColumns[] = {
    {"Nr", 28, Qt::AlignRight, true},
    {"Start", 58, Qt::AlignLeft, true},
    {"", 26, Qt::AlignCenter, false},
    {"", 6, Qt::AlignCenter, false},
    {"Titel · artiest · jaar", 0, Qt::AlignLeft, false},
    {"Genre", 0, Qt::AlignRight, false},
    {"", 14, Qt::AlignCenter, false},
    {"link", 16, Qt::AlignCenter, false},
    {"Intro", 30, Qt::AlignRight, true},
    {"Duur", 40, Qt::AlignRight, true},
};

} // namespace

// The search row: a rounded field that shows whether it has the focus.
class PlaylistView::SearchBar : public QWidget {
public:
    explicit SearchBar(QLineEdit* field) : editor(field) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Asked at each paint. The field's focus change does not repaint this widget by itself, so
        // eventFilter() requests it.
        const bool focused = editor->hasFocus();
        const double line = focused ? 2 : 1;
        QPainterPath shape;
        // A pen covers half its width on either side of the path; moving the path in by that half
        // keeps the outline from being cut at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2), 7, 7);
        painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.35f));
        painter.setPen(QPen(focused ? Theme::accent() : QColor::fromRgbF(1, 1, 1, 0.15f), line));
        painter.drawPath(shape);
    }

private:
    QLineEdit* editor;
};

// MARK: the rules

double PlaylistView::scaleSetting() { return PlaylistRow::clampedScale(Settings::number(Keys::fontScale)); }

bool PlaylistView::legendSetting() { return Settings::flag(Keys::legend, true); }

QString PlaylistView::scaleLabel(double scale) {
    // Rounded, not truncated: 1.15 * 100 comes out just under 115 in floating point and would
    // otherwise read 114.
    return QString::number(std::lround(scale * 100)) + QStringLiteral(" %");
}

// One played or failed item is enough; items that are pending, loaded or playing do not enable the
// button, and neither does an empty playlist.
bool PlaylistView::resetEnabled(const QList<PlaylistItem>& playlist) {
    return std::any_of(playlist.cbegin(), playlist.cend(), [](const PlaylistItem& item) {
        return item.status == PlaylistItem::Status::played || item.status == PlaylistItem::Status::error;
    });
}

QString PlaylistView::foundText(int count) { return L("%1 gevonden").arg(count); }

QString PlaylistView::linkEntryLabel(const QList<PlaylistItem>& playlist, const QSet<QUuid>& ids) {
    // Unlinking is offered only when no unlinked item is found among the ids; a single unlinked
    // one changes the label to linking. Ids that are no longer in the playlist are passed over, so
    // a set with none left reads as linked.
    bool allLinked = true;
    for (const QUuid& id : ids) {
        const auto item = std::find_if(playlist.cbegin(), playlist.cend(),
                                       [&](const PlaylistItem& one) { return one.id == id; });
        if (item != playlist.cend() && item->linkNext != true) allLinked = false;
    }
    return allLinked ? L("Ontkoppelen van volgende") : L("Koppelen aan volgende");
}

QStringList PlaylistView::revealPaths(const QList<PlaylistItem>& playlist, const QSet<QUuid>& ids) {
    QStringList paths;
    // Walks the playlist rather than the set, so the paths come out in playlist order; a QSet has
    // no order of its own.
    for (const PlaylistItem& item : playlist)
        if (ids.contains(item.id) && item.url.isLocalFile()) paths << item.url.toLocalFile();
    return paths;
}

// MARK: the panel

PlaylistView::PlaylistView(Station& hub, Library& tracks, BacktimeStore& store, QWidget* parent)
    : QWidget(parent), station(hub), library(tracks), backtime(store),
      rows(new PlaylistModel(hub, store, this)) {
    setObjectName(QStringLiteral("playlistView"));
    // Without this a plain child widget does not paint the Window colour set below.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(makeHeader());
    stack->addWidget(makeSearchBar());
    stack->addWidget(divider());
    // Page 0 is the list and page 1 the empty state. apply() switches by these numbers, so the
    // pages must be added in this order.
    body = new QStackedWidget;
    auto* listPage = new QWidget;
    auto* listStack = new QVBoxLayout(listPage);
    listStack->setContentsMargins(0, 0, 0, 0);
    listStack->setSpacing(0);
    listStack->addWidget(makeColumnHeader());
    listStack->addWidget(divider());
    listStack->addWidget(makeList(), 1);
    body->addWidget(listPage);
    body->addWidget(makeEmptyState());
    stack->addWidget(body, 1);
    stack->addWidget(divider());
    legendStrip = new PlaylistLegend;
    stack->addWidget(legendStrip);
    legendDivider = divider();
    stack->addWidget(legendDivider);
    footerLine = new PlaylistFooter(station, library);
    stack->addWidget(footerLine);

    // These two actions appear in no menu; adding them to the panel is what makes their shortcuts
    // work. With Qt's default context they answer throughout the window, not only while the panel
    // has the focus.
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
    auto* link = new QAction(this);
    link->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(link, &QAction::triggered, this, &PlaylistView::linkSelected);
    addActions({find, link});

    // From here on the widgets above are in use: retranslate() looks up labels in the column
    // header and the empty page, applyScale() lays out the list, and apply() switches the body.
    follow();
    retranslate();
    applyScale();
    apply();
}

QWidget* PlaylistView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    title = new QLabel;
    QFont headline = title->font();
    headline.setPixelSize(13);
    headline.setBold(true);
    title->setFont(headline);
    row->addWidget(title);
    row->addStretch(1);
    reset = toolButton(QStringLiteral("resetButton"), QStringLiteral("arrow.counterclockwise"));
    reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(reset, &QToolButton::clicked, this, [this] { station.resetPlayed(); });
    row->addWidget(reset);
    add = toolButton(QStringLiteral("addButton"), QStringLiteral("plus"));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(add, &QToolButton::clicked, this, [this] { station.addFilesWithPanel(); });
    row->addWidget(add);
    menu = toolButton(QStringLiteral("playlistMenu"), QStringLiteral("ellipsis.circle"));
    menu->setFixedWidth(30);
    menu->setPopupMode(QToolButton::InstantPopup);
    // Takes away the arrow that a button with a menu would get, which has no room beside the
    // symbol in 30 pixels.
    menu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* entries = new QMenu(menu);
    // Filled anew at each opening: the entries' states are those of that moment.
    connect(entries, &QMenu::aboutToShow, this, [this, entries] {
        // clear() deletes the menu's own actions but not its submenus; the font size menu made at
        // each opening would pile up as a child. Direct children suffice, since each takes its own
        // children along.
        qDeleteAll(entries->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
        entries->clear();
        fillHeaderMenu(entries);
    });
    menu->setMenu(entries);
    row->addWidget(menu);
    return header;
}

QWidget* PlaylistView::makeSearchBar() {
    auto* holder = new QWidget;
    auto* around = new QVBoxLayout(holder);
    around->setContentsMargins(10, 2, 10, 10);
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("playlistSearch"));
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Lets eventFilter() see the field's Escape key and its focus changes.
    field->installEventFilter(this);
    // The field must exist by now: the bar keeps the pointer and asks it for the focus when
    // painting.
    searchBar = new SearchBar(field);
    auto* row = new QHBoxLayout(searchBar);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(6);
    auto* glass = new QLabel;
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), secondaryText()).pixmap(14, 14));
    row->addWidget(glass);
    row->addWidget(field, 1);
    found = new QLabel;
    found->setObjectName(QStringLiteral("foundCount"));
    QFont caption = found->font();
    caption.setPixelSize(11);
    found->setFont(caption);
    found->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(found);
    clear = toolButton(QStringLiteral("clearSearch"), QStringLiteral("xmark.circle.fill"));
    clear->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), secondaryText()));
    // Clearing fires textChanged, so the handler below ends the search; Escape in the field takes
    // the same path.
    connect(clear, &QToolButton::clicked, this, [this] { field->clear(); });
    row->addWidget(clear);
    around->addWidget(searchBar);
    // The model takes the query for its rows; apply() reads the field itself for the count, the
    // clear button and the drag mode.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        rows->setQuery(text);
        apply();
    });
    return holder;
}

QWidget* PlaylistView::makeColumnHeader() {
    columns = new QWidget;
    columns->setObjectName(QStringLiteral("columnHeader"));
    auto* row = new QHBoxLayout(columns);
    // The same side margin and the same gap of 8 as inside the rows, so the headings stand over
    // their columns.
    row->setContentsMargins(PlaylistRowDelegate::sideMargin, 4, PlaylistRowDelegate::sideMargin, 4);
    row->setSpacing(8);
    for (const Column& column : headerColumns) {
        auto* cell = new QLabel;
        // The untranslated text stays with the label as a property. The label's own text becomes
        // the translation, from which the next language could not be looked up.
        cell->setProperty("source", QString::fromUtf8(column.text));
        cell->setObjectName(QStringLiteral("column"));
        cell->setAlignment(column.align | Qt::AlignVCenter);
        cell->setForegroundRole(QPalette::PlaceholderText);
        if (QString::fromUtf8(column.text) == QLatin1String("link"))
            cell->setPixmap(SymbolIcon::icon(QStringLiteral("link"), secondaryText()).pixmap(11, 11));
        row->addWidget(cell);
        // The free room goes behind the title, as it does in the rows, and pushes the remaining
        // headings to the right edge.
        if (QString::fromUtf8(column.text) == QStringLiteral("Titel · artiest · jaar")) row->addStretch(1);
    }
    return columns;
}

QWidget* PlaylistView::makeList() {
    listView = new QListView;
    listView->setObjectName(QStringLiteral("playlistRows"));
    listView->setModel(rows);
    // The rows at the top and bottom edge of the viewport. Where the list ends higher up, the
    // point at the bottom hits nothing and the last row stands in. With no rows the pair is 0 and
    // -1, an empty range.
    rows->setRowsOnScreen([this] {
        const QModelIndex top = listView->indexAt(QPoint(1, 0));
        const QModelIndex bottom = listView->indexAt(QPoint(1, listView->viewport()->height() - 1));
        const int last = rows->rowCount() - 1;
        return std::pair<int, int>(top.isValid() ? top.row() : 0, bottom.isValid() ? bottom.row() : last);
    });
    // The link button acts on the clicked row's item alone, whatever else is selected.
    listView->setItemDelegate(new PlaylistRowDelegate(
        *rows, [this](const QUuid& id) { station.toggleLink({id}); }, listView));
    listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view may measure one row and use its height for all; this holds as long as the
    // delegate's height depends on the scale alone.
    listView->setUniformItemSizes(true);
    listView->setAlternatingRowColors(true);
    listView->setFrameShape(QFrame::NoFrame);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setMouseTracking(true);
    listView->setDragEnabled(true);
    listView->setAcceptDrops(true);
    listView->setDropIndicatorShown(true);
    listView->setDefaultDropAction(Qt::MoveAction);
    // This is the mode without a search; apply() sets it anew whenever it runs.
    listView->setDragDropMode(QAbstractItemView::DragDrop);
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette rowsPalette = listView->palette();
    rowsPalette.setColor(QPalette::Base, Theme::panel());
    rowsPalette.setColor(QPalette::AlternateBase, shade(Theme::panel(), 0.04));
    listView->setPalette(rowsPalette);
    listView->installEventFilter(this);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlaylistView::takeSelection);
    // From here until rebuilt() the view's selection does not stand for the user's, and
    // takeSelection() ignores it. restoreSelection() lowers the flag again, so a reset must be
    // followed by rebuilt() or later selections would go unnoticed.
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { restoring = true; });
    connect(rows, &PlaylistModel::rebuilt, this, &PlaylistView::restoreSelection);
    connect(listView, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < int(rows->rows().size()))
            AuxWindows::shared().openEditor(rows->rows()[size_t(index.row())].item.id);
    });
    connect(listView, &QWidget::customContextMenuRequested, this, &PlaylistView::showContextMenu);
    return listView;
}

// Takes the place of the list while the playlist is empty, and so accepts dropped files itself.
// Its texts are left blank here: retranslate() finds the label and the button by their object
// names, which must stay the same in both places.
QWidget* PlaylistView::makeEmptyState() {
    empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(10);
    column->addStretch(1);
    auto* notes = new QLabel;
    notes->setPixmap(SymbolIcon::icon(QStringLiteral("music.note.list"), secondaryText()).pixmap(40, 40));
    column->addWidget(notes, 0, Qt::AlignHCenter);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("emptyText"));
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* choose = new QPushButton;
    choose->setObjectName(QStringLiteral("chooseFiles"));
    connect(choose, &QPushButton::clicked, this, [this] { station.addFilesWithPanel(); });
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The station walks folders and leaves out what is no audio, off the main thread.
    FileDropModifier::apply(empty, [this](QList<QUrl> urls) { station.insert(urls, std::nullopt); });
    return empty;
}

void PlaylistView::follow() {
    // The handler only asks for an update and touches no widget while the signal is being
    // delivered.
    const auto later = [this] { updates.request(); };
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&library, &Library::importingChanged, this, later);
    // The menu entries just write their setting; the panel changes when the news comes back here.
    // A change made elsewhere therefore shows as well.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == Keys::fontScale) applyScale();
        if (key == Keys::legend) apply();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &PlaylistView::retranslate);
}


void PlaylistView::apply() {
    const QList<PlaylistItem>& playlist = station.playlist();
    // Depends on the whole playlist, not on the rows shown: a search without results keeps the
    // empty list on screen instead of the invitation to add files.
    body->setCurrentIndex(playlist.isEmpty() ? 1 : 0);
    reset->setEnabled(resetEnabled(playlist));
    // The model's own rule, so blanks alone count as no search here too and bring up neither the
    // count nor the clear button.
    const bool searching = PlaylistModel::isSearch(field->text());
    found->setVisible(searching);
    clear->setVisible(searching);
    // Counted over the station's playlist, not the model's rows, which may still be those from
    // before the latest change.
    if (searching)
        found->setText(
            foundText(int(std::count_if(playlist.cbegin(), playlist.cend(), [&](const PlaylistItem& item) {
                return item.matches(field->text());
            }))));
    // While searching rows are neither reordered nor dropped on, only dragged out.
    listView->setDragDropMode(searching ? QAbstractItemView::DragOnly : QAbstractItemView::DragDrop);
    const bool legendShown = legendSetting();
    legendStrip->setVisible(legendShown);
    legendDivider->setVisible(legendShown);
}

void PlaylistView::applyScale() {
    const double s = scaleSetting();
    // The model must have the new scale before the layout at the end, because the delegate takes
    // the row height from it.
    rows->setScale(s);
    QFont font = columns->font();
    font.setPixelSize(int(std::lround(10 * s)));
    font.setWeight(QFont::DemiBold);
    const QList<QLabel*> cells = columns->findChildren<QLabel*>(QStringLiteral("column"));
    // The labels come back in the order they were added, which is the order of headerColumns; that
    // alone pairs them. Both bounds are checked, so a differing count leaves cells as they are
    // instead of reading past the end.
    for (int i = 0; i < int(cells.size()) && i < int(std::size(headerColumns)); ++i) {
        const Column& column = headerColumns[i];
        cells[i]->setFont(font);
        // Width 0 leaves the cell as wide as its text. At scale 1.25 "Start" becomes 72.5, rounded
        // to 73, while the status cell stays at 26.
        if (column.width > 0)
            cells[i]->setFixedWidth(int(std::lround(column.scales ? column.width * s : column.width)));
    }
    // The view keeps the row height it has measured; only a new layout makes it ask the delegate
    // again.
    listView->doItemsLayout();
}

void PlaylistView::retranslate() {
    title->setText(L("Playlist"));
    reset->setText(L("Reset"));
    reset->setToolTip(L("Alle gespeelde nummers weer op 'te spelen' zetten"));
    add->setText(L("Toevoegen"));
    field->setPlaceholderText(L("Zoek op titel, artiest, genre, album, jaar…"));
    for (QLabel* cell : columns->findChildren<QLabel*>(QStringLiteral("column"))) {
        // The link cell shows a symbol, so just its tooltip is translated. Spacers have an empty
        // source and stay without text.
        const QString source = cell->property("source").toString();
        if (source == QLatin1String("link"))
            cell->setToolTip(L("Gekoppeld aan het volgende item (klik in de rij of Ctrl+K)"));
        else if (!source.isEmpty()) cell->setText(L(source.toUtf8().constData()));
    }
    empty->findChild<QLabel*>(QStringLiteral("emptyText"))
        ->setText(L("Sleep audiobestanden of mappen hierheen"));
    empty->findChild<QPushButton*>(QStringLiteral("chooseFiles"))->setText(L("Bestanden kiezen…"));
    // The count of found items is a translated text too, and apply() is what writes it.
    apply();
}

// MARK: selection and actions

void PlaylistView::takeSelection() {
    if (restoring) return;
    // Only ids with a row on the list are dropped and read again; those a search hides stay
    // selected. With items 3 and 7 selected and a search that shows only 7, deselecting 7 leaves 3
    // in the set, and its row is selected again once the search ends.
    for (const PlaylistRow& row : rows->rows()) selected.remove(row.item.id);
    for (const QModelIndex& index : listView->selectionModel()->selectedIndexes())
        if (index.row() < int(rows->rows().size()))
            selected.insert(rows->rows()[size_t(index.row())].item.id);
}

void PlaylistView::restoreSelection() {
    // select() signals the change before it returns; with the flag up takeSelection() leaves
    // `selected` alone.
    restoring = true;
    // Gathered first and set in one go, so the view handles one change instead of one for each
    // row. Ids without a row are skipped here but stay in `selected`.
    QItemSelection kept;
    for (size_t i = 0; i < rows->rows().size(); ++i)
        if (selected.contains(rows->rows()[i].item.id)) kept.select(rows->index(int(i)), rows->index(int(i)));
    listView->selectionModel()->select(kept, QItemSelectionModel::ClearAndSelect);
    restoring = false;
}

// An id that has no row at the moment is kept, and its row is selected when a later rebuild brings
// it.
void PlaylistView::setSelection(const QSet<QUuid>& ids) {
    selected = ids;
    restoreSelection();
}

// What the keys, shortcuts and menus work on: selected items that have a row now. An item hidden
// by the search stays selected but is left out, so Delete does not remove something the user
// cannot see in the list.
QSet<QUuid> PlaylistView::actedOn() const {
    QSet<QUuid> shown;
    for (const PlaylistRow& row : rows->rows())
        if (selected.contains(row.item.id)) shown.insert(row.item.id);
    return shown;
}

// A click inside the selection stands for the whole of it; a click on another row stands for that
// row alone.
QSet<QUuid> PlaylistView::idsUnderClick(const QUuid& clicked) const {
    const QSet<QUuid> acted = actedOn();
    return acted.contains(clicked) ? acted : QSet<QUuid>{clicked};
}

void PlaylistView::removeSelected() {
    const QSet<QUuid> ids = actedOn();
    if (!ids.isEmpty()) station.remove(ids);
}

void PlaylistView::linkSelected() {
    const QSet<QUuid> ids = actedOn();
    if (!ids.isEmpty()) station.toggleLink(ids);
}

// The current row when it is selected, else the first selected row shown.
void PlaylistView::openSelected() {
    const QSet<QUuid> ids = actedOn();
    if (ids.isEmpty()) return;
    // The current row is the one with the keyboard focus, which may well be unselected; hence the
    // test against the ids.
    const QModelIndex current = listView->currentIndex();
    if (current.isValid() && current.row() < int(rows->rows().size()) &&
        ids.contains(rows->rows()[size_t(current.row())].item.id)) {
        AuxWindows::shared().openEditor(rows->rows()[size_t(current.row())].item.id);
        return;
    }
    for (const PlaylistRow& row : rows->rows())
        if (ids.contains(row.item.id)) {
            AuxWindows::shared().openEditor(row.item.id);
            return;
        }
}

bool PlaylistView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field) {
        // Focus events are only noted for the outline and still go on to the field.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) searchBar->update();
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape ends the search: clearing brings back the full list through textChanged, and
            // the focus moves to the rows so the arrow keys work at once.
            field->clear();
            listView->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (watched == listView && event->type() == QEvent::KeyPress) {
        // A handled key returns true, so the list view does not act on it as well; other keys go
        // on to its own navigation.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            removeSelected();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openSelected();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// MARK: menus

void PlaylistView::showContextMenu(const QPoint& at) {
    const QModelIndex index = listView->indexAt(at);
    if (!index.isValid() || index.row() >= int(rows->rows().size())) return;
    const QUuid clicked = rows->rows()[size_t(index.row())].item.id;
    // The item is looked up in the station's playlist because the rows follow it with a delay: the
    // clicked item may have gone since, and its status decides which entries are enabled.
    const QList<PlaylistItem>& playlist = station.playlist();
    const auto item = std::find_if(playlist.cbegin(), playlist.cend(),
                                   [&](const PlaylistItem& one) { return one.id == clicked; });
    if (item == playlist.cend()) return;
    QMenu* shown = makeContextMenu(*item, idsUnderClick(clicked), this);
    // popup() returns at once, so the menu must outlive this call. As a child of the panel it
    // would stay until the panel goes; this frees it when it closes.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // The position counts from the viewport, not from the list view's frame, for indexAt() above
    // as well as here.
    shown->popup(listView->viewport()->mapToGlobal(at));
}

// Editor, voice track and loading concern the clicked item, the other entries all of `ids`. The
// actions copy the ids, because `item` refers into the playlist, which may change while the menu
// is open. What is enabled is decided once, when the menu is made.
QMenu* PlaylistView::makeContextMenu(const PlaylistItem& item, const QSet<QUuid>& ids, QWidget* parent) {
    auto* entries = new QMenu(parent);
    // A QMenu does not show the tooltips of its actions unless told to, and the link entry has
    // one.
    entries->setToolTipsVisible(true);
    const QUuid id = item.id;
    const bool playing = item.status == PlaylistItem::Status::playing;
    entries->addAction(L("Audio-editor…"), this, [id] { AuxWindows::shared().openEditor(id); });
    entries
        ->addAction(L("Voice track opnemen na dit item…"), this,
                    [id] { AuxWindows::shared().openVoiceTrack(id); })
        ->setEnabled(ids.size() < 2);
    entries->addSeparator();
    // Offered for a player that is not active, and not for an item that is playing already; the
    // same holds for the other player.
    entries->addAction(L("Laad in Player A"), this, [this, id] { station.load(id, station.playerA()); })
        ->setEnabled(!station.playerA().isActive() && !playing);
    entries->addAction(L("Laad in Player B"), this, [this, id] { station.load(id, station.playerB()); })
        ->setEnabled(!station.playerB().isActive() && !playing);
    entries->addSeparator();
    QAction* link = entries->addAction(linkEntryLabel(station.playlist(), ids), this,
                                       [this, ids] { station.toggleLink(ids); });
    link->setToolTip(
        L("Gekoppeld: ook in Live gaat de overgang naar het volgende item automatisch, zoals in de editor "
          "gemaakt"));
    entries->addSeparator();
    entries->addAction(L("Markeer als niet gespeeld"), this, [this, ids] { station.markPending(ids); });
    entries->addAction(L("Markeer als gespeeld"), this, [this, ids] { station.markPlayed(ids); });
    entries->addSeparator();
    const bool busy = library.importing();
    // The labels are kept as source texts and translated in the loop, so the menu is in the
    // language of the moment it is made.
    const std::pair<const char*, Library::PlaylistTask> analyses[] = {
        {"Luidheid normaliseren (LUFS)", Library::PlaylistTask::loudness},
        {"Tempo meten (BPM)", Library::PlaylistTask::tempo},
        {"Intro voorstellen", Library::PlaylistTask::intro}};
    // `task = task` gives the lambda a copy under a name of its own; before C++20 a structured
    // binding cannot be captured directly.
    for (const auto& [label, task] : analyses)
        entries
            ->addAction(L(label), this,
                        [this, task = task, ids] { library.run(task, station.playlist(), ids); })
            ->setEnabled(!busy);
    entries->addSeparator();
    entries->addAction(L("Tags opnieuw inlezen"), this, [this, ids] { station.rereadTags(ids); });
    // A file manager shows files only: streams stay out.
    entries->addAction(L("Toon in Bestanden"), this,
                       [this, ids] { FileReveal::show(revealPaths(station.playlist(), ids)); });
    // Greyed out only when the playing item is the single target. In a larger set the entry stays
    // on and all the ids go to the station.
    entries->addAction(L("Verwijderen"), this, [this, ids] { station.remove(ids); })
        ->setEnabled(!(ids.size() == 1 && playing));
    return entries;
}

// The same entries as behind the header's button, but filled once: their states are not renewed
// when this menu opens again.
QMenu* PlaylistView::makeHeaderMenu(QWidget* parent) {
    auto* entries = new QMenu(parent);
    fillHeaderMenu(entries);
    return entries;
}

// Adds to the menu without emptying it; whoever fills the same menu twice must clear it first, as
// the header's button does.
void PlaylistView::fillHeaderMenu(QMenu* entries) {
    entries->addAction(L("Open playlist…"), this, [this] { station.openPlaylistWithPanel(); });
    entries->addAction(L("Bewaar playlist als…"), this, [this] { station.savePlaylistWithPanel(); });
    entries->addSeparator();
    entries->addAction(L("Reset gespeelde nummers"), this, [this] { station.resetPlayed(); });
    entries->addAction(L("Gespeelde items verwijderen"), this, [this] { station.removePlayed(); });
    entries->addAction(L("Playlist leegmaken"), this, [this] { station.clearPlaylist(); });
    entries->addSeparator();
    QAction* legendEntry = entries->addAction(L("Legenda tonen"));
    legendEntry->setCheckable(true);
    // Set before `toggled` is connected, or showing the present state would already write the
    // setting.
    legendEntry->setChecked(legendSetting());
    connect(legendEntry, &QAction::toggled, this, [](bool on) { Settings::setFlag(Keys::legend, on); });
    QMenu* sizes = entries->addMenu(L("Lettergrootte"));
    // The group is exclusive, so at most one size is checked; when the scale in use is none of the
    // choices, none is.
    auto* choices = new QActionGroup(sizes);
    for (const double choice : scaleChoices) {
        QAction* size = sizes->addAction(scaleLabel(choice));
        size->setCheckable(true);
        // Compared with a small margin, since a stored fraction need not come back equal to the
        // last bit.
        size->setChecked(std::abs(scaleSetting() - choice) < 1e-9);
        choices->addAction(size);
        // `triggered` comes from the user's choice alone, whereas `toggled` would also fire for
        // the size that loses its check.
        connect(size, &QAction::triggered, this, [choice] { Settings::setNumber(Keys::fontScale, choice); });
    }
    entries->addSection(L("Hele playlist")); // a divider with its title
    // These tasks cover the whole playlist, so besides a running import an empty playlist blocks
    // them too.
    const bool blocked = library.importing() || station.playlist().isEmpty();
    const std::pair<const char*, Library::PlaylistTask> analyses[] = {
        {"Luidheid normaliseren (LUFS)", Library::PlaylistTask::loudness},
        {"Tempo meten (nummers zonder BPM)", Library::PlaylistTask::tempo},
        {"Intro's voorstellen (nummers zonder intro)", Library::PlaylistTask::intro}};
    // The same tasks as in the context menu, but with no set of ids: std::nullopt takes the place
    // of a selection, here and for rereading the tags below.
    for (const auto& [label, task] : analyses)
        entries
            ->addAction(L(label), this,
                        [this, task = task] { library.run(task, station.playlist(), std::nullopt); })
            ->setEnabled(!blocked);
    entries->addSeparator();
    entries->addAction(L("Tags opnieuw inlezen (genre e.d.)"), this,
                       [this] { station.rereadTags(std::nullopt); });
    entries->addAction(L("Database tonen in Bestanden"), this,
                       [] { FileReveal::show(TrackDatabase::filePath()); });
}

} // namespace vorn
