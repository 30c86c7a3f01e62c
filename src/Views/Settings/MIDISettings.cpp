/*
 * Shows the state of the MIDI input and passes the user's changes to it. Nothing is updated
 * locally: an edit goes to MIDIControl, and its signals bring the page up to date through
 * showState for the top part or showMappings for the list. Each mapping has a MIDIMappingRow that
 * is tied to it by id, both in its connections and in its object name. The ids last shown are
 * remembered, to tell an edit from a change in the list itself.
 */
#include "Views/Settings/MIDISettings.h"

#include "Core/AppLanguage.h"
#include "Surfaces/MIDIControl.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/MIDIMappingRow.h"
#include "Views/Settings/SettingsForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

QString MIDISettings::title() { return L("MIDI"); }

MIDISettings::MIDISettings(MIDIControl& midi, QWidget* parent) : QWidget(parent), midi(midi) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    enabled = new QCheckBox(menuText(L("MIDI-bediening aan")));
    enabled->setObjectName(QStringLiteral("midiEnabled"));
    // clicked follows a user's click and not setChecked, so showing the state does not switch MIDI
    // control again.
    connect(enabled, &QCheckBox::clicked, this, [&midi](bool on) { midi.setEnabled(on); });
    auto* search = new QPushButton(menuText(L("Apparaten opnieuw zoeken")));
    search->setObjectName(QStringLiteral("connectSources"));
    connect(search, &QPushButton::clicked, this, [&midi] { midi.connectSources(); });
    top->addWidget(enabled);
    top->addStretch(1);
    top->addWidget(search);
    column->addLayout(top);

    sources = SettingsForm::help(QString());
    sources->setObjectName(QStringLiteral("sources"));
    column->addWidget(sources);
    auto* last = new QHBoxLayout;
    last->setSpacing(6);
    QLabel* lastTitle = SettingsForm::help(L("Laatst ontvangen:"));
    lastTitle->setWordWrap(false);
    lastMessage = SettingsForm::help(QString());
    lastMessage->setObjectName(QStringLiteral("lastMessage"));
    lastMessage->setWordWrap(false);
    setTextColor(lastMessage, Qt::white);
    last->addWidget(lastTitle);
    last->addWidget(lastMessage);
    last->addStretch(1);
    column->addLayout(last);

    auto* list = new QScrollArea;
    list->setWidgetResizable(true);
    list->setMinimumHeight(300);
    auto* listContent = new QWidget;
    rows = new QVBoxLayout(listContent);
    // Keeps a short list at the top of the scroll area instead of spreading the rows over its
    // height.
    rows->setAlignment(Qt::AlignTop);
    list->setWidget(listContent);
    column->addWidget(list, 1);

    auto* bottom = new QHBoxLayout;
    auto* add = new QPushButton(SymbolIcon::icon(QStringLiteral("plus")), menuText(L("Koppeling toevoegen")));
    add->setObjectName(QStringLiteral("addMapping"));
    connect(add, &QPushButton::clicked, this, [&midi] { midi.addMapping(); });
    bottom->addWidget(add);
    bottom->addStretch(1);
    QLabel* help = SettingsForm::help(L("Toevoegen → druk op de knop van je MIDI-controller → kies de actie. Noot = "
                                        "drukken; controller = als de waarde over de helft (64) gaat; program change "
                                        "= altijd."));
    help->setMaximumWidth(460);
    help->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(help);
    column->addLayout(bottom);

    showState();
    showMappings();
    midi.wantSources(); // the MIDI client opens for the page's list if it is not open
    // One slot serves all three signals, since showState reads everything it shows afresh.
    for (auto signal : {&MIDIControl::enabledChanged, &MIDIControl::sourcesChanged, &MIDIControl::lastMessageChanged})
        connect(&midi, signal, this, &MIDISettings::showState);
    // A row may be the one whose signal changed the list: rows are made after it returns.
    const auto later = [this] { QTimer::singleShot(0, this, &MIDISettings::showMappings); };
    connect(&midi, &MIDIControl::mappingsChanged, this, later);
    // Learning is shown inside the rows, as a prompt and a different button text, so this signal
    // refreshes the list and not the top part.
    connect(&midi, &MIDIControl::learningChanged, this, later);
}

void MIDISettings::showState() {
    {
        // The inner scope ends the blocking right after the check box is set.
        const QSignalBlocker quiet(enabled);
        enabled->setChecked(midi.enabled());
    }
    sources->setText(midi.sources().isEmpty() ? L("Geen MIDI-apparaten gevonden.")
                                              : L("Apparaten: %1").arg(midi.sources().join(QStringLiteral(", "))));
    lastMessage->setText(midi.lastMessage());
}

// Rows are made again only when mappings come or go; an edit shows in its own row.
void MIDISettings::showMappings() {
    QList<QUuid> ids;
    for (const MIDIMapping& mapping : midi.mappings()) ids << mapping.id;
    // The order counts in this comparison too, so a reordered list is also rebuilt.
    if (ids != shown) {
        shown = ids;
        // takeAt hands over the layout item but not the widget in it, so both have to be disposed
        // of.
        while (QLayoutItem* item = rows->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                // Detached at once because deleteLater waits for the event loop. A mapping that
                // stays gets a new row with the same object name, and the findChild below would
                // otherwise be able to find the old one.
                old->setParent(nullptr);
                old->deleteLater();
            }
            delete item;
        }
        for (const QUuid& id : ids) {
            auto* row = new MIDIMappingRow(id);
            // The handlers hold the id and no index or pointer into the list, so they still reach
            // the right mapping after others have come or gone.
            connect(row, &MIDIMappingRow::actionChosen, this,
                    [this, id](const QString& code) { edit(id, [&](MIDIMapping& m) { m.action = code; }); });
            connect(row, &MIDIMappingRow::channelChosen, this,
                    [this, id](int channel) { edit(id, [&](MIDIMapping& m) { m.channel = channel; }); });
            connect(row, &MIDIMappingRow::learnPressed, this, [this, id] {
                // The button toggles: pressed on the row being learned it ends learning, pressed
                // on another row it moves learning there. While nothing is being learned the
                // comparison is false, so learning starts.
                midi.setLearning(midi.learning() == id ? std::nullopt : std::optional(id));
            });
            connect(row, &MIDIMappingRow::deletePressed, this, [this, id] { midi.remove(id); });
            rows->addWidget(row);
        }
    }
    // Runs after a rebuild and after a plain edit alike, which is how new rows get their first
    // content and existing ones their changes.
    for (const MIDIMapping& mapping : midi.mappings())
        if (auto* row = findChild<MIDIMappingRow*>(mapping.id.toString(QUuid::WithoutBraces)))
            row->display(mapping, midi.learning() == mapping.id);
}

void MIDISettings::edit(const QUuid& id, const std::function<void(MIDIMapping&)>& change) {
    // The change is made in a copy, and the whole list goes back through setMappings. If the id is
    // no longer in the list, the list goes back as it was.
    QList<MIDIMapping> list = midi.mappings();
    for (MIDIMapping& mapping : list)
        if (mapping.id == id) change(mapping);
    midi.setMappings(list);
}

} // namespace vorn
