#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace vorn {

// A forward real FFT of a fixed power-of-two size on FFTW (single precision), giving
// squared magnitudes on the platform convention the measures were tuned for: the
// packed real transform's output is twice the DFT, so a bin's squared magnitude is
// 4·|DFT|². Plans are made under one lock (FFTW's planner is not thread-safe);
// transforms of different instances run in parallel.
class RealFFT {
public:
    explicit RealFFT(int size);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    bool valid() const { return plan != nullptr; }
    int size() const { return n; }
    float* input() { return in; } // size() samples, overwritten by each transform
    // Squared magnitudes of bins 0 … size()/2 − 1 (bin 0 as the packed form gives it:
    // DC and Nyquist together).
    void powerSpectrum(float* magnitudes);
    // The transform's complex output, bins 0 … size()/2, unscaled DFT.
    void forward();
    const float* complexOutput() const { return reinterpret_cast<const float*>(out); }

    // The normalised Hann window of the platform library: 0.8165 · (1 − cos(2πn/N)).
    static std::vector<float> hannWindow(int size);
    // Held by anyone who makes or destroys an FFTW plan.
    static std::mutex& plannerLock();

private:
    int n;
    float* in = nullptr;
    void* out = nullptr;
    void* plan = nullptr;
};

} // namespace vorn
