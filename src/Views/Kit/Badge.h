#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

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
