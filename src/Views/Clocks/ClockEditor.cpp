/*
 * Edits one program clock, chosen by id, as a column of slot rows. The store holds the truth: an
 * edit goes through change, which alters a copy of the clock list and assigns it back, and the
 * store's clocksChanged signal then leads to refresh. refresh brings the name, the count and the
 * rows in line with the store, reusing the rows that still have a slot. The editing methods do not
 * touch the widgets themselves. Rows and callbacks refer to slots by id, since positions shift
 * between edits.
 */
#include "Views/Clocks/ClockEditor.h"

#include "Core/AppLanguage.h"
#include "Library/CategoryList.h"
#include "Scheduling/ClockStore.h"
#include "Scheduling/PlaylistGenerator.h"
#include "Views/Clocks/ClockLook.h"
#include "Views/Clocks/SlotRow.h"
#include "Views/Kit/GenreList.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/VerticalScrollArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QString itemCountText(int count) { return L("%1 items per ronde").arg(count); }

} // namespace

ClockEditor::ClockEditor(ClockStore& clockStore, QWidget* parent)
    : QWidget(parent), store(clockStore), name(new QLineEdit(this)), itemCount(new QLabel(this)),
      rowArea(new QWidget), rowColumn(new QVBoxLayout(rowArea)), addMusic(new QPushButton(this)),
      addCategory(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    name->setPlaceholderText(L("Naam van de klok"));
    name->setMaximumWidth(320);
    QFont title = name->font();
    title.setPointSizeF(title.pointSizeF() * 1.25);
    name->setFont(title);
    ClockLook::makeSecondary(itemCount, false);
    header->addWidget(name, 1);
    header->addStretch();
    header->addWidget(itemCount);
    column->addLayout(header);

    auto* caption = new QLabel(L("De regels worden van boven naar beneden gevuld. Is de klok eerder klaar dan het "
                                 "uur, dan begint hij weer bovenaan."),
                               this);
    caption->setWordWrap(true);
    ClockLook::makeSecondary(caption, true);
    column->addWidget(caption);

    rowColumn->setContentsMargins(0, 2, 0, 2);
    rowColumn->setSpacing(6);
    // This stretch stays the last item: refresh inserts rows in front of it, which keeps them
    // packed at the top.
    rowColumn->addStretch();
    auto* scroll = new VerticalScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // rowArea was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(rowArea);
    column->addWidget(scroll, 1);

    auto* addBar = new QHBoxLayout;
    addMusic->setIcon(SymbolIcon::icon(QStringLiteral("music.note")));
    addMusic->setText(L("Muziek"));
    addCategory->setIcon(SymbolIcon::icon(QStringLiteral("waveform")));
    addCategory->setText(L("Jingle / rubriek"));
    addBar->addWidget(addMusic);
    addBar->addWidget(addCategory);
    addBar->addStretch();
    column->addLayout(addBar);

    // textEdited reports typing but not setText, so refresh can fill in the name without causing
    // another save.
    connect(name, &QLineEdit::textEdited, this,
            [this](const QString& text) { change([&](ProgramClock& clock) { clock.name = text; }); });
    connect(addMusic, &QPushButton::clicked, this, &ClockEditor::addMusicSlot);
    connect(addCategory, &QPushButton::clicked, this, &ClockEditor::addCategorySlot);
    connect(&store, &ClockStore::clocksChanged, this, &ClockEditor::refresh);
    refresh();
}

void ClockEditor::setClockID(const QUuid& id) {
    if (id == editedID) return;
    editedID = id;
    refresh();
}

void ClockEditor::setLibrary(const QList<LibraryTrack>& tracks) {
    library = tracks;
    refresh();
}

QStringList ClockEditor::genres() const { return GenreList::all(library); }

// Looked up anew on each call; nothing when no clock has the edited id, for example before one is
// chosen or after it is gone from the store.
std::optional<ProgramClock> ClockEditor::clock() const {
    for (const ProgramClock& clock : store.clocks())
        if (clock.id == editedID) return clock;
    return std::nullopt;
}

// Every edit is an assignment of the whole list to the store, which saves it.
void ClockEditor::change(const std::function<void(ProgramClock&)>& edit) {
    QList<ProgramClock> clocks = store.clocks();
    for (ProgramClock& clock : clocks)
        if (clock.id == editedID) {
            // The edit works on the copy, and the store gets the result in one assignment. The
            // loop must end there, because clock refers into the list that was just moved away.
            // Without a matching clock nothing is saved.
            edit(clock);
            store.setClocks(std::move(clocks));
            return;
        }
}

// The slot's position is searched at the moment of the move, so an earlier reordering does no
// harm. A target outside the list changes no order: step -1 on the first slot gives -1 and is
// ignored.
void ClockEditor::move(QUuid slotID, int step) {
    change([&](ProgramClock& clock) {
        for (qsizetype i = 0; i < clock.clockSlots.size(); ++i)
            if (clock.clockSlots[i].id == slotID) {
                const qsizetype target = i + step;
                if (target >= 0 && target < clock.clockSlots.size()) clock.clockSlots.swapItemsAt(i, target);
                return;
            }
    });
}

void ClockEditor::removeSlot(QUuid slotID) {
    change([&](ProgramClock& clock) {
        // Removes every slot with this id, including duplicates that refresh shows as a single
        // row.
        clock.clockSlots.removeIf([&](const ClockSlot& slot) { return slot.id == slotID; });
    });
}

ClockSlot ClockEditor::newMusicSlot(int count) {
    ClockSlot slot;
    slot.count = count;
    return slot;
}

ClockSlot ClockEditor::newCategorySlot() {
    ClockSlot slot;
    slot.kind = ClockSlot::Kind::category;
    const QStringList categories = CategoryList::current();
    // A new slot needs a category name even when the list is empty, hence the fixed fallback.
    slot.category = categories.isEmpty() ? QStringLiteral("Jingle") : categories.first();
    return slot;
}

void ClockEditor::addMusicSlot() {
    change([](ProgramClock& clock) { clock.clockSlots.append(newMusicSlot(2)); });
}

void ClockEditor::addCategorySlot() {
    change([](ProgramClock& clock) { clock.clockSlots.append(newCategorySlot()); });
}

QList<SlotRow*> ClockEditor::rows() const {
    QList<SlotRow*> ordered;
    // The layout gives the order on screen, which the hash of rows does not have. The stretch has
    // no widget, so the cast drops it.
    for (int i = 0; i < rowColumn->count(); ++i)
        if (auto* row = qobject_cast<SlotRow*>(rowColumn->itemAt(i)->widget())) ordered.append(row);
    return ordered;
}

// Rows are kept by slot id and only put in the new order, so a row whose field is being
// edited stays the same widget. The genres and match counts are computed anew each time.
void ClockEditor::refresh() {
    const std::optional<ProgramClock> edited = clock();
    const QList<ClockSlot> clockSlots = edited ? edited->clockSlots : QList<ClockSlot>();
    // While the user types, the store already holds the same text and the field is left alone;
    // setting it again would move the cursor.
    if (edited && name->text() != edited->name) {
        name->setText(edited->name);
        // A long name shown from its start, unless it is being typed in.
        if (!name->hasFocus()) name->setCursorPosition(0);
    }
    itemCount->setText(itemCountText(edited ? edited->itemCount() : 0));
    const QStringList offered = edited ? genres() : QStringList();

    // Rows move from rowsByID to this map as their slots are met, so what remains in rowsByID
    // afterwards belongs to slots that are gone.
    QHash<QUuid, SlotRow*> kept;
    for (qsizetype index = 0; index < clockSlots.size(); ++index) {
        const ClockSlot& slot = clockSlots[index];
        if (kept.contains(slot.id)) continue; // a slot id twice in an edited file: one row
        SlotRow* row = rowsByID.take(slot.id);
        if (!row) row = new SlotRow(rowArea);
        kept.insert(slot.id, row);
        // The place follows from the rows kept so far, not from index, so a skipped duplicate
        // leaves no gap. Inserting a row that is already in the layout moves it: when A, B becomes
        // B, A, row B is put at 0 and A ends up at 1.
        rowColumn->insertWidget(int(kept.size()) - 1, row);
        // The callbacks outlive this call, so they hold a copy of the id; slot refers into the
        // local list.
        const QUuid id = slot.id;
        SlotRow::Actions actions;
        actions.write = [this](const ClockSlot& written) {
            change([&](ProgramClock& clock) {
                for (ClockSlot& s : clock.clockSlots)
                    if (s.id == written.id) s = written;
            });
        };
        // The first row gets no onUp and the last no onDown; a single slot has neither.
        if (index > 0) actions.onUp = [this, id] { move(id, -1); };
        if (index < clockSlots.size() - 1) actions.onDown = [this, id] { move(id, +1); };
        actions.onDelete = [this, id] { removeSlot(id); };
        row->setSlot(slot, int(index), offered, PlaylistGenerator::matchCount(slot, library), std::move(actions));
        row->setVisible(true);
    }
    // A row's own delete button can lead here through the store, so the row is hidden at once but
    // destroyed later, when its signal handler has returned.
    for (SlotRow* gone : std::as_const(rowsByID)) {
        rowColumn->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    rowsByID = std::move(kept);
    // Without a clock there is nothing for change to edit, so the controls are switched off.
    name->setEnabled(edited.has_value());
    addMusic->setEnabled(edited.has_value());
    addCategory->setEnabled(edited.has_value());
}

} // namespace vorn
