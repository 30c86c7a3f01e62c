#pragma once

#include "Core/PlaylistItem.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <system_error>

namespace vorn {

class DeckPlayer;

// What one editor put on a shared preview deck, for as long as the deck still holds it:
// another load (another editor, the voice-track recorder) or an eject ends the hold, the
// marker updates of the editor's own live edits do not.
class PreviewHold : public QObject {
    Q_OBJECT
public:
    explicit PreviewHold(DeckPlayer& deck, QObject* parent = nullptr);

    DeckPlayer* deck() const { return player.data(); }
    std::error_code load(const PlaylistItem& item);
    bool holds() const { return held && player; }

private:
    void follow();

    QPointer<DeckPlayer> player;
    QUuid heldID;
    bool held = false;
    bool loading = false;
};

} // namespace vorn
