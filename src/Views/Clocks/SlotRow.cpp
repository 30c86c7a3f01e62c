/*
 * Shows one slot of a clock as a row of controls and reports edits through the callbacks in its
 * actions. setSlot is the single way in: it stores the slot and the actions, then sets each
 * control from them. Edits of the slot go out through change, which hands an altered copy to the
 * write callback, while the move and delete buttons call their own actions through run. The row
 * does not keep its edits itself, so the owner must call setSlot again to make them visible.
 */
#include "Views/Clocks/SlotRow.h"

#include "Core/AppLanguage.h"
#include "Views/Clocks/CategoryPicker.h"
#include "Views/Clocks/ClockLook.h"
#include "Views/Clocks/MusicCriteria.h"
#include "Views/Clocks/MusicExtraCriteria.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

QToolButton* iconButton(const QString& symbol, QWidget* parent, const QColor& colour = Qt::white) {
    auto* button = new QToolButton(parent);
    button->setIcon(SymbolIcon::icon(symbol, colour));
    button->setIconSize(QSize(14, 14));
    return button;
}

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    // Two arrows of 10 pixels stacked without spacing make a stepper 20 pixels high.
    button->setFixedSize(14, 10);
    return button;
}

} // namespace

SlotRow::SlotRow(QWidget* parent)
    : QWidget(parent), position(new QLabel(this)), countText_(new QLabel(this)),
      countUp(arrowButton(Qt::UpArrow, this)), countDown(arrowButton(Qt::DownArrow, this)), kind(wheelGuarded(new QComboBox(this))),
      music(new MusicCriteria(this)), category(new CategoryPicker(this)), matchCount(new QLabel(this)),
      up(iconButton(QStringLiteral("chevron.up"), this)), down(iconButton(QStringLiteral("chevron.down"), this)),
      remove(iconButton(QStringLiteral("trash"), this, Theme::standardRed())), extra(new MusicExtraCriteria(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);

    position->setFont(ClockLook::captionDigits(font()));
    ClockLook::makeSecondary(position, false);
    position->setFixedWidth(18);
    position->setAlignment(Qt::AlignCenter);

    countText_->setFont(ClockLook::captionDigits(font()));
    countText_->setFixedWidth(26);
    countText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(countUp);
    stepper->addWidget(countDown);
    auto* countGroup = new QHBoxLayout;
    countGroup->setSpacing(2);
    countGroup->addWidget(countText_);
    countGroup->addLayout(stepper);

    // The order matters: the handler below and setSlot both take index 0 as music and 1 as
    // category.
    for (const ClockSlot::Kind slotKind : {ClockSlot::Kind::music, ClockSlot::Kind::category})
        kind->addItem(ClockSlot::label(slotKind));
    kind->setFixedWidth(90);
    for (QWidget* control : std::initializer_list<QWidget*>{kind, category}) ClockLook::makeSmall(control);

    matchCount->setFont(ClockLook::captionDigits(font()));
    matchCount->setToolTip(L("Aantal nummers dat aan deze regel voldoet"));
    remove->setAutoRaise(true);
    auto* moveGroup = new QHBoxLayout;
    moveGroup->setSpacing(0);
    moveGroup->addWidget(up);
    moveGroup->addWidget(down);

    line->addWidget(position);
    line->addLayout(countGroup);
    line->addWidget(kind);
    // The category picker and the music criteria take turns in this place; setSlot shows one and
    // hides the other.
    line->addWidget(category);
    line->addWidget(music);
    line->addStretch(1);
    line->addSpacing(4);
    line->addWidget(matchCount);
    line->addLayout(moveGroup);
    line->addWidget(remove);
    column->addLayout(line);
    auto* extraLine = new QHBoxLayout;
    // The number's width of 18 and the spacing of 8 make 26, so the second line starts below the
    // count.
    extraLine->setContentsMargins(26, 0, 0, 0);
    extraLine->addWidget(extra);
    column->addLayout(extraLine);

    connect(countUp, &QToolButton::clicked, this, [this] { step(+1); });
    connect(countDown, &QToolButton::clicked, this, [this] { step(-1); });
    connect(kind, &QComboBox::activated, this, [this](int index) {
        change([&](ClockSlot& slot) { slot.kind = index == 1 ? ClockSlot::Kind::category : ClockSlot::Kind::music; });
    });
    connect(up, &QToolButton::clicked, this, [this] { run(actions.onUp); });
    connect(down, &QToolButton::clicked, this, [this] { run(actions.onDown); });
    connect(remove, &QToolButton::clicked, this, [this] { run(actions.onDelete); });
}

QString SlotRow::countText(int count) { return QString::number(count) + QStringLiteral("×"); }

// The index counts from 0 and is shown from 1. Calling this while one of the row's own callbacks
// runs is expected, which is why change and run work with copies.
void SlotRow::setSlot(const ClockSlot& slot, int index, const QStringList& genres, int matches, Actions given) {
    current = slot;
    actions = std::move(given);
    position->setText(QString::number(index + 1));
    countText_->setText(countText(slot.count));
    // A stored count above the maximum leaves only the down arrow enabled, and one below the
    // minimum only the up arrow.
    countUp->setEnabled(slot.count < countMaximum);
    countDown->setEnabled(slot.count > countMinimum);
    const bool isMusic = slot.kind == ClockSlot::Kind::music;
    kind->setCurrentIndex(isMusic ? 0 : 1);
    music->setVisible(isMusic);
    extra->setVisible(isMusic);
    category->setVisible(!isMusic);
    // The criteria editors send back a whole slot, not one field. Both must therefore be given the
    // same current slot each time, or one would write back old values of the fields the other
    // edits.
    const auto write = [this](const ClockSlot& edited) { change([&](ClockSlot& slot) { slot = edited; }); };
    // Only the visible editors are filled. The others get the slot when its kind changes and the
    // row is shown again.
    if (isMusic) {
        music->setSlot(slot, genres, write);
        extra->setSlot(slot, write);
    } else {
        category->setCategory(slot.category, [this](const QString& name) { change([&](ClockSlot& s) { s.category = name; }); });
    }
    matchCount->setText(QString::number(matches));
    // A slot that no track fits stands out in the on-air colour.
    setTextColor(matchCount, matches == 0 ? Theme::onAir() : ClockLook::secondaryText());
    // A move action that is not set disables its arrow, which is how the owner marks a row that
    // cannot go further.
    up->setEnabled(bool(actions.onUp));
    down->setEnabled(bool(actions.onDown));
    // The background depends on the slot's kind, which may just have changed, so the row is
    // painted again.
    update();
}

// The stepper holds the count within its range; a stored count outside it steps into it.
void SlotRow::step(int by) {
    // Clamping after the addition brings a count of 5 above the maximum back to the maximum in one
    // press down.
    change([&](ClockSlot& slot) { slot.count = std::clamp(slot.count + by, countMinimum, countMaximum); });
}

// Music rows get a faint white tint, category rows a faint warning colour, so the two kinds differ
// at a glance.
QColor SlotRow::background() const {
    if (current.kind == ClockSlot::Kind::music) return QColor::fromRgbF(1, 1, 1, 0.05f);
    QColor warn = Theme::warn();
    warn.setAlphaF(0.12f);
    return warn;
}

void SlotRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(panel, background());
}

void SlotRow::change(const std::function<void(ClockSlot&)>& edit) {
    ClockSlot slot = current;
    edit(slot);
    // A copy: the owner shows this row again while the write runs, with new actions.
    const auto write = actions.write;
    if (write) write(slot);
}

// Taken by value on purpose: the action may lead to setSlot, which replaces the stored actions
// while this one still runs. An unset action does nothing.
void SlotRow::run(std::function<void()> action) {
    if (action) action();
}

} // namespace vorn
