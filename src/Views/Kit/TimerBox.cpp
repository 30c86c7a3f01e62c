/*
 * Shows a small label above a content widget on a painted, bevelled face. The constructor builds
 * the layout and ends in setStyle, so the first style and each later one take the same path:
 * recolour the label, then ask for a repaint. The full label text is kept apart from the text on
 * screen, which fitLabel cuts afresh after a resize or a new label. Painting hands paintFace to a
 * cache together with the values its picture depends on.
 */
#include "Views/Kit/TimerBox.h"

#include "Views/Kit/DropShadow.h"
#include "Views/Kit/Theme.h"

#include <QPaintEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

constexpr double cornerRadius = 8;

} // namespace

TimerBox::Colours TimerBox::colours(Style style) {
    switch (style) {
    case Style::intro:
        return {rgb(1.00, 0.88, 0.48), rgb(0.91, 0.71, 0.16), rgb(0.66, 0.48, 0.06), rgb(0.42, 0.29, 0.02), 0.30, 0.55};
    case Style::off:
        return {rgb(0.29, 0.31, 0.36), rgb(0.19, 0.20, 0.24), rgb(0.13, 0.15, 0.17), rgb(0.54, 0.56, 0.63), 0.16, 0.18};
    case Style::dark:
        // Dark takes the return after the switch, which also answers for a value outside the enum.
        break;
    }
    return {grey(0.15), grey(0.02), Qt::black, rgb(0.60, 0.63, 0.68), 0.16, 0.18};
}

TimerBox::TimerBox(const QString& label, Style style, QWidget* content, QWidget* parent)
    : QWidget(parent), labelText(label), boxStyle(style), title(new QLabel(this)), body(content) {
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    title->setFont(font);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    // The label's wanted width is ignored, so a long text does not force the box wider; fitLabel
    // shortens the text instead.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 0, 8, 0);
    stack->setSpacing(2);
    stack->addStretch(1);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    if (body) stack->addWidget(body, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    new DropShadow(this, {QColor::fromRgbF(0, 0, 0, 0.45f), 3, {0, 2}, cornerRadius, true}); // every face is opaque
    setMinimumSize(boxWidth, boxHeight);
    setStyle(style);
}

void TimerBox::setStyle(Style style) {
    boxStyle = style;
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, colours(style).label);
    title->setPalette(palette);
    update();
}

QSize TimerBox::minimumSizeHint() const {
    const QSize content = body ? body->sizeHint() : QSize();
    // The 16 is the two side margins of 8, the 2 below the gap between label and content. Content
    // 160 wide gives 176; without content the size is -1 × -1 and the least width of 150 wins.
    const int w = std::max(boxWidth, content.width() + 16);
    const int h = std::max(boxHeight, content.height() + title->sizeHint().height() + 2);
    return {w, h};
}

QString TimerBox::shownLabel() const { return title->text(); }

void TimerBox::setLabel(const QString& label) {
    if (label == labelText) return;
    labelText = label;
    fitLabel();
}

void TimerBox::fitLabel() {
    const int room = std::max(0, width() - 16);
    title->setText(title->fontMetrics().elidedText(labelText, Qt::ElideRight, room));
}

void TimerBox::resizeEvent(QResizeEvent*) { fitLabel(); }

void TimerBox::paintEvent(QPaintEvent* event) {
    QPainter target(this);
    // Size, pixel ratio and style are all that paintFace's picture varies with; the style goes in
    // as a number.
    drawnFace.draw(target, event->rect(), size(), devicePixelRatioF(), size_t(boxStyle),
                   [this](QPainter& painter) { paintFace(painter); });
}

void TimerBox::paintFace(QPainter& painter) const {
    const Colours c = colours(boxStyle);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);

    QLinearGradient face(bounds.topLeft(), bounds.bottomLeft());
    face.setColorAt(0, c.faceTop);
    face.setColorAt(1, c.faceBottom);
    painter.fillPath(shape, face);

    // The gloss fades out at half height; beyond its end the gradient stays transparent, so the
    // lower half keeps the plain face.
    QLinearGradient gloss(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(c.glossOpacity)));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(shape, gloss);

    QLinearGradient bevel(bounds.topLeft(), bounds.bottomLeft());
    bevel.setColorAt(0, QColor::fromRgbF(1, 1, 1, float(c.bevelOpacity)));
    bevel.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.55f));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(bevel), 1.5));
    // Inset by half the pen's width (0.75 of 1.5), so the whole stroke falls inside the widget;
    // the rim below does the same with 0.375 of 0.75.
    painter.drawRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius, cornerRadius);

    painter.setPen(QPen(c.rim, 0.75));
    painter.drawRoundedRect(bounds.adjusted(0.375, 0.375, -0.375, -0.375), cornerRadius, cornerRadius);
}

} // namespace vorn
