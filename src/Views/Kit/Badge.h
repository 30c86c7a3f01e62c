#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label;
    QColor fill;
};

} // namespace vorn
