/*
 * Keeps one constant QColor per function, built at the first call and returned by reference from
 * then on, so that repeated painting or palette calls build no new colour.
 */
#include "Views/Editor/EditorStyle.h"

namespace vorn::EditorStyle {

const QColor& background() {
    static const QColor colour = QColor::fromRgbF(0.055f, 0.07f, 0.1f);
    return colour;
}

const QColor& lane() {
    static const QColor colour = QColor::fromRgbF(0.08f, 0.1f, 0.14f);
    return colour;
}

const QColor& header() {
    static const QColor colour = QColor::fromRgbF(0.11f, 0.13f, 0.17f);
    return colour;
}

const QColor& wave() {
    static const QColor colour = QColor::fromRgbF(0.64f, 0.68f, 0.78f);
    return colour;
}

const QColor& guide() {
    static const QColor colour = QColor::fromRgbF(0.95f, 0.5f, 0.12f);
    return colour;
}

} // namespace vorn::EditorStyle
