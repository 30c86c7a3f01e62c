#pragma once

#include <QWidget>

class QCheckBox;

namespace vorn {

class DecimalField;
class LabelledStepper;

// The options of a generator run: length, artist and title separation, the tempo
// thresholds, filling each hour and replacing what is still to play. Every control
// writes its setting at once (a text field when its editing is committed).
class GeneratorOptions : public QWidget {
    Q_OBJECT
public:
    explicit GeneratorOptions(QWidget* parent = nullptr);

    static QString hoursLabel(int hours); // "1 uur", "3 uur"

    LabelledStepper* hoursStepper() const { return hours; }
    DecimalField* artistSepField() const { return artistSep; }
    DecimalField* titleSepField() const { return titleSep; }
    DecimalField* slowBelowField() const { return slowBelow; }
    DecimalField* upFromField() const { return upFrom; }
    QCheckBox* fillHourBox() const { return fillHour; }
    QCheckBox* replaceBox() const { return replace; }

private:
    LabelledStepper* hours;
    DecimalField* artistSep;
    DecimalField* titleSep;
    DecimalField* slowBelow;
    DecimalField* upFrom;
    QCheckBox* fillHour;
    QCheckBox* replace;
};

} // namespace vorn
