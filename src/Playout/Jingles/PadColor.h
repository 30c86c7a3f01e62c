#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

namespace vorn {

// The eight colours of the jingle pads. A pad stores an index into this palette;
// any index wraps into it, so a damaged or hand-edited state file never leaves a
// pad without a colour.
class PadColor {
public:
    PadColor() = delete;

    static constexpr int count = 8;

    static const QList<QColor>& all();  // sRGB, opaque, in index order
    static QStringList names();          // in the interface language, in index order
    static QColor color(int index);      // colour number ((index mod 8) + 8) mod 8
    static int wrapped(int index);       // that number
};

} // namespace vorn
