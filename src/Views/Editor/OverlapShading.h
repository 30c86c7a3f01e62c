#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace vorn {

// The span where two items of the transition timeline overlap, or the gap between them:
// a tinted band with a label "↔ kind 2,00 s". Presses fall through to what lies below.
class OverlapShading : public QWidget {
    Q_OBJECT
public:
    struct Value {
        double start = 0;   // timeline seconds
        double overlap = 0; // seconds: the band's length, also the number shown
        bool gap = false;
        double viewStart = 0;
        double visible = 1;
        QString kind;
        QColor color;
        bool operator==(const Value&) const = default;
    };
    struct Layout {
        bool drawn = false;
        QRectF band;
        QPointF labelAt; // the label's top-left corner
    };
    static QString label(const QString& kind, double overlap);
    static Layout layout(const Value& value, double width, double height);

    explicit OverlapShading(QWidget* parent = nullptr);
    void setValue(const Value& value);
    const Value& value() const { return shown; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Value shown;
};

} // namespace vorn
