#pragma once

#include "Audio/Programme/ProgramInput.h"
#include "Views/Kit/LayerMeters.h"

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vorn {

class ClipLamp;
class LoudnessBlock;
class PeakNumbers;
class RTWScale;

// The programme meter in the top bar: "PGM" with the meter's source and the clip lamp, the
// left and right peaks with the momentary loudness under them on the scale of the studio's
// reference level, the held peaks as numbers, and the loudness against the target. It only
// shows what the programme input measures: the bars at display rate from the meter clock's
// thread, the numbers when the input publishes them. Half transparent while the input is off.
class ProgramMeterView : public QWidget {
    Q_OBJECT
public:
    static QString sourceTag(ProgramInput::MeterSource source); // "TX", "STR", or none for the input
    static QString headerTooltip(ProgramInput::MeterSource source, const QString& status);
    static QString peakTooltip(double ref);
    // What the bars show of the input's readings: positions on the scale, 0…1.
    static std::vector<LayerBarView::Pair> peakBars(const ProgramMeter::Bars& bars);
    static std::vector<LayerBarView::Pair> loudnessBar(double momentary);

    explicit ProgramMeterView(ProgramInput& input, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {720, 56}; }

    QLabel* pgm() const { return pgmLabel; }
    QLabel* tag() const { return tagLabel; }
    QWidget* header() const { return headerBlock; }
    ClipLamp* lamp() const { return clipLamp; }
    LayerBarView* peaks() const { return peakView; }
    LayerBarView* loudness() const { return loudnessView; }
    RTWScale* scale() const { return scaleView; }
    PeakNumbers* numbers() const { return peakNumbers; }
    LoudnessBlock* loudnessBlock() const { return block; }
    double shownOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildBars();
    void titleBars();
    void followNumbers();
    void followHeader();
    void retranslate();

    ProgramInput& input;
    double ref = 0;
    QWidget* headerBlock;
    QLabel* pgmLabel;
    QLabel* tagLabel;
    ClipLamp* clipLamp;
    QVBoxLayout* meterColumn;
    LayerBarView* peakView = nullptr;
    LayerBarView* loudnessView = nullptr;
    RTWScale* scaleView;
    PeakNumbers* peakNumbers;
    LoudnessBlock* block;
};

} // namespace vorn
