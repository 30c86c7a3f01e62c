#pragma once

#include "Playout/Actions/SurfaceAction.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace vorn {

class Station;

// What one display key shows: three short texts, a background, an optional outline and
// an optional progress bar. Faces are small values so the keypad refresh can compare
// the face it would send with the one it sent, and draw only keys that changed.
struct KeyFace {
    // Device RGB, each component 0…1, always drawn opaque.
    struct RGB {
        double r = 0;
        double g = 0;
        double b = 0;
        RGB scaled(double factor) const { return {r * factor, g * factor, b * factor}; }
        friend bool operator==(const RGB&, const RGB&) = default;
    };

    QString top;
    QString title;
    QString bottom;
    RGB background;
    std::optional<RGB> border;
    std::optional<double> progress; // 0…1

    friend bool operator==(const KeyFace&, const KeyFace&) = default;

    // The jingle pad palette, by wrapped colour index.
    static const std::array<RGB, 8>& pads();

    // The face of a key bound to the action, read from the shared station and the ON
    // AIR switch; `pressed` while the key is held. Changes nothing. Main thread only.
    static KeyFace make(const SurfaceAction& action, bool pressed);
    static KeyFace make(const SurfaceAction& action, bool pressed, const Station& station);

    // "-1:24": the remaining seconds counted up to whole seconds; "" when not finite.
    static QString countdown(double remaining);
};

// Draws key faces as the JPEG images a keypad's display keys take. Depends on its
// arguments only, so a keypad's write queue may call it on its own thread; it needs a
// QGuiApplication for its fonts.
namespace StreamDeckRenderer {

// The JPEG bytes of a size × size image of the face, turned by 180° when asked;
// nothing when the bitmap, the painter or the encoder fails.
std::optional<QByteArray> jpeg(const KeyFace& face, int size, bool rotate180);

} // namespace StreamDeckRenderer

} // namespace vorn
