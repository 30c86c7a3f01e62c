#include "Audio/Engine/StretchPrimer.h"

#include "Audio/Engine/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <rubberband/RubberBandStretcher.h>

namespace vorn {

namespace {
// Input at the unit's rate the stretch may analyse here: more than a fresh stretch
// needs before it gives its first output at any speed of the clamp range.
constexpr uint32_t primingWindow = 8192;
// Output the stretch holds ready when it is handed over: two 512-frame periods.
constexpr uint32_t readyOutput = 1024;
// What the reader must have decoded beyond the primed frames before the start
// goes: the render that takes the stretch skips the primed frames and reads on.
constexpr uint32_t aheadReserve = 4096;
} // namespace

TimePitchStretch::TimePitchStretch() = default;
TimePitchStretch::~TimePitchStretch() = default;

StretchPrimer::StretchPrimer(std::shared_ptr<TimePitchStretch> stretch, const Start& startInput, double rate,
                             uint32_t maximum, uint64_t generation)
    : prepared(std::move(stretch)), start(startInput), unitRate(rate), maximumFrames(maximum), owner(generation) {
    const double ratio = start.fileRate > 0 && unitRate > 0 ? start.fileRate / unitRate : 1.0;
    // The converter reads a little ahead of its output.
    fileCapacity = uint32_t(std::ceil(primingWindow * ratio)) + 256;
    fileFrames = std::make_unique<float[]>(size_t(fileCapacity) * 2); // zeros: the lead-in, or what a short piece lacks
    fileCount = std::min(start.leadFrames, fileCapacity);
    decoded = start.leadFrames;
    aheadNeeded = uint64_t(fileCapacity) + aheadReserve;
}

StretchPrimer::~StretchPrimer() = default;

void StretchPrimer::abandonUnlessTaken() noexcept {
    Phase now = state.load(std::memory_order_acquire);
    while (now != Phase::taken && now != Phase::abandoned &&
           !state.compare_exchange_weak(now, Phase::abandoned, std::memory_order_seq_cst))
        ;
}

bool StretchPrimer::take() noexcept {
    Phase expected = Phase::primed;
    return state.compare_exchange_strong(expected, Phase::taken, std::memory_order_acq_rel);
}

void StretchPrimer::consume(const float* const* frames, uint32_t channels, uint32_t count) {
    readerBusy.store(true, std::memory_order_seq_cst);
    if (state.load(std::memory_order_seq_cst) == Phase::priming) {
        if (!analysed) {
            const uint32_t n = std::min(count, fileCapacity - fileCount);
            for (uint32_t c = 0; c < 2; ++c)
                std::memcpy(fileFrames.get() + size_t(c) * fileCapacity + fileCount,
                            frames[channels > 1 ? c : 0], n * sizeof(float));
            fileCount += n;
            if (fileCount == fileCapacity) prime();
        }
        decoded += count;
        publishWhenAhead();
    }
    readerBusy.store(false, std::memory_order_seq_cst);
}

void StretchPrimer::segmentEnded() {
    readerBusy.store(true, std::memory_order_seq_cst);
    if (state.load(std::memory_order_seq_cst) == Phase::priming) {
        if (!analysed) prime(); // the piece ends within the window: silence follows it
        decoded = aheadNeeded;
        publishWhenAhead();
    }
    readerBusy.store(false, std::memory_order_seq_cst);
}

void StretchPrimer::publishWhenAhead() {
    if (!analysed || decoded < aheadNeeded) return;
    Phase expected = Phase::priming;
    state.compare_exchange_strong(expected, Phase::primed, std::memory_order_seq_cst);
}

bool StretchPrimer::pullFile(void* context, uint32_t frames, float* const* into) noexcept {
    auto& self = *static_cast<StretchPrimer*>(context);
    const uint32_t n = std::min(frames, self.fileCapacity - self.fileRead);
    for (uint32_t c = 0; c < 2; ++c) {
        std::memcpy(into[c], self.fileFrames.get() + size_t(c) * self.fileCapacity + self.fileRead, n * sizeof(float));
        std::fill(into[c] + n, into[c] + frames, 0.0f);
    }
    self.fileRead += n;
    return true;
}

// Reader: the window as the unit will be given it, analysed until the stretch has
// output ready beyond its start delay.
void StretchPrimer::prime() {
    analysed = true;
    std::unique_ptr<float[]> converted;
    float* input[2] = {fileFrames.get(), fileFrames.get() + fileCapacity};
    if (start.fileRate > 0 && start.fileRate != unitRate) {
        converted = std::make_unique<float[]>(size_t(primingWindow) * 2);
        float* out[2] = {converted.get(), converted.get() + primingWindow};
        RateConverter converter(start.fileRate, unitRate, 2, maximumFrames);
        for (uint32_t done = 0; done < primingWindow;) {
            const uint32_t n = std::min(maximumFrames, primingWindow - done);
            float* at[2] = {out[0] + done, out[1] + done};
            if (!converter.valid() || !converter.render(n, at, &StretchPrimer::pullFile, this)) {
                abandonUnlessTaken();
                return;
            }
            done += n;
        }
        input[0] = out[0];
        input[1] = out[1];
    }
    if (start.gain != 1.0f) // in place: the file frames are not needed again
        for (float* samples : input)
            for (uint32_t i = 0; i < primingWindow; ++i) samples[i] *= start.gain;

    RubberBand::RubberBandStretcher& stretcher = *prepared->stretcher;
    auto junk = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    float* drop[2] = {junk.get(), junk.get() + maximumFrames};
    const auto target = int(std::min(readyOutput, maximumFrames));
    uint32_t fed = 0;
    for (;;) {
        while (prepared->trimLeft > 0 && stretcher.available() > 0) {
            const auto n = size_t(std::min<int64_t>({prepared->trimLeft, stretcher.available(), int64_t(maximumFrames)}));
            stretcher.retrieve(drop, n);
            prepared->trimLeft -= int64_t(n);
        }
        if (prepared->trimLeft == 0 && stretcher.available() >= target) break;
        if (fed >= primingWindow) { // not ready within the window: the render starts it as before
            abandonUnlessTaken();
            return;
        }
        const auto n = uint32_t(std::min<size_t>(std::clamp<size_t>(stretcher.getSamplesRequired(), 64, maximumFrames),
                                                 primingWindow - fed));
        const float* at[2] = {input[0] + fed, input[1] + fed};
        stretcher.process(at, n, false);
        fed += n;
    }
    prepared->inputPrimed = fed;
}

} // namespace vorn
