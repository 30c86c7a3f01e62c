/*
 * Shows the store's clocks as a list and turns what the user does there into new lists for the
 * store. The model keeps no rows of its own: it reads the store on each call and resets when the
 * store reports a change. An edit copies the store's list, alters the copy and hands it back with
 * setClocks. The choice is held as an id, not a row, so it survives a move or a reset, and
 * showChoice finds its row again after each one. New clocks go into the store before they are
 * chosen, because showChoice can only highlight a row that exists.
 */
#include "Views/Clocks/ClockListView.h"

#include "Core/AppLanguage.h"
#include "Core/Dialogs.h"
#include "Scheduling/ClockStore.h"
#include "Views/Clocks/ClockLook.h"
#include "Views/Kit/ListMove.h"
#include "Views/Kit/SymbolIcon.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Roles of this list beyond the standard ones: the delegate reads the count text, the selection
// handler reads the id.
constexpr int countRole = Qt::UserRole + 1;
constexpr int idRole = Qt::UserRole + 2;

// Two lines per clock: its name, and its item count in the small print.
class ClockRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row's background and selection with an emptied text, and the two lines
    // are then drawn over it by hand. Without the clearing, the style would draw the name a second
    // time.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // The 3 pixels above and below are the 6 that sizeHint adds to the height, so the two must
        // change together.
        const QRect inner = option.rect.adjusted(8, 3, -8, -3);
        const QFontMetrics nameMetrics(option.font);
        const QFont small = ClockLook::captionFont(option.font);
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(QRect(inner.left(), inner.top(), inner.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, inner.width()));
        // On a selected row the small print takes the highlight's text colour, slightly
        // transparent, since the usual secondary colour is meant for the plain background.
        QColor secondary = selected ? option.palette.color(QPalette::HighlightedText) : ClockLook::secondaryText();
        if (selected) secondary.setAlphaF(0.75f);
        painter->setPen(secondary);
        painter->setFont(small);
        painter->drawText(QRect(inner.left(), inner.top() + nameMetrics.height() + 1, inner.width(),
                                QFontMetrics(small).height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data(countRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Name line, 1 pixel between, caption line, and 3 pixels of margin at top and bottom. Line
        // heights of 16 and 14 give 16 + 1 + 14 + 6 = 37.
        return {120, QFontMetrics(option.font).height() + 1 + QFontMetrics(ClockLook::captionFont(option.font)).height() + 6};
    }
};

} // namespace

// The store's clocks as rows; a drag moves the rows in the store with the standard move.
class ClockListView::Model : public QAbstractListModel {
public:
    // The store is held by reference and must outlive the model. Nothing stands between begin and
    // end of the reset because there is no cached row to renew; the reset only makes views read
    // again.
    explicit Model(ClockStore& store, QObject* parent) : QAbstractListModel(parent), store(store) {
        connect(&store, &ClockStore::clocksChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(store.clocks().size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // A row past the end of the store's current list gets an empty value instead of an access
        // outside it.
        if (!index.isValid() || index.row() >= store.clocks().size()) return {};
        const ProgramClock& clock = store.clocks()[index.row()];
        switch (role) {
        case Qt::DisplayRole: return rowName(clock);
        case countRole: return itemCountText(clock);
        case idRole: return clock.id;
        default: return {};
        }
    }

    // The invalid index stands for the list itself; it accepts drops too, so a row can be dropped
    // between others or below the last. Only real rows can be dragged.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const Qt::ItemFlags base = QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
        return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
    }
    // The base class offers only a copy, which would not fit the list's internal move.
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    // Checks the whole range before touching the store. The destination is the row to insert
    // before, counted before the move, so it may equal the size: with 4 clocks, moving row 0 to
    // the end has destination 4. No row move is announced here; views learn the new order from the
    // reset on clocksChanged.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override {
        const qsizetype size = store.clocks().size();
        if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
            sourceRow + count > size || destinationChild < 0 || destinationChild > size)
            return false;
        QList<qsizetype> offsets;
        for (int i = 0; i < count; ++i) offsets.append(sourceRow + i);
        store.setClocks(movedToOffset(store.clocks(), offsets, destinationChild));
        return true;
    }

private:
    ClockStore& store;
};

ClockListView::ClockListView(ClockStore& clockStore, QWidget* parent)
    : QWidget(parent), store(clockStore), clocks(new Model(clockStore, this)), listView(new QListView(this)),
      add(new QToolButton(this)), copy(new QToolButton(this)), minus(new QToolButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = new QLabel(L("Klokken"), this);
    heading->setContentsMargins(10, 8, 10, 4);
    QFont bold = ClockLook::captionFont(heading->font());
    bold.setBold(true);
    heading->setFont(bold);
    ClockLook::makeSecondary(heading, false);
    column->addWidget(heading);

    listView->setModel(clocks);
    listView->setItemDelegate(new ClockRowDelegate(listView));
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setDragDropMode(QAbstractItemView::InternalMove);
    listView->setDefaultDropAction(Qt::MoveAction);
    listView->setDragEnabled(true);
    listView->setAcceptDrops(true);
    listView->setDropIndicatorShown(true);
    listView->setFrameShape(QFrame::NoFrame);
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(listView, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 6, 6, 6);
    bar->setSpacing(4);
    const auto button = [&](QToolButton* tool, const char* symbol, const QString& help) {
        tool->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
        tool->setToolTip(help);
        tool->setAutoRaise(true);
        bar->addWidget(tool);
    };
    button(add, "plus", L("Nieuwe klok"));
    button(copy, "plus.square.on.square", L("Klok dupliceren"));
    button(minus, "minus", L("Klok verwijderen"));
    bar->addStretch();
    column->addLayout(bar);

    connect(add, &QToolButton::clicked, this, &ClockListView::addClock);
    connect(copy, &QToolButton::clicked, this, [this] {
        if (const auto clock = chosenClock()) duplicate(*clock);
    });
    connect(minus, &QToolButton::clicked, this, [this] {
        if (const auto clock = chosenClock()) remove(*clock);
    });
    // The selection model is made by setModel, so this connection has to come after it. A change
    // made by showChoice itself is ignored through the flag, and so is losing the current row.
    connect(listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!showing && current.isValid()) setSelectedID(current.data(idRole).toUuid());
            });
    // Connected after setModel, so the view and its selection model handle the reset first. They
    // drop the highlight, and showChoice then puts it back.
    connect(clocks, &QAbstractItemModel::modelReset, this, &ClockListView::showChoice);
    connect(listView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = listView->indexAt(at);
        // A right click below the last row has no index and opens nothing. The position is in
        // viewport coordinates, hence the mapping through the viewport.
        if (index.isValid()) contextMenu(index.row())->popup(listView->viewport()->mapToGlobal(at));
    });
}

QAbstractItemModel* ClockListView::model() const { return clocks; }

QString ClockListView::rowName(const ProgramClock& clock) {
    return clock.name.isEmpty() ? L("Naamloos") : clock.name;
}

QString ClockListView::itemCountText(const ProgramClock& clock) {
    return L("%1 items per ronde").arg(clock.itemCount());
}

// Setting the same id again does nothing, which also ends the round trip from a click to the
// choice and back to the highlight. The id is stored before the signal, so receivers read the new
// choice.
void ClockListView::setSelectedID(std::optional<QUuid> id) {
    if (id == chosen) return;
    chosen = id;
    showChoice();
    emit selectedIDChanged();
}

// The list's highlight follows the choice, also after the store's list changed.
void ClockListView::showChoice() {
    // Moving the current index emits currentChanged; the flag marks that as the list following the
    // choice, not the user making one.
    showing = true;
    // Stays -1 without a choice or when no clock has the chosen id. The highlight is then cleared,
    // but the id itself is kept.
    int row = -1;
    for (qsizetype i = 0; chosen && i < store.clocks().size(); ++i)
        if (store.clocks()[i].id == *chosen) {
            row = int(i);
            break;
        }
    if (row < 0) {
        listView->selectionModel()->clear();
    } else {
        const QModelIndex index = clocks->index(row);
        listView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    showing = false;
}

std::optional<ProgramClock> ClockListView::chosenClock() const {
    if (!chosen) return std::nullopt;
    for (const ProgramClock& clock : store.clocks())
        if (clock.id == *chosen) return clock;
    return std::nullopt;
}

// A new clock starts with one slot with a count of 3, its other fields left at their defaults.
void ClockListView::addClock() {
    ProgramClock clock;
    clock.name = L("Nieuwe klok");
    ClockSlot slot;
    slot.count = 3;
    clock.clockSlots = {slot};
    QList<ProgramClock> list = store.clocks();
    list.append(clock);
    store.setClocks(std::move(list));
    setSelectedID(clock.id);
}

// The copy needs its own clock id, since choosing and removing go by id, and its own slot ids,
// since the clock editor keys its rows by them. It is added at the end of the list, not beside its
// source.
void ClockListView::duplicate(ProgramClock source) {
    ProgramClock copy = source;
    copy.id = QUuid::createUuid();
    copy.name = source.name + L(" (kopie)");
    for (ClockSlot& slot : copy.clockSlots) slot.id = QUuid::createUuid();
    QList<ProgramClock> list = store.clocks();
    list.append(copy);
    store.setClocks(std::move(list));
    setSelectedID(copy.id);
}

// Nothing changes unless the user confirms. Removal goes by id, so it still finds the clock if its
// row has shifted. Afterwards the first clock is chosen, or none when the list is empty.
void ClockListView::remove(ProgramClock clock) {
    if (!Dialogs::confirm(this, L("Klok “%1” verwijderen?").arg(clock.name), std::nullopt, L("Verwijderen")))
        return;
    QList<ProgramClock> list = store.clocks();
    list.removeIf([&](const ProgramClock& c) { return c.id == clock.id; });
    store.setClocks(list);
    setSelectedID(list.isEmpty() ? std::nullopt : std::optional<QUuid>(list.first().id));
}

// One menu exists at a time: the previous one is deleted here, so a pointer returned earlier must
// not be kept. A row outside the list gives an empty menu. The actions hold a copy of the clock,
// not its row number, and so keep their target if the order changes.
QMenu* ClockListView::contextMenu(int row) {
    delete menu;
    menu = new QMenu(this);
    if (row < 0 || row >= store.clocks().size()) return menu;
    const ProgramClock clock = store.clocks()[row];
    menu->addAction(L("Dupliceren"), this, [this, clock] { duplicate(clock); });
    menu->addAction(L("Verwijderen"), this, [this, clock] { remove(clock); });
    return menu;
}

} // namespace vorn
