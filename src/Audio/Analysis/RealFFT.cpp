/*
 * Runs a forward real FFT through FFTW on buffers each instance owns. The constructor allocates
 * and plans, forward() executes from `in` into `out`, and powerSpectrum() runs forward() itself
 * before reading `out`. Planning and destroying take the shared lock; executing does not.
 */
#include "Audio/Analysis/RealFFT.h"

#include <cmath>
#include <fftw3.h>
#include <mutex>
#include <numbers>

namespace vorn {

std::mutex& RealFFT::plannerLock() {
    static std::mutex lock;
    return lock;
}

RealFFT::RealFFT(int size) : n(size) {
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 12 & 11 is 8 and is
    // refused. A refused size leaves the plan null, so valid() is false.
    if (size < 2 || (size & (size - 1)) != 0) return;
    std::lock_guard guard(plannerLock());
    in = fftwf_alloc_real(size_t(size));
    out = fftwf_alloc_complex(size_t(size / 2 + 1));
    if (!in || !out) return;
    plan = fftwf_plan_dft_r2c_1d(size, in, static_cast<fftwf_complex*>(out), FFTW_ESTIMATE);
}

RealFFT::~RealFFT() {
    std::lock_guard guard(plannerLock());
    if (plan) fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    fftwf_free(in);
    fftwf_free(out);
}

void RealFFT::forward() { fftwf_execute(static_cast<fftwf_plan>(plan)); }

void RealFFT::powerSpectrum(float* magnitudes) {
    forward();
    const auto* bins = static_cast<const fftwf_complex*>(out);
    // With DC 3 and Nyquist 4, bin 0 becomes 4 · (9 + 16) = 100.
    const int half = n / 2;
    // Packed form: DC in the real part and Nyquist in the imaginary part of bin 0.
    magnitudes[0] = 4 * (bins[0][0] * bins[0][0] + bins[half][0] * bins[half][0]);
    for (int b = 1; b < half; ++b) magnitudes[b] = 4 * (bins[b][0] * bins[b][0] + bins[b][1] * bins[b][1]);
}

std::vector<float> RealFFT::hannWindow(int size) {
    std::vector<float> window(size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i)
        window[size_t(i)] = float(0.8165 * (1 - std::cos(2 * std::numbers::pi * i / size)));
    return window;
}

} // namespace vorn
