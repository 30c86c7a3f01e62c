#pragma once

#include "Core/PlaylistItem.h"
#include "Views/Editor/ViewWindow.h"

#include <QWidget>

class QLabel;

namespace vorn {

class BevelButton;
class CursorLine;
class EditableLane;
class EditorView;
class MarkerTable;
class PlayheadLayer;
class RulerView;
class Station;
class TrackLabel;

// The "Nummer" mode of the audio editor: the item over its whole file on a zoomable
// timeline in file time, its header, ruler, edit cursor and playhead, and a transport that
// plays the whole file on the preview deck from any point.
class TrackEditor : public QWidget {
    Q_OBJECT
public:
    enum class Preset { begin, end, all };
    // The window a zoom button gives the item; the cursor and the playback stay.
    static ViewWindow preset(Preset preset, const PlaylistItem& item);
    // "Laatste 5 s": five seconds of air time before the end, at the item's speed.
    static double lastFiveSeconds(const PlaylistItem& item);
    // The window after playback starts at t: unchanged while t lies inside it, else with
    // t at a tenth of the width, inside the file.
    static ViewWindow keepInView(ViewWindow window, double t, double duration);

    TrackEditor(EditorView& editor, Station& station, QWidget* parent = nullptr);

    EditableLane* lane() const { return trackLane; }
    TrackLabel* header() const { return label; }
    PlayheadLayer* playhead() const { return head; }
    RulerView* ruler() const { return rulerView; }
    QWidget* timeline() const { return area; }
    BevelButton* playButton() const { return play; }
    BevelButton* stopButton() const { return stop; }
    BevelButton* lastFiveButton() const { return lastFive; }
    QLabel* cursorText() const { return cursorShown; }
    BevelButton* presetButton(Preset preset) const;
    MarkerTable* markerTable() const { return markers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void followWindow();
    void followPreview();
    void layoutTimeline();

    EditorView& editor;
    Station& station;
    TrackLabel* label = nullptr;
    QWidget* area = nullptr;
    EditableLane* trackLane = nullptr;
    CursorLine* cursor = nullptr;
    PlayheadLayer* head = nullptr;
    RulerView* rulerView = nullptr;
    BevelButton* play = nullptr;
    BevelButton* stop = nullptr;
    BevelButton* lastFive = nullptr;
    QLabel* cursorShown = nullptr;
    BevelButton* presets[3] = {nullptr, nullptr, nullptr};
    MarkerTable* markers = nullptr;
};

} // namespace vorn
