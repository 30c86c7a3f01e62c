/*
 * Draws one playlist item as a waveform with draggable handles and turns drags into changed items.
 * A handle reports its total distance since the press to gripDragged(), which takes a snapshot of
 * the item on the first call, computes the new item with applyGrip(), writes it through the
 * binding and lays the handles out again; gripReleased() drops the snapshot. Presses on the lane
 * itself become clicks, double clicks or body drags, passed to the callbacks. The lane keeps no
 * copy of the item between these steps but reads it from the binding, so what is drawn follows
 * what the store holds.
 */
#include "Views/Editor/EditableLane.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Turns NaN and infinity into 0, so that they do not spread through the min/max limits and the
// pixel arithmetic.
double finite(double value) { return std::isfinite(value) ? value : 0.0; }

// The cue-out, capped at the file's length: with a duration of 180, a cue-out of 200 gives 180 and
// one of 170 gives 170.
double endOf(const PlaylistItem& item) {
    const double duration = finite(item.duration);
    return item.cueOut ? std::min(duration, finite(*item.cueOut)) : duration;
}

double millisecond(double value) { return std::round(value * 1000) / 1000; }

const QColor& startColor() {
    static const QColor colour = QColor::fromRgbF(0.30f, 0.85f, 0.40f);
    return colour;
}

const QColor& endColor() {
    static const QColor colour = QColor::fromRgbF(0.95f, 0.25f, 0.25f);
    return colour;
}

QString shortName(MarkerKind kind) { return kind == MarkerKind::intro ? QStringLiteral("INTRO") : QStringLiteral("NEXT"); }

// A handle of the lane: a fade diamond, a trim handle or a marker line. It drags with
// the pointer from where it was pressed and hands the distance to the lane.
class LaneHandle : public QWidget {
public:
    enum class Look { diamond, trim, line };
    LaneHandle(EditableLane& lane, EditableLane::Grip grip, Look look, QColor colour, QString text)
        : QWidget(&lane), lane(lane), grip(grip), look(look), colour(std::move(colour)), text(std::move(text)) {
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing must agree with the geometry set in layoutLayers(), which centres each
        // widget on its x. A trim handle is 18 wide, so its bar at 8 to 10 has its middle on x; a
        // marker line is 12 wide, with its bar at 5 to 7.
        switch (look) {
        case Look::diamond: {
            painter.translate(8, 8);
            painter.rotate(45);
            painter.fillRect(QRectF(-4.5, -4.5, 9, 9), Theme::warn());
            break;
        }
        case Look::trim: {
            painter.fillRect(QRectF(8, 0, 2, height()), colour);
            QPainterPath box;
            box.addRoundedRect(QRectF(0, height() - 18, 18, 18), 4, 4);
            painter.fillPath(box, colour);
            QFont font = this->font();
            font.setPixelSize(10);
            font.setWeight(QFont::Black);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, height() - 18, 18, 18), Qt::AlignCenter, text);
            break;
        }
        case Look::line:
            painter.fillRect(QRectF(5, 0, 2, height()), colour);
            break;
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Global coordinates, because each drag step moves this widget under the pointer and a
        // local x would shift with it.
        from = event->globalPosition().x();
        // This call also makes the lane take its snapshot, and it writes the item once even if the
        // pointer never moves.
        lane.gripDragged(grip, 0); // the drag starts at once, without a minimum distance
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (from) lane.gripDragged(grip, event->globalPosition().x() - *from);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!from || event->button() != Qt::LeftButton) return;
        // The last position is applied before gripReleased(). The other way round, a new snapshot
        // would be taken from the item already moved and the whole distance added a second time.
        lane.gripDragged(grip, event->globalPosition().x() - *from);
        from.reset();
        lane.gripReleased();
    }

private:
    EditableLane& lane;
    EditableLane::Grip grip;
    Look look;
    QColor colour;
    QString text;
    // The global x of the press; empty while no drag runs.
    std::optional<double> from;
};

// The label of a marker line, beside it; presses go through to the lane.
class MarkerTag : public QWidget {
public:
    MarkerTag(QWidget* parent, QColor colour, QString text) : QWidget(parent), colour(std::move(colour)), text(std::move(text)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = this->font();
        font.setPixelSize(9);
        font.setWeight(QFont::Bold);
        setFont(font);
        // `this->text`, since the parameter of the same name has been moved from. The metrics are
        // those of the font set just above, so the order matters.
        resize(fontMetrics().horizontalAdvance(this->text) + 6, fontMetrics().height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(rect(), 3, 3);
        painter.fillPath(box, colour);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    QColor colour;
    QString text;
};

} // namespace

// MARK: the arithmetic

double EditableLane::Mapping::x(double fileTime) const {
    // File time becomes lane time, then pixels. With cueIn 10, rate 1, laneStart 30, viewStart 20,
    // visible 40 and width 800, file time 20 gives (10 + 30 − 20) / 40 × 800 = 400; at rate 2 it
    // gives 300.
    return ((fileTime - cueIn) / rate + laneStart - viewStart) / visible * width;
}

// Gives a time on the timeline, not in the file. The width counts as at least 1, so a lane of no
// width does not divide by zero.
double EditableLane::Mapping::timeAt(double at) const { return at / std::max(width, 1.0) * visible + viewStart; }

// A distance in file seconds: 100 of 800 pixels with 40 s visible is 5 s of timeline, and at rate
// 1.05 that is 5.25 s of file.
double EditableLane::Mapping::fileDelta(double dx) const { return dx / std::max(width, 1.0) * visible * rate; }

double EditableLane::Mapping::timelineDelta(double dx) const { return dx / std::max(width, 1.0) * visible; }

double EditableLane::markerStart(Grip grip, const PlaylistItem& item) {
    if (grip.kind != GripKind::marker) return 0;
    switch (grip.marker) {
    case MarkerKind::cueIn:
        return item.cueIn;
    case MarkerKind::fadeIn:
        // The fade-in is stored as a length from the cue-in, while the other markers are positions
        // in the file.
        return item.fadeIn ? item.cueIn + *item.fadeIn : 0;
    case MarkerKind::intro:
        return item.introEnd.value_or(0);
    case MarkerKind::startNext:
        return item.startNext.value_or(0);
    case MarkerKind::fadeOut:
        return item.fadeOut.value_or(0);
    case MarkerKind::cueOut:
        return item.cueOut.value_or(0);
    }
    return 0;
}

EditableLane::Base EditableLane::baseOf(const PlaylistItem& item, Grip grip) {
    Base base;
    base.cueIn = finite(item.cueIn);
    base.end = endOf(item);
    base.fadeIn = finite(item.fadeIn.value_or(0));
    // Without a fade-out its handle is drawn on the end, so a drag has to start from there.
    base.fadeOut = item.fadeOut ? finite(*item.fadeOut) : base.end;
    base.marker = finite(markerStart(grip, item));
    return base;
}

// `dt` counts from the snapshot in `base`, not from the previous step, so rounding does not add up
// over a drag, and a pointer that overshot a limit must come back to it before the handle moves
// again.
EditableLane::Step EditableLane::applyGrip(Grip grip, const Base& base, double dt, PlaylistItem item, double rate) {
    dt = finite(dt);
    Step step{std::move(item), std::nullopt};
    PlaylistItem& changed = step.item;
    switch (grip.kind) {
    case GripKind::marker:
        set(grip.marker, base.marker + dt, changed);
        break;
    case GripKind::fadeIn: {
        // The fade-in cannot run past the end. A fade of 2 s dragged by −1.995 leaves 0.005 s,
        // which counts as no fade.
        const double length = std::min(base.fadeIn + dt, base.end - finite(changed.cueIn));
        if (length < 0.01) changed.fadeIn.reset();
        else changed.fadeIn = millisecond(length);
        break;
    }
    case GripKind::fadeOut: {
        // Kept between cue-in and end. With the end at 180, a fade-out at 170 dragged by 15 stops
        // at 180 and is removed.
        const double at = std::max(finite(changed.cueIn), std::min(base.fadeOut + dt, base.end));
        if (base.end - at < 0.01) changed.fadeOut.reset(); // dragged onto the end: no fade-out
        else changed.fadeOut = millisecond(at);
        break;
    }
    case GripKind::start: {
        // Never before the file's start, also on a file shorter than 0.1 s.
        const double cueIn = std::max(0.0, std::min(std::max(base.cueIn + dt, 0.0), base.end - 0.1));
        // The cue-in left by the previous step, not the snapshot's: `trimmed` is the change since
        // that step. Drag distances of 1 s and then 1.5 s report 1 and 0.5 at rate 1.
        const double before = changed.cueIn;
        changed.cueIn = millisecond(cueIn);
        // Taken after rounding, so the reported steps add up to the stored change; dividing by the
        // rate turns file seconds into timeline seconds.
        step.trimmed = (changed.cueIn - before) / (rate > 0 ? rate : 1.0);
        break;
    }
    case GripKind::end: {
        const double duration = finite(changed.duration);
        // At least 0.1 s after the cue-in, but the file's length has the last word. On reaching
        // that length the cue-out is dropped, since endOf() then gives the duration anyway.
        const double at = std::min(std::max(finite(changed.cueIn) + 0.1, base.end + dt), duration);
        // Must be read before the cue-out changes, or the test below could not tell whether
        // start-next lay on the old end.
        const double oldEnd = endOf(changed);
        if (duration - at < 0.001) changed.cueOut.reset();
        else changed.cueOut = millisecond(at);
        // A start-next marker on the end follows it, step after step.
        if (changed.startNext && std::fabs(*changed.startNext - oldEnd) <= 0.005) changed.startNext = endOf(changed);
        break;
    }
    }
    return step;
}

// MARK: the lane

EditableLane::EditableLane(ItemBinding item, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), binding(std::move(item)), callbacks(std::move(callbacks)), wave(new LaneWaveform(this)) {
    setAttribute(Qt::WA_Hover);
    // `this->`, because the parameter of the same name hides the member and has already been moved
    // from.
    if (this->callbacks.onBodyDrag) setCursor(Qt::OpenHandCursor);
    refresh();
}

void EditableLane::setFields(const Fields& fields) {
    given = fields;
    layoutLayers();
}

void EditableLane::refresh() { layoutLayers(); }

EditableLane::Mapping EditableLane::mapping() const {
    const PlaylistItem item = binding.read();
    return {finite(item.cueIn), given.viewStart, given.visible, double(width()), given.laneStart, given.rate};
}

// Beside its line, and whole inside the lane while the line is in it.
int EditableLane::tagLeft(int lineX, int tagWidth) const {
    // The tag's middle lies 14 to the right of the line. In a lane 300 wide, a tag of 40 for a
    // line at 100 starts at 94; for a line at 295 it would start at 289 and is pulled back to 260.
    const int beside = lineX + 14 - tagWidth / 2;
    // A line outside the lane takes its tag along, rather than leaving it stuck at the edge.
    if (lineX < 0 || lineX > width()) return beside;
    // The inner max keeps the bounds in order when the tag is wider than the lane; std::clamp is
    // undefined with its bounds reversed.
    return std::clamp(beside, 0, std::max(0, width() - tagWidth));
}

QWidget* EditableLane::markerTag(MarkerKind kind) const {
    for (const Shown& shown : handles)
        if (shown.grip == Grip{GripKind::marker, kind} && shown.tag && shown.tag->isVisible()) return shown.tag;
    return nullptr;
}

// isVisible() is also false while a parent is hidden, so this gives null until the lane itself is
// on screen.
QWidget* EditableLane::handle(Grip grip) const {
    for (const Shown& shown : handles)
        if (shown.grip == grip && shown.widget->isVisible()) return shown.widget;
    return nullptr;
}

void EditableLane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutLayers();
}

// The handles are made again for each layout (a handful of small widgets); the one under a
// running drag stays, so that its press goes on receiving the pointer.
void EditableLane::layoutLayers() {
    const PlaylistItem item = binding.read();
    const double end = endOf(item);
    LaneWaveform::Value value;
    value.wave = given.wave;
    value.color = given.color;
    value.viewStart = given.viewStart;
    value.visible = given.visible;
    value.laneStart = given.laneStart;
    value.rate = given.rate;
    value.cueIn = finite(item.cueIn);
    value.end = end;
    value.fadeIn = finite(item.fadeIn.value_or(0));
    value.fadeOut = item.fadeOut;
    value.gainDB = finite(item.gainDB.value_or(0));
    value.shape = item.fadeShape.value_or(FadeShape::sCurve);
    value.showFullFile = given.showFullFile;
    value.intro = item.introEnd;
    wave->setGeometry(rect());
    wave->setValue(value);

    const Mapping map = mapping();
    const double H = height();
    const double trimHeight = std::max(H - fadeBand, 10.0);
    struct Wanted {
        Grip grip;
        double x;
    };
    // The order here is also the stacking order: each handle that can be placed is raised in turn
    // below, so where they overlap the trim handles lie above the fades and markers.
    std::vector<Wanted> wanted;
    if (given.showMarkers) {
        if (item.introEnd) wanted.push_back({{GripKind::marker, MarkerKind::intro}, map.x(*item.introEnd)});
        if (item.startNext) wanted.push_back({{GripKind::marker, MarkerKind::startNext}, map.x(*item.startNext)});
    }
    // Both fade handles exist without a fade as well, resting on the cue-in and the end, so that a
    // fade can be dragged out of them.
    wanted.push_back({{GripKind::fadeIn}, map.x(finite(item.cueIn) + finite(item.fadeIn.value_or(0)))});
    wanted.push_back({{GripKind::fadeOut}, map.x(item.fadeOut ? finite(*item.fadeOut) : end)});
    wanted.push_back({{GripKind::start}, map.x(finite(item.cueIn))});
    wanted.push_back({{GripKind::end}, map.x(end)});

    // Keep the widgets of grips still wanted; make the missing ones.
    std::vector<Shown> kept;
    for (const Wanted& want : wanted) {
        // Widgets found again move from `handles` to `kept`; what stays behind in `handles`
        // belongs to grips no longer wanted and is removed after the loop.
        auto found = std::find_if(handles.begin(), handles.end(), [&](const Shown& s) { return s.grip == want.grip; });
        Shown shown{};
        if (found != handles.end()) {
            shown = *found;
            handles.erase(found);
        } else {
            shown.grip = want.grip;
            switch (want.grip.kind) {
            case GripKind::marker:
                shown.widget = new LaneHandle(*this, want.grip, LaneHandle::Look::line, color(want.grip.marker), {});
                shown.tag = new MarkerTag(this, color(want.grip.marker), shortName(want.grip.marker));
                break;
            case GripKind::fadeIn:
                shown.widget = new LaneHandle(*this, want.grip, LaneHandle::Look::diamond, Theme::warn(), {});
                shown.widget->setToolTip(L("Fade-in (sleep naar rechts)"));
                break;
            case GripKind::fadeOut:
                shown.widget = new LaneHandle(*this, want.grip, LaneHandle::Look::diamond, Theme::warn(), {});
                shown.widget->setToolTip(L("Fade-out (sleep naar links)"));
                break;
            case GripKind::start:
                shown.widget = new LaneHandle(*this, want.grip, LaneHandle::Look::trim, startColor(), QStringLiteral("S"));
                shown.widget->setToolTip(L("Begin inkorten / verlengen"));
                break;
            case GripKind::end:
                shown.widget = new LaneHandle(*this, want.grip, LaneHandle::Look::trim, endColor(), QStringLiteral("E"));
                shown.widget->setToolTip(L("Einde inkorten / verlengen"));
                break;
            }
        }
        // A handle far outside the lane, at no number, or on a view window of no span is
        // not shown at all.
        const bool placeable = given.visible > 0 && std::isfinite(want.x) && std::fabs(want.x) < 1e6;
        shown.widget->setVisible(placeable);
        if (shown.tag) shown.tag->setVisible(placeable);
        if (placeable) {
            const int at = int(std::lround(want.x));
            switch (want.grip.kind) {
            case GripKind::marker:
                shown.widget->setGeometry(at - 6, 0, 12, int(H));
                shown.tag->move(tagLeft(at, shown.tag->width()), int(fadeBand) + 2);
                break;
            case GripKind::fadeIn:
            case GripKind::fadeOut:
                shown.widget->setGeometry(at - 8, 1, 16, 16);
                break;
            case GripKind::start:
            case GripKind::end:
                shown.widget->setGeometry(at - 9, int(fadeBand), 18, int(trimHeight));
                break;
            }
            shown.widget->raise();
        }
        kept.push_back(shown);
    }
    for (const Shown& gone : handles) {
        gone.widget->hide();
        // Deleted later, because a layout can run inside a handle's own mouse event.
        gone.widget->deleteLater();
        if (gone.tag) gone.tag->deleteLater();
    }
    handles = std::move(kept);
}

void EditableLane::gripDragged(Grip grip, double translationX) {
    const PlaylistItem item = binding.read();
    // Taken on the first step of a drag and kept until gripReleased(), while the item itself
    // changes with each step.
    if (!base) base = baseOf(item, grip);
    const Step step = applyGrip(grip, *base, mapping().fileDelta(translationX), item, given.rate);
    // Written before the trim is reported, so the owner already finds the new cue-in when it
    // handles onTrimStart.
    binding.write(step.item);
    if (step.trimmed && callbacks.onTrimStart) callbacks.onTrimStart(*step.trimmed);
    layoutLayers();
}

void EditableLane::gripReleased() { base.reset(); }

// MARK: the body

void EditableLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressX = event->position().x();
    bodyDragX.reset();
    secondPress = false;
}

// The second press of a double click reports the double click, and its release nothing.
void EditableLane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressX.reset();
    bodyDragX.reset();
    secondPress = true;
    // Qt sends press, release, double click, release, so the first click has already been reported
    // through onClick.
    if (callbacks.onDoubleClick) callbacks.onDoubleClick(mapping().timeAt(event->position().x()));
}

void EditableLane::mouseMoveEvent(QMouseEvent* event) {
    // Without a body-drag callback movement is ignored, and a release after any distance still
    // counts as a click.
    if (!pressX || !callbacks.onBodyDrag) return;
    const double x = event->position().x();
    // Measured from the press, so a pointer brought back within 2 pixels of it reports nothing;
    // that distance is included in the next step reported.
    if (std::fabs(x - *pressX) <= 2) return;
    // Unlike a grip, the body reports the change since the last step. Pressed at 100, a move to
    // 101 gives nothing, 105 gives 5 pixels' worth of time and 108 gives 3.
    const double delta = mapping().timelineDelta(x - bodyDragX.value_or(*pressX));
    bodyDragX = x;
    callbacks.onBodyDrag(delta);
}

void EditableLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (secondPress || !pressX) {
        secondPress = false;
        return;
    }
    pressX.reset();
    // A press that became a drag ends as a drag and is not also reported as a click.
    if (bodyDragX) {
        bodyDragX.reset();
        if (callbacks.onBodyDragEnded) callbacks.onBodyDragEnded();
        return;
    }
    if (callbacks.onClick) callbacks.onClick(mapping().timeAt(event->position().x()));
}

} // namespace vorn
