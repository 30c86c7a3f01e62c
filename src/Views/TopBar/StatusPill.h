#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

namespace vorn {

// A label on a filled rounded rectangle, optionally with a symbol before the text and a
// thin rim: the top bar's status badges, lamp and banner. Clickable like any button; the
// whole face takes the click.
class StatusPill : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        QColor text = Qt::white;
        QColor fill;
        QColor rim = Qt::transparent;
        double radius = 4;
        QMargins padding{6, 2, 6, 2};
        QString symbol; // none when empty
    };

    explicit StatusPill(Look look, QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return shape; }
    void setFillOpacity(double opacity); // of the fill only
    double fillOpacity() const { return fillAlpha; }
    void setFixedFace(QSize size) { fixedFace = size; updateGeometry(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look shape;
    double fillAlpha = 1;
    QSize fixedFace;
};

} // namespace vorn
