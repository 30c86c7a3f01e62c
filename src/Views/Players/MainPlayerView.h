#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Audio/Buses/BusID.h"
#include "Views/Players/PlayerSnapshot.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;

namespace vorn {

class BevelButton;
class Badge;
class DepthPanel;
class LiveTextView;
class MeterView;
class OneLineLabel;
class PFLButton;
class ProgressBar;
class Station;
class TimerBox;

// The panel of one main player (A or B): name and state, the item with its third line,
// intro, remaining and elapsed time, the progress bar, the transport buttons and the
// bus meter. It keeps no play-out state: a burst of changes of the station, the deck, the
// PFL deck or the "player.*" settings gives one update per event-loop pass, which sets only
// what changed; the times and the fill move at display rate by themselves.
class MainPlayerView : public QWidget {
    Q_OBJECT
public:
    MainPlayerView(Station& station, DeckPlayer& deck, BusID bus, QWidget* parent = nullptr);

    // The track-information line under a file item. The information views provide it: a
    // widget made once per panel that follows the deck's item itself. Without a maker the
    // place stays empty.
    using TrackInfoLineMaker = std::function<QWidget*(DeckPlayer& deck)>;
    static void setTrackInfoLineMaker(TrackInfoLineMaker maker);

    DeckPlayer& deck() const { return own; }
    PlayerSnapshot snapshot() const;
    // The deck whose times the panel shows: the PFL deck while it plays this deck's copy.
    DeckPlayer& shownDeck() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class StateColumn;
    class FlashBorder;
    void build();
    QHBoxLayout* buildButtons();
    void follow();
    void apply();
    void applyStateColor(const QColor& color);
    void followContrast();
    void fitTitleRow();
    int titleRoomBesideTimes(bool withIntro) const;
    void startPressed();

    Station& station;
    DeckPlayer& own;
    BusID bus;
    OncePerPass updates{this, [this] { apply(); }};
    bool segmentMode = false;

    QHBoxLayout* panelRow = nullptr;
    QHBoxLayout* titleRow = nullptr;
    QHBoxLayout* artistRow = nullptr;
    DepthPanel* background = nullptr;
    StateColumn* stateColumn = nullptr;
    QLabel* nameLabel = nullptr;
    Badge* badge = nullptr;
    OneLineLabel* title = nullptr;
    OneLineLabel* artist = nullptr;
    QLabel* genre = nullptr;
    QString genreText; // the whole genre; the capsule shows what fits of it
    QLabel* year = nullptr;
    QWidget* streamRow = nullptr;
    QLabel* streamIcon = nullptr;
    OneLineLabel* streamText = nullptr;
    QWidget* trackInfoLine = nullptr;
    TimerBox* introBox = nullptr;
    LiveTextView* introText = nullptr;
    TimerBox* remainingBox = nullptr;
    LiveTextView* remainingText = nullptr;
    LiveTextView* elapsedText = nullptr;
    ProgressBar* bar = nullptr;
    QLabel* segmentLabel = nullptr;
    BevelButton* startButton = nullptr;
    BevelButton* stopButton = nullptr;
    BevelButton* fadeButton = nullptr;
    PFLButton* pflButton = nullptr;
    BevelButton* linkButton = nullptr;
    QLabel* airLength = nullptr;
    MeterView* meter = nullptr;
    FlashBorder* flash = nullptr;

    QVariantAnimation stateFade;
    std::optional<QColor> stateTarget;
    std::optional<bool> glowing;
};

} // namespace vorn
