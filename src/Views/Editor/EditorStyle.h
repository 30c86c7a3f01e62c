#pragma once

#include <QColor>

namespace vorn::EditorStyle {

// The audio editor's fixed colours, opaque sRGB.
const QColor& background(); // the window, the ruler's lower end
const QColor& lane();       // the lanes
const QColor& header();     // raised surfaces: lane titles, panels, transport bars
const QColor& wave();       // waveform drawing
const QColor& guide();      // guide lines and intro bars

} // namespace vorn::EditorStyle
