/*
 * Edits the tempo, BPM band and genres of one slot by sending changed copies of it to a callback.
 * setSlot stores the slot and the callback and fills the controls. A user's choice then goes
 * through change, which edits a copy and passes it on. The stored slot itself changes only when
 * setSlot is called again, so the owner has to show the new slot after each write.
 */
#include "Views/Clocks/MusicCriteria.h"

#include "Core/AppLanguage.h"
#include "Views/Clocks/ClockLook.h"
#include "Views/Kit/ElidedToolButton.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/NumberField.h"
#include "Views/Kit/WheelGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace vorn {

MusicCriteria::MusicCriteria(QWidget* parent)
    : QWidget(parent), tempo(wheelGuarded(new QComboBox(this))), bpmMin(new NumberField(NumberField::Style::rounded, this)),
      bpmMax(new NumberField(NumberField::Style::rounded, this)), genreMenuButton(new ElidedToolButton(this)),
      menu(new QMenu(genreMenuButton)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const TempoClass tempoClass : Tempo::all()) tempo->addItem(Tempo::label(tempoClass));
    tempo->setFixedWidth(110);
    bpmMin->setPlaceholderText(L("min"));
    bpmMax->setPlaceholderText(L("max"));
    for (NumberField* field : {bpmMin, bpmMax}) field->setFixedWidth(40);
    genreMenuButton->setPopupMode(QToolButton::InstantPopup);
    genreMenuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    genreMenuButton->setMinimumWidth(90);
    genreMenuButton->setMaximumWidth(220);
    genreMenuButton->setMenu(menu);
    for (QWidget* control : std::initializer_list<QWidget*>{tempo, bpmMin, bpmMax, genreMenuButton}) {
        ClockLook::makeSmall(control);
        row->addWidget(control);
    }

    connect(tempo, &QComboBox::activated, this, [this](int index) {
        // The index matches because the box was filled from the same list in the same order; one
        // outside it falls back to any tempo. The activated signal comes only from the user, so
        // setCurrentIndex in setSlot writes nothing back.
        change([&](ClockSlot& slot) { slot.tempo = Tempo::all().value(index, TempoClass::any); });
    });
    connect(bpmMin, &NumberField::committed, this,
            [this](std::optional<double> value) { change([&](ClockSlot& slot) { slot.bpmMin = value; }); });
    connect(bpmMax, &NumberField::committed, this,
            [this](std::optional<double> value) { change([&](ClockSlot& slot) { slot.bpmMax = value; }); });
}

QString MusicCriteria::genreLabel(const ClockSlot& slot) {
    return slot.genres.isEmpty() ? L("Alle genres") : slot.genres.join(QStringLiteral(", "));
}

void MusicCriteria::setSlot(const ClockSlot& slot, const QStringList& genres, Write writeSlot) {
    current = slot;
    write = std::move(writeSlot);
    tempo->setCurrentIndex(int(Tempo::all().indexOf(slot.tempo)));
    // The BPM fields are only hidden for other tempo classes; their values stay in the slot and
    // return with the custom class.
    const bool custom = slot.tempo == TempoClass::custom;
    bpmMin->setVisible(custom);
    bpmMax->setVisible(custom);
    bpmMin->setValue(slot.bpmMin);
    bpmMax->setValue(slot.bpmMax);
    genreMenuButton->setFullText(genreLabel(slot));
    fillGenreMenu(genres);
}

void MusicCriteria::fillGenreMenu(const QStringList& genres) {
    // The menu is rebuilt only when the offered genres differ. The check for an empty menu covers
    // the first call with no genres, where the list equals the initial one but the fixed entries
    // are still needed.
    if (genres != offered || menu->isEmpty()) {
        offered = genres;
        menu->clear();
        menu->addAction(L("Alle genres"), this, [this] { change([](ClockSlot& slot) { slot.genres.clear(); }); });
        menu->addSeparator();
        for (const QString& genre : offered) {
            QAction* item = menu->addAction(menuText(genre));
            item->setCheckable(true);
            connect(item, &QAction::triggered, this, [this, genre](bool checked) { toggleGenre(genre, checked); });
        }
    }
    const QList<QAction*> items = menu->actions();
    // Entries 0 and 1 are the choice of all genres and the separator, so entry 3 belongs to
    // offered[1]. Setting a check mark emits no triggered signal and so writes nothing.
    for (qsizetype i = 2; i < items.size(); ++i) items[i]->setChecked(current.genres.contains(offered[i - 2]));
}

// Genres are kept in the order they were ticked, each added once.
void MusicCriteria::toggleGenre(const QString& genre, bool checked) {
    change([&](ClockSlot& slot) {
        if (checked) {
            if (!slot.genres.contains(genre)) slot.genres.append(genre);
        } else {
            slot.genres.removeAll(genre);
        }
    });
}

void MusicCriteria::change(const std::function<void(ClockSlot&)>& edit) {
    ClockSlot slot = current;
    edit(slot);
    const Write writeNow = write; // the row shows this editor again while the write runs
    if (writeNow) writeNow(slot);
}

} // namespace vorn
