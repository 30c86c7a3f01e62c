#pragma once

#include "Audio/Programme/ProgramDisplay.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QToolButton;

namespace vorn {

// Momentary, short-term and integrated loudness of the programme, each coloured against the
// loudness target, with the target and the button that starts the measuring over.
class LoudnessBlock : public QWidget {
    Q_OBJECT
public:
    static QString text(double lufs); // "-23,0", "–" without a value
    static QColor color(double lufs, double target);
    static QString targetLine(double target); // "doel -23,0"

    LoudnessBlock(std::function<void()> onReset, QWidget* parent = nullptr);
    void setLevels(const ProgramLevels& levels);

    // The values of M, S and I, in that order.
    QLabel* value(int cell) const { return values[size_t(cell)]; }
    QLabel* target() const { return targetText; }
    QToolButton* resetButton() const { return reset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    std::array<QLabel*, 3> values{};
    QLabel* unit;
    QLabel* targetText;
    QToolButton* reset;
    ProgramLevels shown = ProgramLevels::inactive();
};

} // namespace vorn
