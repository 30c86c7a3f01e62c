#pragma once

#include <QLabel>
#include <QString>

namespace vorn {

// One line of outside text, plain, cut at its end (or where asked) with an ellipsis when
// the width is too small; the whole line is its accessible name and its hover help.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return whole; }
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString whole;
    Qt::TextElideMode mode = Qt::ElideRight;
};

} // namespace vorn
