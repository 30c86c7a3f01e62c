/*
 * Runs samples in place through a chain of second-order sections, each section sweeping the whole
 * block before the next one starts on its output.
 */
#include "Audio/Analysis/Biquad.h"

#include <cmath>

namespace vorn {

Biquad::Biquad(std::vector<BiquadCoefficients> coefficients) {
    for (const BiquadCoefficients& c : coefficients)
        sections.push_back(Section{float(c[0]), float(c[1]), float(c[2]), float(c[3]), float(c[4])});
}

bool Biquad::valid(const BiquadCoefficients& section) {
    for (double value : section)
        if (!std::isfinite(value)) return false;
    return true;
}

void Biquad::process(float* samples, size_t count) {
    for (Section& s : sections) {
        float x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
        for (size_t i = 0; i < count; ++i) {
            const float x = samples[i];
            const float y = s.b0 * x + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            samples[i] = y;
        }
        // Kept for the next call, which needs the last two inputs and outputs; without them every
        // block boundary would sound like a fresh start.
        s.x1 = x1;
        s.x2 = x2;
        s.y1 = y1;
        s.y2 = y2;
    }
}

void Biquad::reset() {
    for (Section& s : sections) s.x1 = s.x2 = s.y1 = s.y2 = 0;
}

} // namespace vorn
