/*
 * Builds the top bar and a two-column split once, then only shows, hides or replaces parts of it.
 * followCarts() sets the number of cart rows, and followBottom() shows one of three fillers at the
 * end of the players column, as the station's signals and two settings ask. The side panel and the
 * playlist arrive later through their setters, which delete the widget they replace. Whether the
 * jingles have their own window is kept in a setting, which jinglesSwitched() must carry across
 * the closing of that window.
 */
#include "Views/Main/MainView.h"

#include "Core/Settings.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Main/ControlBar.h"
#include "Views/TopBar/TopBar.h"
#include "Views/Players/CartView.h"
#include "Views/Jingles/JingleGridView.h"
#include "Views/Players/MainPlayerView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace vorn {

namespace {

const QString detachedKey = QStringLiteral("jinglesDetached");
const QString sidePanelKey = QStringLiteral("freeSpace.panel");

// A column of the split: never narrower than its least width, nor than its content needs.
class SplitColumn : public QWidget {
public:
    explicit SplitColumn(int leastWidth) : least(leastWidth) {}
    // The larger width wins: with a least of 600, content that needs 640 gives 640 and content
    // that needs 500 gives 600. The 0 leaves the height to the content.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(QSize(least, 0)); }

private:
    int least;
};

} // namespace

// The grid comes first. Jingles that are off or detached leave the place to the side panel, so
// true, true, false gives nothing.
MainView::Bottom MainView::bottomFor(bool jinglesEnabled, bool detached, bool sidePanel) {
    if (jinglesEnabled && !detached) return Bottom::jingleGrid;
    return sidePanel ? Bottom::sidePanel : Bottom::nothing;
}

bool MainView::jinglesDetached() { return Settings::flag(detachedKey, false); }

MainView::MainView(Station& hub, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), station(hub) {
    setObjectName(QStringLiteral("mainView"));
    Theme::applyDarkScheme(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    bar = new TopBar(station);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    stack->addWidget(bar);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
    stack->addWidget(line);

    split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("mainSplit"));
    // Dragging the handle stops at a column's least width instead of folding the column away.
    split->setChildrenCollapsible(false);
    stack->addWidget(split, 1);

    // The players column.
    auto* players = new SplitColumn(600);
    players->setObjectName(QStringLiteral("playersColumn"));
    players->setMaximumWidth(1000);
    auto* left = new QVBoxLayout(players);
    left->setContentsMargins(10, 10, 10, 10);
    left->setSpacing(8);
    left->addWidget(new MainPlayerView(station, station.playerA(), BusID::playerA));
    left->addWidget(new MainPlayerView(station, station.playerB(), BusID::playerB));
    cartBlock = new QWidget;
    cartBlock->setObjectName(QStringLiteral("cartBlock"));
    auto* cartStack = new QVBoxLayout(cartBlock);
    cartStack->setContentsMargins(0, 0, 0, 0);
    cartStack->setSpacing(8);
    const std::vector<DeckPlayer*> carts = station.carts();
    for (int r = 0; r < 2; ++r) {
        cartRows[size_t(r)] = new QWidget;
        auto* row = new QHBoxLayout(cartRows[size_t(r)]);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Row 0 takes indexes 0 and 1, row 1 takes 2 and 3. The decks and the buses must therefore
        // both have four entries, whatever cart count is shown.
        for (int i = 2 * r; i < 2 * r + 2; ++i)
            row->addWidget(new CartView(station, *carts[size_t(i)], Station::cartBuses()[size_t(i)]));
        cartStack->addWidget(cartRows[size_t(r)]);
    }
    left->addWidget(cartBlock);
    grid = new JingleGridView(station, false);
    left->addWidget(grid, 1);
    sidePlace = new QWidget;
    sidePlace->setObjectName(QStringLiteral("sidePanelPlace"));
    sideLayout = new QVBoxLayout(sidePlace);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    left->addWidget(sidePlace, 1);
    // Has the same stretch as the grid and the side place. With those two hidden it takes up the
    // spare height, which would otherwise be spread over the players and carts.
    emptyEnd = new QWidget;
    emptyEnd->setObjectName(QStringLiteral("emptyEnd"));
    left->addWidget(emptyEnd, 1);
    split->addWidget(players);

    // The right column.
    auto* right = new SplitColumn(440);
    right->setObjectName(QStringLiteral("rightColumn"));
    rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(2, 10, 10, 10);
    rightColumn->setSpacing(8);
    control = new ControlBar(station, std::move(openSettings));
    rightColumn->addWidget(control);
    // Puts in the empty place. It needs rightColumn, and comes after the control bar so that the
    // view lands below it.
    setPlaylistView(nullptr);
    split->addWidget(right);
    // A wider window widens both columns, the players' up to its most.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({720, 780});

    connect(&station, &Station::cartCountChanged, this, &MainView::followCarts);
    connect(&station, &Station::jinglesEnabledChanged, this, &MainView::jinglesSwitched);
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == detachedKey || key == sidePanelKey) followBottom();
    });
    // The signals report changes only, so the state at the start is read here.
    followCarts();
    followBottom();
}

// Null just empties the place. The old panel is deleted once control is back in the event loop, so
// a call from one of its own handlers does not destroy it midway.
void MainView::setSidePanel(QWidget* panel) {
    if (side) side->deleteLater();
    side = panel;
    if (panel) sideLayout->addWidget(panel);
}

void MainView::setPlaylistView(QWidget* view) {
    if (playlist) playlist->deleteLater();
    if (!view) view = new QWidget; // an empty place until the playlist panel comes
    // A name the caller has set is kept; only a nameless view gets the default.
    view->setObjectName(view->objectName().isEmpty() ? QStringLiteral("playlistPlace") : view->objectName());
    playlist = view;
    rightColumn->addWidget(view, 1);
}

void MainView::setProgramMeter(QWidget* meter) { bar->setProgramMeter(meter); }

int MainView::shownCartRows() const {
    int rows = 0;
    // Asks whether the row would show if this view did, so the count is right before the window
    // appears.
    for (QWidget* row : cartRows) rows += row->isVisibleTo(this) ? 1 : 0;
    return cartBlock->isVisibleTo(this) ? rows : 0;
}

void MainView::followCarts() {
    // Held between 0 and 4, then halved rounding down, so a row stands for a full pair: 2 gives
    // one row, 4 and 6 give two, 1 and -1 give none and hide the whole block.
    const int rows = std::min(std::max(station.cartCount(), 0), 4) / 2;
    cartBlock->setVisible(rows > 0);
    for (int r = 0; r < 2; ++r) cartRows[size_t(r)]->setVisible(r < rows);
}

void MainView::followBottom() {
    shownBottom = bottomFor(station.jinglesEnabled(), jinglesDetached(), Settings::flag(sidePanelKey, true));
    grid->setVisible(shownBottom == Bottom::jingleGrid);
    sidePlace->setVisible(shownBottom == Bottom::sidePanel);
    emptyEnd->setVisible(shownBottom == Bottom::nothing);
}

void MainView::jinglesSwitched() {
    followBottom();
    if (station.jinglesEnabled()) {
        if (jinglesDetached()) AuxWindows::shared().openJingles();
        return;
    }
    // Read before the close, which overwrites the setting. The settings changes that follow run
    // followBottom() again, but with the jingles off the detached flag has no effect on
    // bottomFor().
    const bool noted = jinglesDetached();
    if (QWidget* window = AuxWindows::shared().window(QStringLiteral("jingles"))) window->close();
    // The window's close callback writes false from the main queue after the close; the
    // choice is put back after it, so switching the jingles on again brings the window back.
    QMetaObject::invokeMethod(
        this, [noted] { Settings::setFlag(detachedKey, noted); }, Qt::QueuedConnection);
}

void MainView::showEvent(QShowEvent*) {
    // A widget gets this event at each show. Only the first one may open the jingle window; later
    // on jinglesSwitched() does that.
    if (shownOnce) return;
    shownOnce = true;
    if (jinglesDetached() && station.jinglesEnabled()) AuxWindows::shared().openJingles();
}

} // namespace vorn
