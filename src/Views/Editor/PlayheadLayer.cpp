/*
 * Moves a playhead line by repainting narrow strips rather than the whole layer. Timer ticks,
 * state changes, a new mapping and a new window lead to frame, which asks lineX for the place,
 * compares it with drawnAt and invalidates the old and new strips. paintEvent draws at drawnAt, so
 * the line lies inside the strips just invalidated. Position signals serve the follow callback,
 * not the drawing.
 */
#include "Views/Editor/PlayheadLayer.h"

#include "Audio/Decks/DeckPlayer.h"

#include <QPainter>
#include <cmath>

namespace vorn {

PlayheadLayer::PlayheadLayer(DeckPlayer& first, DeckPlayer& second, QWidget* parent)
    : QWidget(parent), deck(&first), deck2(&second) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frames.setInterval(34); // at most 30 frames a second
    connect(&frames, &QTimer::timeout, this, &PlayheadLayer::frame);
    for (DeckPlayer* each : {&first, &second}) {
        connect(each, &DeckPlayer::stateChanged, this, &PlayheadLayer::stateChanged);
        connect(each, &DeckPlayer::positionChanged, this, [this, each] { positionChanged(*each); });
    }
    stateChanged();
}

bool PlayheadLayer::playing() const {
    return (deck && deck->state() == DeckPlayer::State::playing) ||
           (deck2 && deck2->state() == DeckPlayer::State::playing);
}

void PlayheadLayer::setMapping(Mapping made) {
    mapping = std::move(made);
    frame();
}

void PlayheadLayer::setWindow(double start, double span) {
    if (start == viewStart && span == visible) return;
    viewStart = start;
    visible = span;
    frame();
}

std::optional<double> PlayheadLayer::lineX() const {
    if (!mapping || !deck || !deck2 || !(visible > 0)) return std::nullopt;
    const std::optional<double> t = mapping(*deck, *deck2);
    if (!t) return std::nullopt;
    const double x = (*t - viewStart) / visible * width();
    // Times outside the window and NaN give no line, so frame wipes the last one.
    if (!(x >= 0 && x <= width())) return std::nullopt;
    return x;
}

void PlayheadLayer::stateChanged() {
    if (playing()) {
        if (!frames.isActive()) frames.start();
    } else {
        frames.stop();
    }
    // One more frame after the timer stops, so the line settles at the paused place or disappears.
    frame();
}

// Only a deck that plays moves the window: a seek while paused leaves it.
void PlayheadLayer::positionChanged(DeckPlayer& moved) {
    if (moved.state() != DeckPlayer::State::playing || !mapping || !deck || !deck2 || !onFollow) return;
    if (const std::optional<double> t = mapping(*deck, *deck2)) onFollow(*t);
}

void PlayheadLayer::frame() {
    const std::optional<double> x = lineX();
    const std::optional<int> at = x ? std::optional<int>(int(std::lround(*x))) : std::nullopt;
    if (at == drawnAt) return;
    // The pen is 2 wide around x, so a strip from x - 2 to x + 2 covers it with a pixel to spare:
    // a line at 100 needs 98 to 102.
    if (drawnAt) update(*drawnAt - 2, 0, 4, height());
    if (at) update(*at - 2, 0, 4, height());
    drawnAt = at;
}

void PlayheadLayer::paintEvent(QPaintEvent*) {
    if (!drawnAt) return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(*drawnAt, 0), QPointF(*drawnAt, height()));
}

} // namespace vorn
