/*
 * Edits the year range and the not-played criterion of one slot by sending changed copies of it to
 * a callback. setSlot stores the slot and fills the fields; each user choice passes through
 * change, which edits a copy of that slot. The stored copy is renewed only by the next setSlot, so
 * the owner must show the slot again after a write.
 */
#include "Views/Clocks/MusicExtraCriteria.h"

#include "Core/AppLanguage.h"
#include "Views/Clocks/ClockLook.h"
#include "Views/Kit/NumberField.h"
#include "Views/Kit/WheelGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vorn {

namespace {

// An empty field stays empty, meaning no bound; a fraction is cut off, so 1984.7 becomes 1984.
std::optional<int> wholeYear(std::optional<double> value) {
    if (!value) return std::nullopt;
    return int(*value);
}

} // namespace

MusicExtraCriteria::MusicExtraCriteria(QWidget* parent)
    : QWidget(parent), yearFrom(new NumberField(NumberField::Style::year, this)),
      yearTo(new NumberField(NumberField::Style::year, this)), notPlayed(wheelGuarded(new QComboBox(this))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* year = new QLabel(L("Jaar"), this);
    ClockLook::makeSecondary(year, true);
    auto* dash = new QLabel(QStringLiteral("–"), this);
    ClockLook::makeSecondary(dash, false);
    yearFrom->setPlaceholderText(L("van"));
    yearTo->setPlaceholderText(L("t/m"));
    for (NumberField* field : {yearFrom, yearTo}) field->setFixedWidth(58);
    notPlayed->setFixedWidth(170);
    notPlayed->setToolTip(L("Alleen nummers die minstens zo lang niet gespeeld zijn (nooit gespeeld telt altijd "
                            "mee). Lukt het niet, dan laat de generator deze eis los."));
    // The label already has the caption size, so it stays out of the loop that would shrink it
    // again.
    row->addWidget(year);
    for (QWidget* control : std::initializer_list<QWidget*>{yearFrom, dash, yearTo, notPlayed}) {
        ClockLook::makeSmall(control);
        row->addWidget(control);
    }
    row->addStretch();

    connect(yearFrom, &NumberField::committed, this,
            [this](std::optional<double> value) { change([&](ClockSlot& slot) { slot.yearFrom = wholeYear(value); }); });
    connect(yearTo, &NumberField::committed, this,
            [this](std::optional<double> value) { change([&](ClockSlot& slot) { slot.yearTo = wholeYear(value); }); });
    connect(notPlayed, &QComboBox::activated, this, [this](int index) {
        // The first entry carries no data, and its invalid value means no criterion. Reading the
        // data rather than the index also covers a stored count that is not among the fixed
        // choices.
        const QVariant days = notPlayed->itemData(index);
        change([&](ClockSlot& slot) {
            slot.notPlayedDays = days.isValid() ? std::optional<int>(days.toInt()) : std::nullopt;
        });
    });
}

const QList<int>& MusicExtraCriteria::notPlayedChoices() {
    static const QList<int> days{1, 2, 3, 7, 14, 30, 60, 90};
    return days;
}

// Without a count it names the entry for no criterion; one day has its own singular text.
QString MusicExtraCriteria::notPlayedText(std::optional<int> days) {
    if (!days) return L("Laatst gespeeld: elk");
    if (*days == 1) return L("> 1 dag niet gespeeld");
    return L("> %1 dagen niet gespeeld").arg(*days);
}

void MusicExtraCriteria::setSlot(const ClockSlot& slot, Write writeSlot) {
    current = slot;
    write = std::move(writeSlot);
    yearFrom->setValue(slot.yearFrom ? std::optional<double>(*slot.yearFrom) : std::nullopt);
    yearTo->setValue(slot.yearTo ? std::optional<double>(*slot.yearTo) : std::nullopt);
    fillNotPlayed(slot.notPlayedDays);
}

// The fixed choices, and after them a stored count that none of them carries (from a
// clock file edited by hand), shown and chosen until another choice is made.
void MusicExtraCriteria::fillNotPlayed(std::optional<int> days) {
    const bool offered = !days || notPlayedChoices().contains(*days);
    // Eight day counts and the entry without a criterion make 9. Any other count means a box not
    // yet filled (0) or one with an extra entry from an earlier slot (10), and both are refilled,
    // so extras never pile up.
    const int fixed = int(notPlayedChoices().size()) + 1;
    if (notPlayed->count() != fixed) {
        notPlayed->clear();
        notPlayed->addItem(notPlayedText(std::nullopt));
        for (const int choice : notPlayedChoices()) notPlayed->addItem(notPlayedText(choice), choice);
    }
    if (offered) {
        // The entry without a criterion shifts the others by one: 14 days is at 4 in the choices
        // and at 5 in the box.
        notPlayed->setCurrentIndex(days ? int(notPlayedChoices().indexOf(*days)) + 1 : 0);
        return;
    }
    notPlayed->addItem(notPlayedText(days), *days);
    // The added entry comes right after the fixed ones, so its index equals their number: 45 days
    // would stand at 9.
    notPlayed->setCurrentIndex(fixed);
}

void MusicExtraCriteria::change(const std::function<void(ClockSlot&)>& edit) {
    ClockSlot slot = current;
    edit(slot);
    const Write writeNow = write; // the row shows this editor again while the write runs
    if (writeNow) writeNow(slot);
}

} // namespace vorn
