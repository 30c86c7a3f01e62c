#pragma once

#include <QColor>
#include <QWidget>

namespace vorn {

// A flat surface of one colour with rounded corners, drawn under its children (which keep
// the window's palette, as a style sheet would not let them).
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    RoundedPanel(const QColor& color, double cornerRadius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor face;
    double radius;
};

} // namespace vorn
