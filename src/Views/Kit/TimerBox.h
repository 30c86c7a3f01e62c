#pragma once

#include "Views/Kit/PaintCache.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace vorn {

// A boxed readout (a player's remaining time, its intro time): a small spaced label above
// the content on a bevelled face in one of three styles, at least 150 × 66.
class TimerBox : public QWidget {
    Q_OBJECT
public:
    enum class Style { dark, intro, off };
    struct Colours {
        QColor faceTop;
        QColor faceBottom;
        QColor rim;
        QColor label;
        double glossOpacity;
        double bevelOpacity;
    };

    // The box's minimum size; QWidget's width() and height() take the plain names.
    static constexpr int boxWidth = 150;
    static constexpr int boxHeight = 66;

    TimerBox(const QString& label, Style style, QWidget* content, QWidget* parent = nullptr);

    void setStyle(Style style);
    void setLabel(const QString& label);
    const QString& label() const { return labelText; }
    Style style() const { return boxStyle; }
    QWidget* content() const { return body; }
    QString shownLabel() const; // the label as it fits on its one line
    static Colours colours(Style style);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void fitLabel();
    void paintFace(QPainter& painter) const;

    QString labelText;
    Style boxStyle;
    QLabel* title;
    QWidget* body;
    PaintCache drawnFace;
};

} // namespace vorn
