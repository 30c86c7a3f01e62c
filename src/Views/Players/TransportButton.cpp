/*
 * Reports the larger of the given width and the bevel button's own hint, and a fixed size policy
 * makes layouts keep to it.
 */
#include "Views/Players/TransportButton.h"

namespace vorn {

TransportButton::TransportButton(const QString& text, BevelButtonStyle style, int leastWidth, QWidget* parent)
    : BevelButton(text, style, parent), least(leastWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TransportButton::sizeHint() const {
    const QSize natural = BevelButton::sizeHint();
    return {std::max(least, natural.width()), natural.height()};
}

} // namespace vorn
