/*
 * Shows as much of a text as the label's width allows. The full text stays in whole, and a changed
 * text, mode, line count or width leads to elide, which cuts it anew from there, so a widened
 * label gets its text back.
 */
#include "Views/Kit/ElidedLabel.h"

#include "Views/Kit/PlainToolTip.h"

#include <QResizeEvent>
#include <QTextLayout>

namespace vorn {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The shown text must not ask for width: elide can change it on each resize, and the layout
    // would react to that.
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

void ElidedLabel::setMaximumLines(int count) {
    lines = std::max(count, 1);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const int room = std::max(0, contentsRect().width());
    if (lines == 1) {
        setText(fontMetrics().elidedText(whole, mode, room));
        return;
    }
    QTextLayout layout(whole, font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    QStringList shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        // With three lines allowed, the third takes all the text left and elides it if needed;
        // text that wraps into fewer lines never gets here.
        if (shown.size() == lines - 1) {
            shown << fontMetrics().elidedText(whole.mid(line.textStart()), Qt::ElideRight, room);
            break;
        }
        shown << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    setText(shown.join(QLatin1Char('\n')));
}

} // namespace vorn
