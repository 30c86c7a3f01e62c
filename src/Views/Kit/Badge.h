#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace vorn {

// A small coloured label: the text as given (not an interface text), bold white on `color`.
class Badge : public QWidget {
    Q_OBJECT
public:
    Badge(const QString& text, const QColor& color, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return label; }
    const QColor& color() const { return fill; }

    // How a badge is drawn, for views that paint their own (list rows).
    static QFont textFont();
    static QSize size(const QString& text);
    static void paint(QPainter& painter, const QRectF& area, const QString& text, const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label;
    QColor fill;
};

} // namespace vorn
