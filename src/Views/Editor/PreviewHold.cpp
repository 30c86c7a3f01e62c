#include "Views/Editor/PreviewHold.h"

#include "Audio/Decks/DeckPlayer.h"

namespace vorn {

PreviewHold::PreviewHold(DeckPlayer& deck, QObject* parent) : QObject(parent), player(&deck) {
    connect(&deck, &DeckPlayer::itemChanged, this, &PreviewHold::follow);
    connect(&deck, &DeckPlayer::stateChanged, this, &PreviewHold::follow);
}

std::error_code PreviewHold::load(const PlaylistItem& item) {
    if (!player) return std::make_error_code(std::errc::no_such_device);
    loading = true;
    const std::error_code failed = player->load(item);
    loading = false;
    held = !failed;
    heldID = item.id;
    return failed;
}

// A load of someone else's item puts the deck into loading with a new item; live marker
// and level updates keep the item's id and the open file.
void PreviewHold::follow() {
    if (loading || !held) return;
    if (!player || !player->item() || player->item()->id != heldID || player->isLoading() ||
        player->state() == DeckPlayer::State::empty)
        held = false;
}

} // namespace vorn
