#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Audio/Decks/DeckPlayer.h"
#include "Core/PlaylistItem.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vorn {

class Badge;
class OneLineLabel;
class SegmentedControl;
class Station;
class TrackInfoDetails;
class TrackInfoStore;

// The side panel's information on the item on air or the one that plays next: its title
// with an "ON AIR" or "NEXT" badge, the presenter's notes, the looked-up text, and the
// details panel to edit the notes. Showing an item (and every change of the item shown)
// applies the store's automatic lookup rule.
class FreeInfoTab : public QWidget {
    Q_OBJECT
public:
    // What the choice reads of main players A and B, in that order.
    struct MainDeck {
        QString name;
        DeckPlayer::State state = DeckPlayer::State::empty;
        bool isPFL = false;
        std::optional<PlaylistItem> item;
    };
    static std::vector<MainDeck> mainDecks(const Station& station);
    // The item of the first main player that plays outside PFL.
    static std::optional<PlaylistItem> onAir(const std::vector<MainDeck>& decks);
    // The next-ready player's item while that player does not play; otherwise the first
    // pending or loaded playlist item that no playing or paused main player holds.
    static std::optional<PlaylistItem> next(const std::vector<MainDeck>& decks,
                                            const std::optional<QString>& nextPlayerName,
                                            const QList<PlaylistItem>& playlist);

    FreeInfoTab(Station& station, TrackInfoStore& store, QWidget* parent = nullptr);

    bool showsNext() const { return showNext; }
    void setShowNext(bool next);
    const std::optional<PlaylistItem>& shownItem() const { return shown; }
    void openDetails();

    SegmentedControl* switcher() const { return choice; }
    QPushButton* notesButton() const { return editButton; }
    Badge* badge() const { return itemBadge; }
    OneLineLabel* title() const { return itemTitle; }
    QLabel* notes() const { return notesText; }
    QLabel* info() const { return infoText; }
    QLabel* emptyText() const { return nothing; }
    TrackInfoDetails* details() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void apply();

    Station& station;
    TrackInfoStore& store;
    bool showNext = false;
    OncePerPass updates{this, [this] { apply(); }};
    std::optional<PlaylistItem> shown;
    std::optional<QUuid> lookedUpFor; // the id of the last item the lookup rule ran for
    SegmentedControl* choice;
    QPushButton* editButton;
    QLabel* nothing;
    QWidget* itemBlock;
    Badge* itemBadge;
    OneLineLabel* itemTitle;
    QScrollArea* scroll;
    QLabel* notesText;
    QLabel* infoText;
    QPointer<TrackInfoDetails> panel;
};

} // namespace vorn
