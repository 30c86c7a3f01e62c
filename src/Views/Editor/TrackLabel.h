#pragma once

#include "Audio/Analysis/Loudness.h"
#include "Audio/Analysis/WaveformData.h"
#include "Core/PlaylistItem.h"
#include "Views/Editor/ItemBinding.h"

#include <QColor>
#include <QFutureWatcher>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QSlider;
class QToolButton;

namespace vorn {

class ElidedComboBox;
class ElidedLabel;

// The header at the left of a waveform lane: the item's name, its level, speed and fade
// shape, and normalising by peak or by measured loudness. It edits the lane's item through
// the binding; only a measured loudness goes to the track database at once.
class TrackLabel : public QWidget {
    Q_OBJECT
public:
    TrackLabel(ItemBinding item, std::optional<WaveformData> wave, QColor color, std::optional<QString> title,
               QWidget* parent = nullptr);

    void setWave(std::optional<WaveformData> wave);
    // Shows the item as the binding now gives it.
    void refresh();
    void normalize();
    void normalizeLoudness();
    bool measuring() const { return running; }
    const std::optional<Loudness::Result>& measured() const { return lastMeasured; }

    // The rules of the controls, over the item alone.
    static double gainValue(const PlaylistItem& item);
    static void writeGain(PlaylistItem& item, double value);   // steps of 0.5 dB; none near 0
    static double speedValue(const PlaylistItem& item);
    static void writeSpeed(PlaylistItem& item, double value);  // steps of 0.01; none near 1
    static FadeShape shapeValue(const PlaylistItem& item);
    static void writeShape(PlaylistItem& item, FadeShape shape); // the S-curve as none
    // A normalising gain as stored: −24…+12 dB in tenths, none within 0.05 dB of 0.
    static std::optional<double> storedGain(double gain);
    // The peak between cue-in and end to −1 dBFS; nothing changes on silence or without peaks.
    static void normalizeToPeak(PlaylistItem& item, const WaveformData& wave);
    static void applyLoudness(PlaylistItem& item, const Loudness::Result& measured);

    static QString details(const PlaylistItem& item);
    static QString badgeText(const PlaylistItem& item); // "+1.5dB"
    static QString levelText(const PlaylistItem& item); // "+1.5 dB"
    static QString speedText(const PlaylistItem& item); // "1.00×", of the speed held to 0.5…2
    static QString loudnessText(const std::optional<Loudness::Result>& measured);

    QSlider* levelSlider() const { return level; }
    QSlider* speedSlider() const { return speed; }
    QLabel* levelValue() const { return levelShown; }
    QLabel* speedValueLabel() const { return speedShown; }
    ElidedComboBox* shapePicker() const { return shape; }
    QToolButton* normalizeButton() const { return normalizePress; }
    QToolButton* loudnessButton() const { return loudnessPress; }
    ElidedLabel* loudnessLabel() const { return loudnessShown; }
    QLabel* detailsLabel() const { return detailsShown; }
    QLabel* badgeLabel() const { return badge; }
    QLabel* laneTitle() const { return titleShown; }
    QLabel* nowLabel() const { return now; }

signals:
    void measuringChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslate();
    void edit(const std::function<void(PlaylistItem&)>& change);
    void measuredArrived();

    ItemBinding binding;
    std::optional<WaveformData> waveform;
    QColor laneColor;
    std::optional<QString> title;
    bool running = false;
    std::optional<Loudness::Result> lastMeasured;
    QFutureWatcher<std::optional<Loudness::Result>> measurement;
    bool showing = false; // the controls are set from the item, not by the user

    QLabel* now = nullptr;
    QLabel* titleShown = nullptr;
    QLabel* badge = nullptr;
    ElidedLabel* artist = nullptr;
    ElidedLabel* itemTitle = nullptr;
    QLabel* detailsShown = nullptr;
    QLabel* levelName = nullptr;
    QSlider* level = nullptr;
    QLabel* levelShown = nullptr;
    QLabel* speedName = nullptr;
    QSlider* speed = nullptr;
    QLabel* speedShown = nullptr;
    ElidedComboBox* shape = nullptr;
    QToolButton* normalizePress = nullptr;
    QToolButton* loudnessPress = nullptr;
    ElidedLabel* loudnessShown = nullptr;
};

} // namespace vorn
