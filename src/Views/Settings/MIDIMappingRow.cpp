/*
 * Shows one mapping and turns the user's actions into signals, without changing the mapping
 * itself. The constructor builds the controls empty; display fills them and is called again for
 * each later state, so it must set everything that can differ between learning and not learning.
 */
#include "Views/Settings/MIDIMappingRow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/ActionPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace vorn {

MIDIMappingRow::MIDIMappingRow(const QUuid& id, QWidget* parent) : QWidget(parent) {
    // MIDISettings::showMappings finds the row by this name, so both places must write the id in
    // the same form, without braces.
    setObjectName(id.toString(QUuid::WithoutBraces));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    action = new ActionPicker;
    action->setObjectName(QStringLiteral("action"));
    action->setFixedWidth(210);
    connect(action, &ActionPicker::codeChosen, this, &MIDIMappingRow::actionChosen);
    trigger = new QLabel;
    trigger->setObjectName(QStringLiteral("trigger"));
    trigger->setTextFormat(Qt::PlainText);
    // Taken before display first colours the label, so the normal colour can come back once
    // learning ends.
    textColour = trigger->palette().color(QPalette::WindowText);
    channel = wheelGuarded(new QComboBox);
    channel->setObjectName(QStringLiteral("channel"));
    channel->setFixedWidth(110);
    channel->addItem(L("Elk kanaal"), -1);
    // Channels are shown from 1 to 16 but stored from 0 to 15: "Kanaal 10" carries 9. The value -1
    // stands for every channel.
    for (int n = 1; n <= 16; ++n) channel->addItem(L("Kanaal %1").arg(n), n - 1);
    connect(channel, &QComboBox::activated, this,
            [this](int index) { emit channelChosen(channel->itemData(index).toInt()); });
    learn = new QPushButton;
    learn->setObjectName(QStringLiteral("learn"));
    connect(learn, &QPushButton::clicked, this, &MIDIMappingRow::learnPressed);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("delete"));
    remove->setAutoRaise(true);
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), Theme::onAir()));
    remove->setToolTip(L("Verwijderen"));
    connect(remove, &QToolButton::clicked, this, &MIDIMappingRow::deletePressed);
    line->addWidget(action);
    line->addWidget(trigger);
    line->addStretch(1);
    line->addWidget(channel);
    line->addWidget(learn);
    line->addWidget(remove);
}

// A stored channel that is none of the seventeen (such as 40) leaves the picker empty.
void MIDIMappingRow::display(const MIDIMapping& mapping, bool learning) {
    action->setCode(mapping.action);
    trigger->setText(learning ? L("Druk nu op een toets van je MIDI-controller…") : mapping.messageLabel());
    setTextColor(trigger, learning ? Theme::warn() : textColour);
    // Keeps the picker silent while a mapping is shown, so a refresh is not taken for a choice.
    const QSignalBlocker quiet(channel);
    // All negative channels are folded into -1, so a stored -5 also shows as "Elk kanaal".
    channel->setCurrentIndex(channel->findData(mapping.channel < 0 ? -1 : mapping.channel));
    learn->setText(menuText(learning ? L("Stop") : L("Leer")));
}

} // namespace vorn
