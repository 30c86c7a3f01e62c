#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Views/Kit/BarMarker.h"
#include "Views/Players/PlayerBarSegment.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace vorn {

class Station;

// What a player panel reads of one deck at one moment.
struct DeckSnapshot {
    QString name;
    std::optional<PlaylistItem> item;
    DeckPlayer::State state = DeckPlayer::State::empty;
    double position = 0;     // published
    double livePosition = 0; // estimated now
    bool isPFL = false;
    bool isFading = false;
    std::optional<double> transitionTarget;
    double remaining = 0;
    double remainingToNext = 0;
    double progress = 0;
    DeckPlayer::LiveProgress liveProgress;
    DeckPlayer::TimerTexts timerTexts{QStringLiteral("0:00"), QStringLiteral("0:00")};
    std::optional<QString> streamTitle;
    std::optional<QString> streamError;

    static DeckSnapshot of(const DeckPlayer& deck);
    bool isActive() const { return state == DeckPlayer::State::playing || state == DeckPlayer::State::paused; }
    bool playing() const { return state == DeckPlayer::State::playing; }
};

// The badge of a player panel: text as it stands and colour.
struct PlayerBadge {
    QString text;
    QColor color;
    bool operator==(const PlayerBadge&) const = default;
};

// The link button of a main player panel.
// Interface texts are given as their Dutch sources, for the panel to look up.
struct LinkButtonCase {
    const char* label;
    QString symbol;
    QColor tint;
    const char* help;
};

// Everything a main player panel shows, derived from a snapshot of its deck, the PFL deck,
// the station and the three "player.*" settings. Pure: the panel takes a snapshot at each
// redraw and sets what these give.
struct PlayerSnapshot {
    DeckSnapshot own;
    DeckSnapshot pfl;
    bool isPFLSource = false; // the station's PFL source is this deck
    bool isPlayerA = true;
    bool autoMode = false;
    double warningTime = 10;
    double fadeManual = 3;
    std::optional<QString> nextPlayerName;
    bool linked = false; // the own item is linked to the next one
    QString barMode = QStringLiteral("track");
    bool unlinkedFlash = true;
    double unlinkedFlashSeconds = 10;

    static PlayerSnapshot of(const Station& station, const DeckPlayer& deck);

    // The PFL deck plays a copy of this deck's item on the separate PFL output.
    static bool showsPFLDeck(bool isPFLSource, bool ownIsPFL, bool pflActive);
    bool showsPFLDeck() const { return showsPFLDeck(isPFLSource, own.isPFL, pfl.isActive()); }
    const DeckSnapshot& shown() const { return showsPFLDeck() ? pfl : own; }

    double shownRemaining() const;
    double shownProgress() const { return shown().progress; }
    bool onAir() const { return own.playing() && !own.isPFL; }
    bool inWarning() const;
    bool blink() const;
    bool unlinkedFlashOn() const;
    static const QColor& playerColor(const QString& deckName);
    QColor stateColor() const;
    std::optional<PlayerBadge> badge() const;
    LinkButtonCase linkCase() const;

    // The intro box: whether the intro runs, and its text at a live position.
    bool introRuns() const;
    static QString introText(const std::optional<PlaylistItem>& item, double livePosition);
    const char* remainingLabel() const;
    QColor remainingColor() const;
    double remainingOpacity() const { return blink() ? 0.45 : 1.0; }

    // The progress bar.
    bool segmentMode() const { return barMode == QStringLiteral("segments"); }
    std::optional<PlayerBarSegment> barSegment() const;
    QColor barTint() const;
    QList<BarMarker> markers() const;
    // Where a double click at fraction f of the bar moves the shown deck; none without an item.
    std::optional<double> seekTarget(double fraction) const;
    // The bar's live value: in segment mode within the segment at the shown deck's live
    // position, otherwise (and between segments) the deck's own live progress.
    static DeckPlayer::LiveProgress liveBar(const std::optional<PlaylistItem>& item, double livePosition, bool playing,
                                            DeckPlayer::LiveProgress whole, bool segmentMode);

    // The buttons.
    const char* startLabel() const { return own.playing() ? "Pauze" : "Start"; }
    const char* stopLabel() const { return own.isActive() ? "Stop" : "Overslaan"; }
    bool transportEnabled() const { return own.item.has_value(); } // start, stop, PFL
    bool fadeEnabled() const { return own.playing() && !own.isFading; }
    bool linkEnabled() const { return own.item && !own.item->isStream(); }
    QString airLengthText() const;
    // The stream line: text and whether it reports an error.
    std::optional<std::pair<QString, bool>> streamLine() const;
};

// Everything a cart panel shows, derived from a snapshot of its deck and the station.
struct CartSnapshot {
    DeckSnapshot deck;
    bool isPFLSource = false;
    double warningTime = 10;

    static CartSnapshot of(const Station& station, const DeckPlayer& deck);
    bool inWarning() const { return deck.item && deck.playing() && warningTime >= deck.remaining; }
    QColor stateColor() const;
    std::optional<PlayerBadge> badge() const;
    bool playEnabled() const { return deck.item.has_value(); }
    bool loadEnabled() const { return !deck.isActive(); }
    bool clearEnabled() const { return deck.item && !deck.isActive(); }
    QString playSymbol() const { return deck.playing() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"); }
    std::optional<double> seekTarget(double fraction) const;
};

// Where a double click at fraction f lands on an item's whole played span.
double spanTarget(const PlaylistItem& item, double fraction);

} // namespace vorn
