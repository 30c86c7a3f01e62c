#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vorn {

// One biquad section: b0, b1, b2, a1, a2 with a0 normalised to 1, so
// y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2].
using BiquadCoefficients = std::array<double, 5>;

// A cascade of biquad sections on 32-bit float samples whose state carries over from one
// block to the next (direct form I, as the platform's vector biquad runs it).
class Biquad {
public:
    explicit Biquad(std::vector<BiquadCoefficients> sections);
    // Nothing when a coefficient is not finite.
    static bool valid(const BiquadCoefficients& section);

    void process(float* samples, size_t count);
    void reset();

private:
    struct Section {
        float b0, b1, b2, a1, a2;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::vector<Section> sections;
};

} // namespace vorn
