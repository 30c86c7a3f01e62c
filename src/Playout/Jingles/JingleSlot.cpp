/*
 * Keeps a pad's caption, colour and press mode beside a deck it only points at, and folds both
 * into the configuration that is stored. The setters signal only real changes. The loop flag lives
 * on the deck, so it is written when the mode is set and again when another deck is attached.
 */
#include "Playout/Jingles/JingleSlot.h"

namespace vorn {

JingleSlot::JingleSlot(int index, DeckPlayer& deck) : slotIndex(index), attached(&deck) {}

void JingleSlot::setTitle(const QString& value) {
    if (caption == value) return;
    caption = value;
    emit titleChanged();
}

void JingleSlot::setColorIndex(int value) {
    if (colour == value) return;
    colour = value;
    emit colorIndexChanged();
}

void JingleSlot::setMode(JingleMode value) {
    const bool changed = pressMode != value;
    pressMode = value;
    // Written even when the mode stays the same, so a deck whose flag differs is brought back in
    // line.
    attached->setLoop(value == JingleMode::loop);
    if (changed) emit modeChanged();
}

QString JingleSlot::displayTitle() const {
    if (!caption.isEmpty()) return caption;
    if (attached->item()) return attached->item()->title;
    return {};
}

JingleSlotConfig JingleSlot::config() const {
    JingleSlotConfig stored;
    // A file still being read is newer than what the deck holds.
    stored.url = awaited ? awaited : (attached->item() ? std::optional(attached->item()->url) : std::nullopt);
    stored.title = caption;
    stored.colorIndex = colour;
    stored.mode = pressMode;
    return stored;
}

void JingleSlot::attach(DeckPlayer& deck) {
    attached = &deck;
    deck.setLoop(pressMode == JingleMode::loop);
    emit deckChanged();
}

} // namespace vorn
