#pragma once

#include "Audio/Analysis/WaveformData.h"
#include "Core/PlaylistItem.h"
#include "Views/Editor/MarkerKind.h"
#include "Views/Editor/Transition.h"
#include "Views/Windows/AuxPanel.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <system_error>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace vorn {

class DeckPlayer;
class PreviewHold;
class SegmentedControl;
class Station;
class TrackEditor;
class TransitionEditor;

// The audio editor of one playlist item A and the item B that follows it at its
// transition. It edits copies of both: only "Bewaren" stores them, through the station.
// Edits are heard at once on the two preview decks while they play the same file; the
// on-air players wait for the save.
class EditorView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { transition, track };
    static QString toString(Mode mode); // "Overgang", "Nummer"
    static QString label(Mode mode);

    EditorView(Station& station, PlaylistItem original, std::optional<PlaylistItem> next, AuxClose close,
               QWidget* parent = nullptr);
    ~EditorView() override;

    // The working copies. A change reaches the preview deck that plays the same file.
    const PlaylistItem& item() const { return edited; }
    void setItem(const PlaylistItem& item);
    const std::optional<PlaylistItem>& nextItem() const { return editedNext; }
    void setNextItem(const PlaylistItem& item); // only while there is a B
    // B as the playlist holds it now; the window replaces it at every re-read.
    const std::optional<PlaylistItem>& originalNext() const { return playlistNext; }
    void setOriginalNext(std::optional<PlaylistItem> next) { playlistNext = std::move(next); }

    const std::optional<WaveformData>& wave() const { return waveA; }
    const std::optional<WaveformData>& nextWave() const { return waveB; }

    Mode mode() const { return shownMode; }
    void setMode(Mode mode);

    // The view windows of the two timelines, in seconds of their own timeline.
    double trackStart() const { return trackFrom; }
    double trackVisible() const { return trackSpan; }
    double trackCursor() const { return trackAt; }
    void setTrackWindow(double start, double visible);
    void setTrackCursor(double fileTime);
    double transStart() const { return transFrom; }
    double transVisible() const { return transSpan; }
    const std::optional<double>& transCursor() const { return transAt; }
    void setTransWindow(double start, double visible);
    void setTransCursor(std::optional<double> time);

    // The transition numbers of the two copies, computed afresh at each call.
    Transition transition() const { return Transition::of(edited, editedNext); }
    double rateB() const { return transition().rateB; }
    double sB() const { return transition().sB; }
    double overlap() const { return transition().overlap; }
    double transTotal() const { return transition().transTotal; }
    double previewTransitionPoint() const { return transition().previewTransitionPoint; }
    void setSB(double x);
    void syncFields();
    const QString& overlapText() const { return overlapField; }
    const QString& startText() const { return startField; }

    void zoomToTransition();

    // The track mode's playback: the whole file on "Preview" from file time t, with the
    // window moved to keep t in view; a click jumps there during such a playback.
    void playTrack(double t);
    void trackClicked(double t);

    // The transition mode: A on "Preview", B on "Preview 2", B entering where the timeline
    // shows it (with the automation tick's timing when it starts inside A).
    void playTransition(double t);
    void makeCrossfade();
    void snapToEnd();
    FadeShape crossShape() const { return crossfadeShape; }
    void setCrossShape(FadeShape shape) { crossfadeShape = shape; }
    double preroll() const { return 5; }
    bool nextStartPending() const;
    TransitionEditor* transitionTimeline() const { return transitionPage; }

    // Sets the marker where the item plays now (a preview deck, the partner on "Preview 2",
    // an on-air player, a cart or a pad, in that order), else at the track cursor.
    void tapMarker(MarkerKind kind);
    const std::optional<MarkerKind>& tapped() const { return lastTap; }
    const std::optional<QString>& tapInfo() const { return tapFeedback; }
    // The intro end where the voice sets in, estimated in the background.
    void suggestIntro();
    bool suggesting() const { return suggestionRuns; }
    // The suggestion as stored: within the file; nothing for no result or no number.
    static std::optional<double> suggestedIntro(const PlaylistItem& item, std::optional<double> result);
    // Ctrl+1 … Ctrl+6 for this editor, also from other windows (see EditorFocus).
    void installTapKeys();

    // The preview decks. A load through the editor is what it stops when it goes away,
    // as long as the deck still holds it.
    std::error_code loadPreview(DeckPlayer& deck, const PlaylistItem& copy);
    bool previewIsFull() const { return wholeFile; }
    void setPreviewIsFull(bool value) { wholeFile = value; }
    void stopPreview();
    void applyLive(const PlaylistItem& item, DeckPlayer& deck);

    // The footer's actions.
    QString resetLabel() const;
    void reset();
    void save();
    void cancel();

    // The parts of the frame.
    SegmentedControl* modeSwitch() const { return modes; }
    TrackEditor* trackEditor() const { return trackPage; }
    QWidget* transitionEditor() const;
    QLabel* noPartnerText() const { return noPartner; }
    QPushButton* resetButton() const { return resetPress; }
    QPushButton* cancelButton() const { return cancelPress; }
    QPushButton* saveButton() const { return savePress; }

signals:
    void itemChanged();
    void nextItemChanged();
    void modeChanged();
    void trackWindowChanged();
    void transWindowChanged();
    void fieldsChanged();
    void wavesChanged();
    void tapChanged();
    void suggestingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void showMode();
    void loadWave(bool first);
    void itemEdited(bool urlChanged);
    void close();
    bool holdsTransitionPreview() const;

    QPointer<Station> station;
    AuxClose auxClose;
    PlaylistItem edited;
    std::optional<PlaylistItem> editedNext;
    // B as this editor started with it: B is stored only when the editor changed it, so a
    // status change or a newer save of B elsewhere is never overwritten with a stale copy.
    std::optional<PlaylistItem> startedNext;
    std::optional<PlaylistItem> playlistNext;
    std::optional<WaveformData> waveA;
    std::optional<WaveformData> waveB;
    QFutureWatcher<std::optional<WaveformData>> waveWatcherA;
    QFutureWatcher<std::optional<WaveformData>> waveWatcherB;
    Mode shownMode;
    double trackFrom = 0;
    double trackSpan = 1;
    double trackAt = 0;
    double transFrom = 0;
    double transSpan = 30;
    std::optional<double> transAt;
    QString overlapField;
    QString startField;
    bool wholeFile = false;
    bool counted = false; // raised the station's open-editor count
    std::optional<MarkerKind> lastTap;
    std::optional<QString> tapFeedback;
    bool suggestionRuns = false;
    QFutureWatcher<std::optional<double>> suggestion;
    bool keysInstalled = false;
    FadeShape crossfadeShape = FadeShape::equalPower;
    QTimer* pendingNextStart = nullptr; // B's start after a gap in a transition preview

    PreviewHold* previewHold = nullptr;
    PreviewHold* previewNextHold = nullptr;

    SegmentedControl* modes = nullptr;
    QLabel* helpLine = nullptr;
    QStackedWidget* editors = nullptr;
    TrackEditor* trackPage = nullptr;
    QStackedWidget* transitionArea = nullptr;
    TransitionEditor* transitionPage = nullptr;
    QLabel* noPartner = nullptr;
    QLabel* noPartnerHint = nullptr;
    QPushButton* resetPress = nullptr;
    QLabel* note = nullptr;
    QPushButton* cancelPress = nullptr;
    QPushButton* savePress = nullptr;
};

} // namespace vorn
