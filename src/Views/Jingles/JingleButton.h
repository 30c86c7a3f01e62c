#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Views/Kit/PaintCache.h"
#include "Playout/Jingles/JingleSlotConfig.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QUrl>
#include <QWidget>

class QMenu;

namespace vorn {

class DeckPlayer;
class JingleBank;
class JingleSlot;
class LiveFillView;
class Station;

// One jingle pad: colour, number, title, mode and time, lit while it plays with its
// progress as a live fill, outlined while on PFL. It fires on mouse-down, once per press;
// it takes dropped files and has a context menu with every pad operation.
class JingleButton : public QWidget {
    Q_OBJECT
public:
    JingleButton(Station& station, JingleBank& bank, int index, QWidget* parent = nullptr);

    int index() const { return padIndex; }
    void setButtonHeight(int height);
    const PaintCache& faceCache() const { return drawnFace; }

    // The look by the button's height h: s = clamp(h / 84, 0.85, 2.6), padding 5 × s.
    static double scale(double height);
    static double padding(double height) { return 5 * scale(height); }
    static int titleLines(double height) { return height > 150 ? 3 : 2; }
    static QColor panelColor(const QColor& pad, bool empty, bool playing);
    static QColor outlineColor(bool onPFL, bool playing);
    static QString modeSymbol(JingleMode mode); // empty for toggle
    // "-0:04" while playing (remaining), else the loaded item's air length; empty without one.
    static QString timeText(bool playing, bool empty, double remaining, double airLength);

    QString shownTitle() const;
    QString shownTime() const;
    QMenu* makeContextMenu(QWidget* parent);
    // The first audio file of the dropped files, folders expanded off the main thread.
    void dropFiles(const QList<QUrl>& urls);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the pad's face shows; the face is redrawn when any of it changes.
    struct Face {
        bool playing;
        bool empty;
        bool onPFL;
        QColor padColour;
        QString symbol;
        QString title;
        QString time;
    };
    void paintFace(QPainter& painter, const Face& look) const;
    JingleSlot& slot() const;
    DeckPlayer& deck() const;
    void followDeck();
    void apply();
    void chooseFile();
    void rename();

    Station& station;
    JingleBank& bank;
    int padIndex;
    bool pressed = false;
    OncePerPass updates{this, [this] { apply(); }};
    LiveFillView* fill;
    PaintCache drawnFace;
    QList<QMetaObject::Connection> deckLinks;
};

} // namespace vorn
