#pragma once

#include <QSize>
#include <QWidget>

namespace vorn {

// Holds one part and is never smaller than a fixed figure, nor smaller than the part
// needs (its texts in the language in force, the rows it shows at the moment): a pane of
// a split view with a least width of its own that still grows with what it holds.
class LeastSizeBox : public QWidget {
    Q_OBJECT
public:
    LeastSizeBox(QWidget* content, QSize least, QWidget* parent = nullptr);

    QWidget* content() const { return held; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

private:
    QWidget* held;
    QSize least;
};

} // namespace vorn
