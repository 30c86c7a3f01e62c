#include "Audio/Engine/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vorn {

namespace {

SwrContext* makeContext(int inputRate, int outputRate, uint32_t channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, int(channels));
    SwrContext* context = nullptr;
    if (swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_FLTP, outputRate, &layout, AV_SAMPLE_FMT_FLTP,
                            inputRate, 0, nullptr) < 0)
        return nullptr;
    av_channel_layout_uninit(&layout);
    // soxr where the build has it (Debian's has); otherwise swresample's own filter.
    av_opt_set_int(context, "resampler", SWR_ENGINE_SOXR, 0);
    if (swr_init(context) < 0) {
        av_opt_set_int(context, "resampler", SWR_ENGINE_SWR, 0);
        if (swr_init(context) < 0) swr_free(&context);
    }
    return context;
}

} // namespace

RateConverter::RateConverter(double inputRate, double outputRate, uint32_t channels, uint32_t maximumOutputFrames)
    : fromRate(inputRate), toRate(outputRate), channelCount(std::clamp<uint32_t>(channels, 1, 2)),
      outputMaximum(maximumOutputFrames) {
    const auto in = int64_t(std::llround(inputRate)), out = int64_t(std::llround(outputRate));
    if (in <= 0 || out <= 0 || maximumOutputFrames == 0) return;
    inputCapacity = uint32_t(std::ceil(double(maximumOutputFrames) * double(in) / double(out))) + 64;

    // Priming: swresample grows its buffers on the first large conversion, which
    // must not happen on the audio thread. So convert zeros of the largest size
    // here, a whole number of rate periods long, and drop exactly the output frames
    // they stand for: what follows is aligned as if the converter were fresh.
    const int64_t g = std::gcd(in, out);
    const int64_t periods = (inputCapacity + in / g - 1) / (in / g);
    const auto primeIn = uint32_t(periods * (in / g));
    const auto primeOut = uint32_t(periods * (out / g));
    const uint32_t inputSize = std::max(inputCapacity, primeIn);
    fifoCapacity = std::max<uint32_t>(primeOut, maximumOutputFrames + uint32_t(std::ceil(inputCapacity * double(out) / double(in)))) + 512;
    input = std::make_unique<float[]>(size_t(channelCount) * inputSize);
    fifo = std::make_unique<float[]>(size_t(channelCount) * fifoCapacity);
    context = makeContext(int(in), int(out), channelCount);
    if (!context) return;
    const float* primeInput[2] = {input.get(), input.get() + inputSize};
    uint8_t* primeOutput[2] = {reinterpret_cast<uint8_t*>(fifo.get()),
                               reinterpret_cast<uint8_t*>(fifo.get() + fifoCapacity)};
    const int produced = swr_convert(context, primeOutput, int(fifoCapacity),
                                     reinterpret_cast<const uint8_t**>(primeInput), int(primeIn));
    if (produced < 0) {
        swr_free(&context);
        return;
    }
    discard = int64_t(primeOut) - produced;
    lookahead = uint32_t(std::max<int64_t>(0, swr_get_delay(context, in)));
    // Input buffer pointers for render() use inputCapacity strides from here on.
    std::memset(input.get(), 0, sizeof(float) * channelCount * inputSize);
}

RateConverter::~RateConverter() { swr_free(&context); }

bool RateConverter::convert(const float* const* in, uint32_t frames) noexcept {
    const uint32_t room = fifoCapacity - fifoStart - fifoCount;
    const uint32_t needed = uint32_t(std::ceil(frames * toRate / fromRate)) + 64;
    if (room < needed) { // keep the waiting frames at the front
        for (uint32_t c = 0; c < channelCount; ++c) {
            float* channel = fifo.get() + size_t(c) * fifoCapacity;
            std::memmove(channel, channel + fifoStart, fifoCount * sizeof(float));
        }
        fifoStart = 0;
    }
    const uint32_t end = fifoStart + fifoCount;
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(fifo.get() + end),
                           reinterpret_cast<uint8_t*>(fifo.get() + fifoCapacity + end)};
    const int produced = swr_convert(context, outputs, int(fifoCapacity - end),
                                     reinterpret_cast<const uint8_t**>(const_cast<const float**>(in)), int(frames));
    if (produced < 0) return false;
    uint32_t kept = uint32_t(produced);
    if (discard > 0) {
        const auto drop = uint32_t(std::min<int64_t>(discard, kept));
        discard -= drop;
        kept -= drop;
        if (fifoCount == 0) fifoStart = end + drop;
        else // never the case: nothing is handed out before the priming is gone
            for (uint32_t c = 0; c < channelCount; ++c) {
                float* channel = fifo.get() + size_t(c) * fifoCapacity;
                std::memmove(channel + end, channel + end + drop, kept * sizeof(float));
            }
    }
    fifoCount += kept;
    return true;
}

bool RateConverter::render(uint32_t frames, float* const* out, Pull pull, void* pullContext) noexcept {
    bool ok = context != nullptr && frames <= outputMaximum;
    float* inputs[2] = {input.get(), input.get() + inputCapacity};
    // Each round pulls what the missing output needs; the first also fills the
    // filter's look-ahead, so a few rounds may pass without output.
    for (int round = 0; ok && fifoCount < frames && round < 64; ++round) {
        const double missing = double(frames - fifoCount) * fromRate / toRate;
        // soxr gives output in batches; pulls of a few frames could take many
        // rounds before one comes, so pull at least a modest chunk.
        const auto n = std::clamp<uint32_t>(uint32_t(std::ceil(missing)), std::min(inputCapacity, 256u), inputCapacity);
        ok = pull(pullContext, n, inputs) && convert(inputs, n);
    }
    if (!ok || fifoCount < frames) {
        for (uint32_t c = 0; c < channelCount; ++c) std::memset(out[c], 0, frames * sizeof(float));
        return false;
    }
    for (uint32_t c = 0; c < channelCount; ++c)
        std::memcpy(out[c], fifo.get() + size_t(c) * fifoCapacity + fifoStart, frames * sizeof(float));
    fifoStart += frames;
    fifoCount -= frames;
    if (fifoCount == 0) fifoStart = 0;
    return true;
}

uint32_t RateConverter::outputCapacityFor(double inputRate, double outputRate, uint32_t frames) {
    return uint32_t(std::ceil(double(frames) * outputRate / inputRate)) + 256;
}

uint32_t RateConverter::convertAll(double inputRate, double outputRate, uint32_t channels, const float* const* in,
                                   uint32_t frames, float* const* out, uint32_t capacity) {
    SwrContext* context = makeContext(int(std::llround(inputRate)), int(std::llround(outputRate)), channels);
    if (!context) return 0;
    uint8_t* outputs[2] = {reinterpret_cast<uint8_t*>(out[0]), reinterpret_cast<uint8_t*>(channels > 1 ? out[1] : out[0])};
    int done = swr_convert(context, outputs, int(capacity), reinterpret_cast<const uint8_t**>(const_cast<const float**>(in)),
                           int(frames));
    if (done < 0) done = 0;
    // The filter's tail.
    uint8_t* rest[2] = {outputs[0] + size_t(done) * sizeof(float), outputs[1] + size_t(done) * sizeof(float)};
    const int tail = swr_convert(context, rest, int(capacity) - done, nullptr, 0);
    if (tail > 0) done += tail;
    swr_free(&context);
    // Exactly the frames the piece lasts at the new rate.
    return std::min<uint32_t>(uint32_t(done), uint32_t(std::llround(double(frames) * outputRate / inputRate)));
}

} // namespace vorn
