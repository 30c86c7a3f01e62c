#pragma once

#include <QSize>
#include <QString>

namespace vorn {

// Sets the text of a label or button that changes every second (a clock, a count) while
// its size mostly stays: the widget is held at the size its text needs, so a new text of
// the same size is only repainted. A text change alone asks the whole window for a new
// layout, which a fixed-size widget does not. Once the text needs another size, the
// widget takes it and the window is laid out again.
// The widget keeps that size whatever its layout offers: use it for widgets the layout
// gives their size hint anyway (fixed size policy, or beside a stretch), with an
// alignment in the layout where the cell is larger than the text.
template <class TextWidget>
void setSteadyText(TextWidget& widget, const QString& text) {
    if (widget.text() == text) return;
    widget.setText(text);
    const QSize needed = widget.sizeHint();
    if (widget.minimumSize() != needed || widget.maximumSize() != needed) widget.setFixedSize(needed);
}

} // namespace vorn
