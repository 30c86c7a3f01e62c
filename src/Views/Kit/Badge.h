#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace vorn {

// A small coloured label: the text as given (not an interface text), bold white on `color`,
// or tinted: heavy text in `color` on a faint fill of it.
class Badge : public QWidget {
    Q_OBJECT
public:
    enum class Style { solid, tinted };
    Badge(const QString& text, const QColor& color, QWidget* parent = nullptr);
    Badge(const QString& text, const QColor& color, Style style, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return label; }
    const QColor& color() const { return fill; }
    Style style() const { return look; }

    // How a badge is drawn, for views that paint their own (list rows).
    static QFont textFont(Style style = Style::solid);
    static QSize size(const QString& text, Style style = Style::solid);
    static void paint(QPainter& painter, const QRectF& area, const QString& text, const QColor& color,
                      Style style = Style::solid);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label;
    QColor fill;
    Style look = Style::solid;
};

} // namespace vorn
