#pragma once

#include <cstdint>
#include <memory>

struct SwrContext;

namespace vorn {

// A stateful high-quality sample-rate converter (libswresample's soxr engine) for
// deinterleaved float audio of one or two channels, used where a source at its own
// rate feeds a node at another: it pulls as many input frames as the output needs
// and keeps the rest for the next render.
//
// The output is aligned with the input: output frame k sounds input time
// k / outputRate, so a converter adds no latency; it reads ahead of its output by
// the filter's length instead.
//
// Made and reset off the audio thread; render() is real-time safe (its buffers are
// grown to the largest size when it is made).
class RateConverter {
public:
    // Real-time: renders `frames` input frames into `into` (channels() buffers).
    using Pull = bool (*)(void* context, uint32_t frames, float* const* into) noexcept;

    RateConverter(double inputRate, double outputRate, uint32_t channels, uint32_t maximumOutputFrames);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    bool valid() const { return context != nullptr; }
    double inputRate() const { return fromRate; }
    double outputRate() const { return toRate; }
    uint32_t channels() const { return channelCount; }
    // Input frames the converter reads ahead of the output it gives: the input
    // sounds this much later than it is pulled.
    uint32_t lookaheadFrames() const { return lookahead; }
    // The most input frames one render pulls at a time.
    uint32_t maximumInputFrames() const { return inputCapacity; }

    // Real-time: `frames` output frames into `out`; false when the input failed
    // (the output is then silence for this render).
    bool render(uint32_t frames, float* const* out, Pull pull, void* context) noexcept;

    // Converts a whole piece at once, the filter's tail included (off the audio thread).
    static uint32_t convertAll(double inputRate, double outputRate, uint32_t channels, const float* const* in,
                               uint32_t frames, float* const* out, uint32_t capacity);
    static uint32_t outputCapacityFor(double inputRate, double outputRate, uint32_t frames);

private:
    bool convert(const float* const* in, uint32_t frames) noexcept;

    SwrContext* context = nullptr;
    double fromRate, toRate;
    uint32_t channelCount;
    uint32_t outputMaximum;
    uint32_t inputCapacity;
    std::unique_ptr<float[]> input; // channels × inputCapacity
    std::unique_ptr<float[]> fifo;  // channels × fifoCapacity, converted and not yet handed out
    uint32_t fifoCapacity = 0;
    uint32_t fifoStart = 0, fifoCount = 0;
    int64_t discard = 0; // output frames of the priming still to drop
    uint32_t lookahead = 0;
};

} // namespace vorn
