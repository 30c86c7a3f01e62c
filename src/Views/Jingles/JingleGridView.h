#pragma once

#include <QWidget>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

namespace vorn {

class JingleBank;
class JingleButton;
class JinglePageBar;
class Station;

// The pad panel: a header (page, layout, fade and stop all, detach or re-attach) over a
// grid of the current page's pads, beside the jingle bus's meter. The rows fill the height
// given, never lower than 48 points; beyond that the grid scrolls a whole row at a time and
// shows only whole rows, with what is left free below them.
class JingleGridView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    JingleGridView(Station& station, bool detached, QWidget* parent = nullptr);

    // The height of each button for a grid H high with `rows` rows.
    static int buttonHeight(int gridHeight, int rows);
    // The height of the rows shown of a grid H high: all of H while every row fits, else as
    // many whole rows of the least height as H holds (one at least), so no row shows cut.
    static int shownRowsHeight(int gridHeight, int rows);
    static QString layoutTitle(int count);               // "40 knoppen"
    static QString layoutEntry(int count, int cols, int rows, bool current); // "✓ 20 knoppen (5 × 4)"
    QMenu* makeLayoutMenu(QWidget* parent);
    JingleButton* button(int index) const { return buttons.at(size_t(index)); }
    int shownButtons() const;
    QScrollArea* scroller() const { return scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fillLayoutMenu(QMenu* menu);
    void arrange();
    void snapToRows();
    void retranslate();

    Station& station;
    JingleBank& bank;
    bool detached;
    QLabel* heading;
    JinglePageBar* pages;
    QToolButton* layoutButton;
    QToolButton* fadeAll;
    QToolButton* stopAll;
    QToolButton* windowButton;
    QWidget* gridRow;
    QHBoxLayout* gridRowLayout;
    QScrollArea* scroll;
    QWidget* gridHolder;
    QGridLayout* grid;
    std::vector<JingleButton*> buttons;
    int arrangedCols = 0;
    int arrangedCount = 0;
    int rowPitch = 48 + spacing;
};

} // namespace vorn
