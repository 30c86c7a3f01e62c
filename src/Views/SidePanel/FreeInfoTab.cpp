/*
 * Shows one playlist item at a time, the one on air or the one that follows, with its notes and
 * its looked-up text. Signals from the station, both main players, the store and the language
 * carry no data here: each only requests a run of apply(), which reads everything anew and refills
 * the widgets. The choice of item lies in static functions that work on a snapshot of the decks,
 * so they depend on nothing but their arguments. The tab remembers the id it last ran the lookup
 * rule for, so that repeated runs of apply() for the same item do not run it again.
 */
#include "Views/SidePanel/FreeInfoTab.h"

#include "Core/AppLanguage.h"
#include "Info/TrackInfoStore.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Kit/Theme.h"
#include "Views/Players/TrackInfoViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format and would interpret markup
// found in notes or looked-up text. The label has no parent yet; the layout it is added to gives
// it one.
QLabel* textLabel(int pixels) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

} // namespace

// Copies what the choice needs from each player. The order A, B matters: onAir() takes the first
// deck that fits.
std::vector<FreeInfoTab::MainDeck> FreeInfoTab::mainDecks(const Station& station) {
    std::vector<MainDeck> decks;
    for (const DeckPlayer* deck : {&station.playerA(), &station.playerB()})
        decks.push_back({deck->name(), deck->state(), deck->isPFL(), deck->item()});
    return decks;
}

// With both players on air, A wins. The first playing deck outside PFL decides even when it holds
// no item: the result is then empty and the other deck is not asked.
std::optional<PlaylistItem> FreeInfoTab::onAir(const std::vector<MainDeck>& decks) {
    for (const MainDeck& deck : decks)
        if (deck.state == DeckPlayer::State::playing && !deck.isPFL) return deck.item;
    return std::nullopt;
}

std::optional<PlaylistItem> FreeInfoTab::next(const std::vector<MainDeck>& decks,
                                              const std::optional<QString>& nextPlayerName,
                                              const QList<PlaylistItem>& playlist) {
    // The named player counts only while it is not playing and holds an item. If it plays or is
    // empty, the search falls through to the playlist below.
    if (nextPlayerName) {
        for (const MainDeck& deck : decks) {
            if (deck.name != *nextPlayerName || deck.state == DeckPlayer::State::playing) continue;
            if (deck.item) return deck.item;
            break;
        }
    }
    // Playing in PFL counts as holding too. With X still marked loaded while A plays it and Y
    // pending after it, X is skipped and Y returned. A deck in another state does not hold its
    // item, so that item can still be found here.
    QSet<QUuid> held;
    for (const MainDeck& deck : decks)
        if (deck.item &&
            (deck.state == DeckPlayer::State::playing || deck.state == DeckPlayer::State::paused))
            held.insert(deck.item->id);
    for (const PlaylistItem& item : playlist) {
        const bool waiting =
            item.status == PlaylistItem::Status::pending || item.status == PlaylistItem::Status::loaded;
        if (waiting && !held.contains(item.id)) return item;
    }
    return std::nullopt;
}

FreeInfoTab::FreeInfoTab(Station& hub, TrackInfoStore& information, QWidget* parent)
    : QWidget(parent), station(hub), store(information), choice(new SegmentedControl),
      editButton(new QPushButton), nothing(textLabel(11)), itemBlock(new QWidget),
      itemBadge(new Badge(QStringLiteral("ON AIR"), Theme::onAir())), itemTitle(new OneLineLabel),
      scroll(new QScrollArea), notesText(textLabel(14)), infoText(textLabel(13)) {
    setObjectName(QStringLiteral("infoTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    choice->setObjectName(QStringLiteral("infoChoice"));
    choice->setFixedWidth(220);
    // Index 1 is the second segment, in the order apply() sets them.
    connect(choice, &SegmentedControl::chosenByUser, this, [this](int index) { setShowNext(index == 1); });
    header->addWidget(choice);
    header->addStretch(1);
    editButton->setObjectName(QStringLiteral("notesButton"));
    QFont small = editButton->font();
    small.setPixelSize(11);
    editButton->setFont(small);
    connect(editButton, &QPushButton::clicked, this, &FreeInfoTab::openDetails);
    header->addWidget(editButton);
    stack->addLayout(header);

    nothing->setObjectName(QStringLiteral("infoEmpty"));
    // Takes back the mouse selection textLabel() turned on, as this is a message and not content.
    nothing->setTextInteractionFlags(Qt::NoTextInteraction);
    setTextColor(nothing, secondaryText());
    stack->addWidget(nothing);

    itemBlock->setObjectName(QStringLiteral("infoItem"));
    auto* block = new QVBoxLayout(itemBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    itemBadge->setObjectName(QStringLiteral("infoBadge"));
    titleRow->addWidget(itemBadge);
    itemTitle->setObjectName(QStringLiteral("infoTitle"));
    QFont titleFont = itemTitle->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    itemTitle->setFont(titleFont);
    titleRow->addWidget(itemTitle, 1);
    block->addLayout(titleRow);

    auto* texts = new QWidget;
    auto* textStack = new QVBoxLayout(texts);
    textStack->setContentsMargins(0, 0, 4, 0);
    textStack->setSpacing(8);
    notesText->setObjectName(QStringLiteral("infoNotes"));
    setTextColor(notesText, Theme::warn());
    textStack->addWidget(notesText);
    infoText->setObjectName(QStringLiteral("infoText"));
    textStack->addWidget(infoText);
    textStack->addStretch(1);
    scroll->setObjectName(QStringLiteral("infoScroll"));
    scroll->setWidget(texts);
    // The inner widget follows the viewport's width, so long texts wrap. Without this they could
    // run past the right edge, where no horizontal scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the widget's background filling on.
    texts->setAutoFillBackground(false);
    block->addWidget(scroll, 1);
    stack->addWidget(itemBlock, 1);
    // Takes the free height while the item block is hidden, which keeps the header and the message
    // at the top. With the block visible, its stretch of 1 wins over this 0.
    stack->addStretch(0);

    // The tab is not visible yet, so this first apply() fills the texts without a lookup;
    // showEvent() makes up for that.
    follow();
    apply();
}

// The tab is the context object of each connection, so they end with it and the captured pointer
// is not used afterwards.
void FreeInfoTab::follow() {
    const auto later = [this] { updates.request(); };
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, later);
    for (DeckPlayer* deck : {&station.playerA(), &station.playerB()}) {
        connect(deck, &DeckPlayer::itemChanged, this, later);
        connect(deck, &DeckPlayer::stateChanged, this, later);
        connect(deck, &DeckPlayer::isPFLChanged, this, later);
    }
    connect(&store, &TrackInfoStore::versionChanged, this, later);
    connect(&store, &TrackInfoStore::busyChanged, this, later);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, later);
}


// Applies at once instead of through updates, so shownItem() already fits the new choice when this
// returns.
void FreeInfoTab::setShowNext(bool value) {
    showNext = value;
    apply();
}

// Can run at any time and any number of times, since it derives the whole display from the current
// state. The fixed texts are set here too, because a language change arrives as just another run.
void FreeInfoTab::apply() {
    choice->setSegments({{L("Nu on air"), {}}, {L("Volgende"), {}}});
    choice->setChosen(showNext ? 1 : 0);
    const std::vector<MainDeck> decks = mainDecks(station);
    shown = showNext ? next(decks, station.nextPlayerName(), station.playlist()) : onAir(decks);

    editButton->setText(L("Notities bewerken…"));
    editButton->setVisible(shown.has_value());
    nothing->setVisible(!shown);
    itemBlock->setVisible(shown.has_value());
    if (!shown) {
        nothing->setText(showNext ? L("Geen volgend item geladen.") : L("Er speelt niets."));
        // Forgetting the id makes the lookup rule run again when the same item comes back after a
        // gap.
        lookedUpFor.reset();
        return;
    }

    // The lookup first: the text below then says that it runs.
    if (isVisible() && lookedUpFor != shown->id) {
        // Stored before the call, so a store signal that leads back to apply() finds the id
        // already matching and does not ask again.
        lookedUpFor = shown->id;
        store.fetchIfDue(*shown);
    }
    itemBadge->setText(showNext ? QStringLiteral("NEXT") : QStringLiteral("ON AIR"));
    itemBadge->setColor(showNext ? Theme::ready() : Theme::onAir());
    itemTitle->setLine(shown->displayTitle());
    // The path is the key for both the entry and the set of running lookups.
    const QString path = TrackInfoStore::pathOf(*shown);
    const TrackInfoStore::Entry entry = store.entry(path);
    notesText->setText(entry.notes);
    notesText->setVisible(!entry.notes.isEmpty());
    // Text already there stays visible while a new lookup runs; the busy message appears only when
    // there is nothing to show.
    if (!entry.info.isEmpty()) {
        infoText->setText(entry.info);
        setTextColor(infoText, Theme::darkPalette().color(QPalette::WindowText));
    } else {
        infoText->setText(store.busy().contains(path) ? L("Ophalen…") : L("Nog geen informatie."));
        setTextColor(infoText, secondaryText());
    }
}

void FreeInfoTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and do not count as a new showing. For a real one the id is cleared, so the lookup
    // rule runs even if the item is still the same.
    if (event->spontaneous()) return;
    lookedUpFor.reset();
    apply();
}

TrackInfoDetails* FreeInfoTab::details() const { return panel; }

// The button is hidden without an item, but this method is public and checks for itself. An
// earlier panel is closed first; since panel is a QPointer, one that has been deleted meanwhile
// reads as null.
void FreeInfoTab::openDetails() {
    if (!shown) return;
    if (panel) panel->close();
    panel = new TrackInfoDetails(*shown, store, this);
    panel->popUp(editButton);
}

} // namespace vorn
