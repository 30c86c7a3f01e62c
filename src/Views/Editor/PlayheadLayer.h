#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace vorn {

class DeckPlayer;

// The playhead over a timeline: a white line at the time the owner's mapping gives for two
// decks. It moves at most 30 times a second and only while a deck plays, repainting the
// strips of its old and new place, and lets the owner's window follow it. Presses fall
// through to the lanes below.
class PlayheadLayer : public QWidget {
    Q_OBJECT
public:
    using Mapping = std::function<std::optional<double>(const DeckPlayer& deck, const DeckPlayer& deck2)>;
    PlayheadLayer(DeckPlayer& deck, DeckPlayer& deck2, QWidget* parent = nullptr);

    void setMapping(Mapping mapping);
    void setWindow(double viewStart, double visible);
    void setOnFollow(std::function<void(double time)> follow) { onFollow = std::move(follow); }

    bool playing() const;
    bool ticking() const { return frames.isActive(); }
    // The line's x in the layer, none when it is not drawn.
    std::optional<double> lineX() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void stateChanged();
    void positionChanged(DeckPlayer& deck);
    void frame();

    QPointer<DeckPlayer> deck;
    QPointer<DeckPlayer> deck2;
    Mapping mapping;
    std::function<void(double)> onFollow;
    double viewStart = 0;
    double visible = 1;
    QTimer frames;
    std::optional<int> drawnAt; // the x of the line last painted
};

} // namespace vorn
