#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Playout/Jingles/JingleSlotConfig.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace vorn {

// One pad position of the jingle bank. The pad keeps its index on every page; its
// deck changes when a page switch leaves a sounding deck behind and hands the pad
// another one. Main thread only.
class JingleSlot : public QObject {
    Q_OBJECT
public:
    JingleSlot(int index, DeckPlayer& deck);

    int index() const { return slotIndex; }
    DeckPlayer& deck() const { return *attached; }
    const QString& title() const { return caption; }
    void setTitle(const QString& value);
    int colorIndex() const { return colour; }
    void setColorIndex(int value);
    JingleMode mode() const { return pressMode; }
    // Also sets the attached deck's loop flag: a loop pad repeats its item.
    void setMode(JingleMode value);

    // The pad's own caption, else the title of the item on its deck, else "".
    QString displayTitle() const;
    // The pad as stored: the file being read for it, else the deck's item URL (none
    // without an item), caption, colour, mode.
    JingleSlotConfig config() const;
    // Makes `deck` the pad's deck, its loop flag following the pad's mode.
    void attach(DeckPlayer& deck);
    // The file the bank is reading for the pad: until it is loaded the pad stores
    // that file, so a page switch or a save meanwhile keeps it.
    void setAwaitedURL(std::optional<QUrl> url) { awaited = std::move(url); }

signals:
    void deckChanged();
    void titleChanged();
    void colorIndexChanged();
    void modeChanged();

private:
    int slotIndex;
    DeckPlayer* attached;
    QString caption;
    int colour = 0;
    JingleMode pressMode = JingleMode::toggle;
    std::optional<QUrl> awaited;
};

} // namespace vorn
