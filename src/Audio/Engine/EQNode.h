#pragma once

#include "Audio/Engine/AudioNode.h"
#include "Audio/Engine/GainRamp.h"

#include <atomic>

namespace vorn {

// The EQ unit as the buses and decks use it: a pass-through with a global gain in
// dB and a bypass. Its bands exist only as a count; every use keeps them bypassed
// (the bus meter tap has one bypassed band, the deck gain unit none), so no band
// filter is computed. A new gain is reached in a short ramp.
class EQNode : public AudioNode {
public:
    explicit EQNode(uint32_t numberOfBands = 1) : bands(numberOfBands) {}
    uint32_t inputBusLimit() const override { return 1; }
    uint32_t numberOfBands() const { return bands; }

    float globalGain() const { return gainDB.load(std::memory_order_relaxed); } // dB
    void setGlobalGain(float dB);
    bool bypass() const { return bypassed.load(std::memory_order_relaxed); }
    void setBypass(bool value) { bypassed.store(value, std::memory_order_relaxed); }

protected:
    void didAllocate(const AudioFormat& format, uint32_t) override { ramp.setRate(format.sampleRate); }
    RenderStatus render(const AudioTimeStamp& time, uint32_t frames, AudioBufferList& out) noexcept override;

private:
    uint32_t bands;
    std::atomic<float> gainDB{0.0f};
    std::atomic<float> linearGain{1.0f};
    std::atomic<bool> bypassed{false};
    GainRamp ramp; // audio thread: a gain change glides instead of stepping
};

} // namespace vorn
