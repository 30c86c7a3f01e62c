#pragma once

#include "Core/FadeShape.h"
#include "Core/PlaylistItem.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

class BevelButton;
class CursorLine;
class EditableLane;
class EditorView;
class ElidedLabel;
class OverlapShading;
class PlayheadLayer;
class RulerView;
class Station;
class TrackLabel;

// The "Overgang" mode of the audio editor: A and the item B after it on one timeline of
// air time, B dragged and snapped against A's end, the overlap and start typed, a matched
// crossfade in one step, and the join played on the two preview decks.
class TransitionEditor : public QWidget {
    Q_OBJECT
public:
    // The kind of the join and its colour: "gat", "aansluitend", "overlap zonder fades",
    // "gedeeltelijke crossfade" or "crossfade".
    static QString kindLabel(const PlaylistItem& a, const PlaylistItem& b);
    static QColor kindColor(const QString& kind);
    // B's start when a drag of B ends: on A's end when within max(1 % of the span, 0.25 s).
    static std::optional<double> snapped(double sB, double airA, double visible);
    // A typed number or time ("3:21,500", "1:02:03", "95"); nothing when it is none.
    static std::optional<double> parseNumber(const QString& text);
    static std::optional<double> parseTime(const QString& text);
    static QString summary(const PlaylistItem& a, const PlaylistItem& b, double crossfade);
    // Both fades matched to the overlap, with the shape (the S-curve stored as none).
    static void makeCrossfade(PlaylistItem& a, PlaylistItem& b, FadeShape shape);

    TransitionEditor(EditorView& editor, Station& station, QWidget* parent = nullptr);

    QLineEdit* overlapField() const { return overlap; }
    QLineEdit* startField() const { return start; }
    ElidedLabel* summaryLabel() const { return summaryShown; }
    ElidedLabel* helpLabel() const { return help; }
    QWidget* endOfALine() const { return endOfA; }
    QComboBox* shapePicker() const { return shape; }
    QPushButton* crossfadeButton() const { return crossfade; }
    QPushButton* buttButton() const { return butt; }
    BevelButton* playButton() const { return play; }
    BevelButton* stopButton() const { return stop; }
    EditableLane* laneA() const { return lanes[0]; }
    EditableLane* laneB() const { return lanes[1]; }
    PlayheadLayer* playhead() const { return head; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void refresh();
    void layoutTimeline();
    void followPreview();
    void commitOverlap();
    void commitStart();

    EditorView& editor;
    Station& station;
    QLineEdit* overlap = nullptr;
    QLineEdit* start = nullptr;
    QLabel* overlapName = nullptr;
    QLabel* overlapUnit = nullptr;
    QLabel* startName = nullptr;
    ElidedLabel* summaryShown = nullptr;
    QComboBox* shape = nullptr;
    QPushButton* crossfade = nullptr;
    QPushButton* butt = nullptr;
    TrackLabel* labels[2] = {nullptr, nullptr};
    QWidget* area = nullptr;
    RulerView* ruler = nullptr;
    OverlapShading* shading = nullptr;
    EditableLane* lanes[2] = {nullptr, nullptr};
    QWidget* endOfA = nullptr;
    CursorLine* cursor = nullptr;
    PlayheadLayer* head = nullptr;
    BevelButton* play = nullptr;
    BevelButton* leadIn = nullptr;
    BevelButton* stop = nullptr;
    ElidedLabel* help = nullptr;
    BevelButton* zoomIn = nullptr;
    BevelButton* zoomOut = nullptr;
};

} // namespace vorn
