#pragma once

class QFrame;

namespace vorn {

// A thin line between stacked parts of a window, in the palette's mid colour.
QFrame* horizontalDivider();

} // namespace vorn
