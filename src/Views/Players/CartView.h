#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Audio/Buses/BusID.h"
#include "Views/Players/PlayerSnapshot.h"

#include <QList>
#include <QUrl>
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

namespace vorn {

class Badge;
class BevelButton;
class DepthPanel;
class LiveTextView;
class MeterView;
class OneLineLabel;
class PFLButton;
class ProgressBar;
class Station;

// The panel of one cart player: play and stop from the cue-in point, loop, pre-listen,
// seek, and a file from a drop, an open panel or the library picker; a context menu adds
// the audio editor, fade-out and clearing. Updates as the main player panel does.
class CartView : public QWidget {
    Q_OBJECT
public:
    CartView(Station& station, DeckPlayer& deck, BusID bus, QWidget* parent = nullptr);

    DeckPlayer& deck() const { return cart; }
    CartSnapshot snapshot() const;
    // The context menu as it stands now; the caller owns it.
    QMenu* makeContextMenu(QWidget* parent);
    // Dropped files: the first audio file, folders expanded off the main thread, goes to
    // the cart, unless it is active (at the drop or once the file is known).
    void dropFiles(const QList<QUrl>& urls);

    // As high as its content needs: the meter follows the height the panel gets.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build();
    void follow();
    void apply();
    void playPressed();
    void clear();

    Station& station;
    DeckPlayer& cart;
    BusID bus;
    OncePerPass updates{this, [this] { apply(); }};

    DepthPanel* background = nullptr;
    BevelButton* playButton = nullptr;
    Badge* badge = nullptr;
    LiveTextView* remainingText = nullptr;
    OneLineLabel* title = nullptr;
    ProgressBar* bar = nullptr;
    QCheckBox* loopSwitch = nullptr;
    PFLButton* pflButton = nullptr;
    QToolButton* loadButton = nullptr;
    MeterView* meter = nullptr;
    std::optional<QColor> shownState;
    std::optional<bool> glowing;
};

} // namespace vorn
