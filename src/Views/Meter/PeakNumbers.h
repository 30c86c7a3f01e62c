#pragma once

#include "Audio/Programme/ProgramDisplay.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace vorn {

// The held peaks of the programme as numbers, left over right, relative to the reference
// level, with the unit line under them.
class PeakNumbers : public QWidget {
    Q_OBJECT
public:
    static QString text(double hold, double ref); // "+6,0", "-12,0", "–∞"
    static QColor color(double hold, double ref); // by the held peak in dBFS
    static QString unitLine(double ref);          // "dBFS" or "dB (0 = -18 dBFS)"

    explicit PeakNumbers(QWidget* parent = nullptr);
    void setLevels(const ProgramLevels& levels, double ref);

    QLabel* left() const { return leftValue; }
    QLabel* right() const { return rightValue; }
    QLabel* unit() const { return unitText; }

private:
    void retranslate();

    QLabel* leftValue;
    QLabel* rightValue;
    QLabel* unitText;
    double shownRef = 0;
};

} // namespace vorn
