#pragma once

#include "Audio/Buses/EffectChain.h"
#include "Audio/Buses/EffectUnit.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

// The plug-in chain of the stream: runs on every block the stream encoder takes,
// after Stereo Tool and before the stream monitor, the meter and the AAC encoder.
// The stream path never waits for it: a block that meets the lock taken, or comes at
// a rate the chain was not built for, passes through untouched, and a new rate is
// handed to the main thread, which builds the chain again at that rate.
class StreamEffects {
public:
    using Failure = std::pair<std::shared_ptr<EffectUnit>, QString>;

    static StreamEffects& shared();
    StreamEffects();
    ~StreamEffects();
    StreamEffects(const StreamEffects&) = delete;
    StreamEffects& operator=(const StreamEffects&) = delete;

    // The stream encoder's queue: `count` frames of two separate channels, in place.
    // Never waits; allocates only for the one main-thread task of a new rate.
    void process(float* left, float* right, int64_t count, double sampleRate) noexcept;

    // Main thread. Readies the units in order at `rate` and installs the chain of those
    // that could be readied; answers the others with their Dutch error texts. Units
    // that were in the chain before and are not now lose their render resources.
    std::vector<Failure> rebuild(std::vector<std::shared_ptr<EffectUnit>> units, double rate);

    // Main thread. Who hears of the units that a rebuild after a change of the stream's
    // rate could not ready (the plug-in manager, which shows them as failed).
    void setRebuildFailureHandler(std::function<void(const std::vector<Failure>&)> handler);

    // Main thread.
    const std::vector<std::shared_ptr<EffectUnit>>& units() const { return chainUnits; }
    double rate() const { return builtRate; }
    bool hasChain() const;

private:
    void rateChanged(double newRate);

    mutable std::mutex lock; // main thread: lock; the stream path: try_lock only
    std::unique_ptr<EffectChain> chain;
    std::vector<std::shared_ptr<EffectUnit>> chainUnits; // written on the main thread only
    double builtRate = 0;                                // written on the main thread only
    double requestedRate = 0;                            // the stream path only, under the lock
    std::function<void(const std::vector<Failure>&)> onRebuildFailures;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
