#pragma once

#include <QWidget>

namespace vorn {

// The editors' edit cursor: a thin amber line with a small triangle at its top, 10 points
// wide and centred on its x; the owner places it at x − 5 and gives it the full height.
class CursorLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameWidth = 10;
    explicit CursorLine(QWidget* parent = nullptr);
    void place(double x); // in the parent's coordinates

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace vorn
