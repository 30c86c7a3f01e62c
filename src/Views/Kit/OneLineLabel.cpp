/*
 * Keeps the text as one line and shortens it while painting, so text() holds the full line and a
 * resize cuts it afresh.
 */
#include "Views/Kit/OneLineLabel.h"

#include <QPainter>
#include <QStyle>

namespace vorn {

OneLineLabel::OneLineLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The layout disregards the width hint, so a long text cannot push it wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QString OneLineLabel::oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            c = u' ';
    return line;
}

void OneLineLabel::setLine(const QString& text) { setText(oneLine(text)); }

QSize OneLineLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    // Text set through setText() may still hold breaks, so it is flattened here again.
    const QString shown = fontMetrics().elidedText(oneLine(text()), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace vorn
