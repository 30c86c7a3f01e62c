#pragma once

#include <QLabel>
#include <QString>

namespace vorn {

// Outside text, plain, on one line (or a few, broken between words), cut at its end (or
// where asked) with an ellipsis when the width is too small; the whole text is its
// accessible name and its hover help.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return whole; }
    void setElideMode(Qt::TextElideMode mode);
    // More lines than one end in the ellipsis on the last; the mode is then always the end.
    void setMaximumLines(int lines);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString whole;
    Qt::TextElideMode mode = Qt::ElideRight;
    int lines = 1;
};

} // namespace vorn
