#include "Views/Kit/ElidedLabel.h"

#include "Views/Kit/PlainToolTip.h"

#include <QResizeEvent>

namespace vorn {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == whole) return;
    whole = text;
    setAccessibleName(text);
    setToolTip(plainToolTip(text));
    elide();
}

void ElidedLabel::setElideMode(Qt::TextElideMode elideMode) {
    mode = elideMode;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(whole, mode, std::max(0, contentsRect().width()))); }

} // namespace vorn
