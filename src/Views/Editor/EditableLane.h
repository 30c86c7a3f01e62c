#pragma once

#include "Audio/Analysis/WaveformData.h"
#include "Views/Editor/ItemBinding.h"
#include "Views/Editor/LaneWaveform.h"
#include "Views/Editor/MarkerKind.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace vorn {

// One lane of an editor timeline: the item's waveform with the "S" and "E" trim handles,
// the two fade grips and, when asked, the intro and start-next lines. Dragging a handle
// rewrites the item through its binding; clicks and drags on the body go to the owner.
class EditableLane : public QWidget {
    Q_OBJECT
public:
    static constexpr double fadeBand = 18; // the band at the top that holds the fade grips

    enum class GripKind { marker, fadeIn, fadeOut, start, end };
    struct Grip {
        GripKind kind;
        MarkerKind marker = MarkerKind::cueIn; // for `marker` only
        bool operator==(const Grip&) const = default;
    };
    // The item as a handle drag found it (file seconds): each step works from it.
    struct Base {
        double cueIn = 0;
        double end = 0;
        double fadeIn = 0;
        double fadeOut = 0;
        double marker = 0;
    };
    struct Fields {
        std::optional<WaveformData> wave;
        QColor color;
        double viewStart = 0; // timeline seconds at the left edge
        double visible = 1;   // timeline seconds across the width
        double laneStart = 0; // timeline seconds at which cue-in plays
        double rate = 1;      // file seconds per timeline second
        bool showFullFile = false;
        bool showMarkers = false;
    };
    struct Callbacks {
        std::function<void(double time)> onClick;
        std::function<void(double time)> onDoubleClick;
        std::function<void(double delta)> onBodyDrag; // none: the body cannot be dragged
        std::function<void()> onBodyDragEnded;
        std::function<void(double delta)> onTrimStart; // cue-in moved, in timeline seconds
    };

    // File time and timeline time against points of a lane `width` wide.
    struct Mapping {
        double cueIn = 0;
        double viewStart = 0;
        double visible = 1;
        double width = 1;
        double laneStart = 0;
        double rate = 1;
        double x(double fileTime) const;
        double timeAt(double x) const;        // a click
        double fileDelta(double dx) const;     // a handle drag
        double timelineDelta(double dx) const; // a body drag
    };

    static double markerStart(Grip grip, const PlaylistItem& item);
    static Base baseOf(const PlaylistItem& item, Grip grip);
    struct Step {
        PlaylistItem item;
        std::optional<double> trimmed; // the "S" handle's change of cue-in, timeline seconds
    };
    // One step of a handle drag `dt` file seconds from where it began.
    static Step applyGrip(Grip grip, const Base& base, double dt, PlaylistItem item, double rate);

    EditableLane(ItemBinding item, Callbacks callbacks, QWidget* parent = nullptr);
    void setFields(const Fields& fields);
    const Fields& fields() const { return given; }
    // Follows the item as the binding now gives it.
    void refresh();
    Mapping mapping() const;

    QWidget* handle(Grip grip) const; // nothing when it is not shown
    QWidget* markerTag(MarkerKind kind) const; // the label beside a marker line
    LaneWaveform* waveform() const { return wave; }

    // The drag of a handle, by the handle's own events.
    void gripDragged(Grip grip, double translationX);
    void gripReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutLayers();
    int tagLeft(int lineX, int tagWidth) const;

    ItemBinding binding;
    Callbacks callbacks;
    Fields given;
    std::optional<Base> base;
    std::optional<double> bodyDragX;
    std::optional<double> pressX;
    bool secondPress = false;

    LaneWaveform* wave = nullptr;
    struct Shown {
        Grip grip;
        QWidget* widget;
        QWidget* tag; // the marker line's label, or nothing
    };
    std::vector<Shown> handles;
};

} // namespace vorn
