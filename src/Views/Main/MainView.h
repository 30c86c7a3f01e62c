#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QSplitter;
class QVBoxLayout;

namespace vorn {

class CartView;
class ControlBar;
class JingleGridView;
class Station;
class TopBar;

// The main window's content: the top bar, a line, and a split of the players column
// (players A and B, the carts, then the jingle grid or the side panel) and the right column
// (the control bar over the running playlist). It keeps the detached jingle window in step
// with the station's jingles switch.
class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(Station& station, std::function<void()> openSettings, QWidget* parent = nullptr);

    // The places other panels fill when they exist; each takes the widget given (and owns
    // it), replacing what was there.
    void setSidePanel(QWidget* panel);    // below the carts while the grid is elsewhere
    void setPlaylistView(QWidget* view);  // under the control bar
    void setProgramMeter(QWidget* meter); // at the top bar's right end

    enum class Bottom { jingleGrid, sidePanel, nothing };
    // What the players column ends in.
    static Bottom bottomFor(bool jinglesEnabled, bool jinglesDetached, bool sidePanel);
    Bottom bottom() const { return shownBottom; }
    int shownCartRows() const;

    TopBar* topBar() const { return bar; }
    ControlBar* controlBar() const { return control; }
    JingleGridView* jingleGrid() const { return grid; }
    QSplitter* splitter() const { return split; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followCarts();
    void followBottom();
    void jinglesSwitched();
    static bool jinglesDetached();

    Station& station;
    TopBar* bar;
    ControlBar* control;
    QSplitter* split;
    QWidget* cartBlock;
    std::array<QWidget*, 2> cartRows{};
    JingleGridView* grid;
    QWidget* sidePlace;
    QVBoxLayout* sideLayout;
    QPointer<QWidget> side;
    QWidget* emptyEnd;
    QVBoxLayout* rightColumn;
    QPointer<QWidget> playlist;
    Bottom shownBottom = Bottom::nothing;
    bool shownOnce = false;
};

} // namespace vorn
