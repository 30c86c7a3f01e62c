/*
 * Lays out one mapping as a line of controls and keeps their display apart from their edits. The
 * constructor creates the widgets, wires them and ends with showState, which later calls use to
 * bring the same widgets up to date. A user's change becomes a small function on a DHDMapping that
 * goes to the edit handler; the row does not alter the mapping itself. showState blocks signals
 * where setting a value could otherwise come back as an edit.
 */
#include "Views/Settings/DHDMappingRow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/ActionPicker.h"
#include "Views/Settings/DHDLogicMenu.h"
#include "Views/Settings/SettingsForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace vorn {

namespace {

QLabel* plain(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// 190 wide where the row has room; narrower, its label ending in an ellipsis, in a row that also
// holds the source picker and the learn prompt.
void fitPicker(QComboBox* picker) {
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(24);
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    picker->setMinimumWidth(110);
    picker->setMaximumWidth(190);
}

} // namespace

DHDMappingRow::DHDMappingRow(const State& state, Handlers given, QWidget* parent)
    : QWidget(parent), handlers(std::move(given)) {
    setObjectName(state.mapping.id.toString(QUuid::WithoutBraces));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);

    source = wheelGuarded(new QComboBox);
    source->setObjectName(QStringLiteral("source"));
    source->setFixedWidth(110);
    for (const DHDMapping::Source kind : DHDMapping::allSources()) source->addItem(DHDMapping::label(kind));
    // Item order is that of allSources(), so the index leads straight back to the kind. The logic
    // kind is stored as no source at all, the other kinds as their text.
    connect(source, &QComboBox::activated, this, [this](int index) {
        const DHDMapping::Source kind = DHDMapping::allSources().value(index);
        handlers.edit([kind](DHDMapping& mapping) {
            mapping.source = kind == DHDMapping::Source::logic
                                 ? std::nullopt
                                 : std::optional<QString>(DHDMapping::toString(kind));
        });
    });
    logicWord = plain(L("Logic"));
    faderWord = plain(L("fader"));

    prompt = plain(L("beweeg fader / druk knop…"));
    prompt->setObjectName(QStringLiteral("learnPrompt"));
    // At least 150 wide, and wider when the translated text needs it, so the prompt is not
    // squeezed in a full row.
    prompt->setMinimumWidth(std::max(150, prompt->sizeHint().width()));
    setTextColor(prompt, Theme::warn());
    number = SettingsForm::wholeNumberField(65535, 70);
    number->setObjectName(QStringLiteral("logic"));
    // valueChanged also fires when code sets the value, which is why showState blocks the field
    // before it does so.
    connect(number, &QSpinBox::valueChanged, this,
            [this](int value) { handlers.edit([value](DHDMapping& mapping) { mapping.logic = value; }); });
    // The menu asks for shownExport when it opens, so it follows the last showState and not the
    // state at construction.
    menu = new DHDLogicMenu([this] { return shownExport; }, false);
    connect(menu, &DHDLogicMenu::picked, this,
            [this](int logic) { handlers.edit([logic](DHDMapping& mapping) { mapping.logic = logic; }); });
    name = new OneLineLabel;
    name->setObjectName(QStringLiteral("name"));
    applyTextStyle(name, TextStyle::caption);
    makeSecondary(name);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    name->setMaximumWidth(120);

    learn = new QPushButton;
    learn->setObjectName(QStringLiteral("learn"));
    connect(learn, &QPushButton::clicked, this, [this] { handlers.learn(); });

    onAction = new ActionPicker;
    onAction->setObjectName(QStringLiteral("onAction"));
    fitPicker(onAction);
    connect(onAction, &ActionPicker::codeChosen, this, [this](const QString& code) {
        handlers.edit([code](DHDMapping& mapping) { mapping.onAction = code; });
    });
    offAction = new ActionPicker;
    offAction->setObjectName(QStringLiteral("offAction"));
    fitPicker(offAction);
    connect(offAction, &ActionPicker::codeChosen, this, [this](const QString& code) {
        handlers.edit([code](DHDMapping& mapping) { mapping.offAction = code; });
    });

    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("delete"));
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::onAir()));
    remove->setAutoRaise(true);
    remove->setToolTip(L("Verwijderen"));
    connect(remove, &QToolButton::clicked, this, [this] { handlers.remove(); });

    line->addWidget(source);
    line->addWidget(logicWord);
    line->addWidget(faderWord);
    line->addWidget(prompt);
    line->addWidget(number);
    line->addWidget(menu);
    line->addWidget(name);
    line->addWidget(learn);
    line->addWidget(plain(L("aan:")));
    line->addWidget(onAction);
    line->addWidget(plain(L("uit:")));
    line->addWidget(offAction);
    line->addWidget(remove);
    line->addStretch(1);
    showState(state);
}

void DHDMappingRow::showState(const State& state) {
    const DHDMapping& mapping = state.mapping;
    const DHDMapping::Source kind = mapping.sourceKind();
    shownExport = state.exportData;
    // Without the control API the kind picker gives way to the fixed word; with it the fader word
    // appears next to kinds other than logic.
    source->setVisible(state.api);
    logicWord->setVisible(!state.api);
    faderWord->setVisible(state.api && kind != DHDMapping::Source::logic);
    {
        const QSignalBlocker quiet(source);
        source->setCurrentIndex(int(DHDMapping::allSources().indexOf(kind)));
    }
    prompt->setVisible(state.learning);
    number->setVisible(!state.learning);
    // The comparison uses the clamped value. A stored 70000 is shown as 65535, and a field already
    // at 65535 is left alone. A field whose number is already right also keeps its cursor while
    // the user types.
    if (number->value() != std::clamp(mapping.logic, 0, number->maximum())) {
        const QSignalBlocker quiet(number);
        number->setValue(mapping.logic);
    }
    // The list offers logic numbers, so it is hidden for the other kinds, without an export and
    // during learning, when the prompt takes the number's place.
    menu->setVisible(!state.learning && state.exportData && kind == DHDMapping::Source::logic);
    name->setVisible(!state.learning && state.name.has_value());
    // The text is emptied along with hiding, so no earlier name is left in the label or its
    // tooltip.
    name->setLine(state.name.value_or(QString()));
    name->setToolTip(plainToolTip(state.name.value_or(QString())));
    SettingsForm::keepRoomFor(name);
    learn->setText(menuText(state.learning ? L("Stop") : L("Leer")));
    {
        // Both blockers last to the end of this block, so setting either code cannot reach the
        // edit handler.
        const QSignalBlocker quietOn(onAction);
        onAction->setCode(mapping.onAction);
        const QSignalBlocker quietOff(offAction);
        offAction->setCode(mapping.offAction);
    }
}

} // namespace vorn
