#pragma once

#include "Broadcast/VoiceRecorder.h"
#include "Core/PlaylistItem.h"
#include "Views/Editor/VoiceTrackSteps.h"
#include "Views/Kit/OncePerPass.h"
#include "Views/Windows/AuxPanel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QWindow;

namespace vorn {

class LabelledStepper;
class PreviewHold;
class Station;
class VoiceTrackInputRow;
class VoiceTrackItemBox;

// Records a voice track for the gap after one playlist item in four steps, by button or
// space bar: the end of that item plays on the preview deck (1), the take starts and the
// outro point is noted (2), the next item starts under the voice on the second preview
// deck and the next point is noted (3), the take ends (4). A kept take goes to the station,
// which places it after the item. Nothing here plays on an on-air deck. Main thread.
class VoiceTrackView : public QWidget {
    Q_OBJECT
public:
    using Phase = VoiceTrackSteps::Phase;
    static inline const QString prerollKey = QStringLiteral("vt.preroll");

    VoiceTrackView(Station& station, const QUuid& afterID, AuxClose close, QWidget* parent = nullptr);
    ~VoiceTrackView() override; // breaks off what runs and stops the monitoring

    std::optional<PlaylistItem> previousItem() const;
    std::optional<PlaylistItem> next() const;

    void startOutro();
    void startRecording();
    void startNext();
    void stop();
    void abort();
    void discard();
    void save();
    QString summary() const;

    Phase phase() const { return currentPhase; }
    std::optional<double> outroAt() const { return noted.outroAt; }
    std::optional<double> nextAt() const { return noted.nextAt; }
    const std::optional<VoiceRecorder::Take>& result() const { return take; }
    const std::optional<QString>& message() const { return shownMessage; }
    double preroll() const;

    // The parts, for the tests.
    VoiceTrackItemBox* previousBox() const { return boxes[0]; }
    VoiceTrackItemBox* nextBox() const { return boxes[1]; }
    VoiceTrackInputRow* inputRow() const { return input; }
    LabelledStepper* prerollStepper() const { return prerollStep; }
    LabelledStepper* duckStepper() const { return duckStep; }
    QPushButton* stepButton(int step) const { return steps[size_t(step - 1)]; } // 1 to 4
    QWidget* takeBox() const { return takePanel; }
    QPushButton* againButton() const { return again; }
    QPushButton* cancelButton() const { return cancel; }
    QPushButton* saveButton() const { return keep; }
    QLabel* messageLabel() const { return messageText; }
    QLabel* secondsLabel() const { return secondsText; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void installKeys();
    void setPhase(Phase phase);
    void setMessage(const QString& text);
    void showItems();
    void showState();
    void showSeconds();
    void retranslate();
    void stopPreviews();

    static inline int openViews = 0; // main thread
    Station& station;
    VoiceRecorder& recorder;
    AuxClose close;
    QUuid afterID;
    Phase currentPhase = Phase::idle;
    struct Points {
        std::optional<double> outroAt;
        std::optional<double> nextAt;
    } noted;
    std::optional<VoiceRecorder::Take> take;
    std::optional<QString> shownMessage;
    QPointer<QWindow> keyWindow; // the window whose keys are watched, once shown
    bool shownBefore = false;
    // What this window put on the preview decks: only that is stopped again, as editors
    // share the decks.
    PreviewHold* outroHold = nullptr;
    PreviewHold* nextHold = nullptr;
    OncePerPass itemRefresh{this, [this] { showItems(); }};

    std::array<VoiceTrackItemBox*, 2> boxes{};
    VoiceTrackInputRow* input = nullptr;
    LabelledStepper* prerollStep = nullptr;
    LabelledStepper* duckStep = nullptr;
    QLabel* secondsText = nullptr;
    std::array<QPushButton*, 4> steps{};
    QWidget* takePanel = nullptr;
    QLabel* takeLength = nullptr;
    QLabel* takeSummary = nullptr;
    QPushButton* again = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* keep = nullptr;
    QLabel* messageText = nullptr;
    QLabel* hint = nullptr;
};

} // namespace vorn
