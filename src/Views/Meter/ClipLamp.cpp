#include "Views/Meter/ClipLamp.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QPainter>

namespace vorn {

ClipLamp::ClipLamp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clipLamp"));
    QFont heavy = font();
    heavy.setPixelSize(9);
    heavy.setWeight(QFont::Black);
    setFont(heavy);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &ClipLamp::retranslate);
    retranslate();
}

void ClipLamp::retranslate() {
    label = L("CLIP");
    updateGeometry();
    update();
}

void ClipLamp::setOn(bool on) {
    if (on == lit) return;
    lit = on;
    update();
}

QSize ClipLamp::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(label) + 10, metrics.height() + 6};
}

void ClipLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit ? Theme::onAir() : QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setPen(lit ? QColor(Qt::white) : Theme::darkPalette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter, label);
}

} // namespace vorn
