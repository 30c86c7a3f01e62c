/*
 * Runs the stream's effect chain on the audio path and rebuilds it on the main thread. process
 * only tries the lock and, at a rate the chain was not built for, posts rateChanged, which calls
 * rebuild with the same units. rebuild takes the old chain out, readies the units without holding
 * the lock, then swaps in units, rate and chain together.
 */
#include "Plugins/StreamEffects.h"

#include "Core/MainThread.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
// Rates within a hertz count as one: a device's nominal rate is not always a whole number.
constexpr double sameRate = 1.0;
} // namespace

StreamEffects& StreamEffects::shared() {
    static StreamEffects* effects = new StreamEffects(); // lives for the whole run
    return *effects;
}

StreamEffects::StreamEffects() = default;

StreamEffects::~StreamEffects() { *alive = false; }

void StreamEffects::process(float* left, float* right, int64_t count, double sampleRate) noexcept {
    if (count < 1) return;
    std::unique_lock guard(lock, std::try_to_lock);
    // chainUnits is tested, not chain: it also keeps units that failed, so a new rate gives them
    // another try.
    if (!guard.owns_lock() || chainUnits.empty()) return;
    if (std::fabs(sampleRate - builtRate) > sameRate) {
        // A run of blocks at 44100 against a chain built for 48000 posts at most one task, not one
        // per block.
        if (sampleRate != requestedRate) {
            requestedRate = sampleRate;
            MainThread::post([this, token = std::weak_ptr<bool>(alive), sampleRate] {
                if (token.lock()) rateChanged(sampleRate);
            });
        }
        return;
    }
    if (chain) chain->process(left, right, count); // the chain counts its own sample time from 0
}

void StreamEffects::rateChanged(double newRate) {
    // An earlier rebuild may already have reached this rate by the time the task runs.
    if (std::fabs(newRate - builtRate) <= sameRate) return;
    const std::vector<Failure> failures = rebuild(chainUnits, newRate);
    if (!failures.empty() && onRebuildFailures) onRebuildFailures(failures);
}

std::vector<StreamEffects::Failure> StreamEffects::rebuild(std::vector<std::shared_ptr<EffectUnit>> units,
                                                           double newRate) {
    std::unique_ptr<EffectChain> old;
    {
        std::lock_guard guard(lock);
        old = std::move(chain); // from here until the swap below the stream passes untouched
    }
    // Gone before the units it used are readied again.
    old.reset();

    std::vector<Failure> failures;
    std::vector<std::shared_ptr<EffectUnit>> ready;
    for (const auto& unit : units) {
        if (auto message = EffectChain::prepare(*unit, newRate)) failures.emplace_back(unit, *message);
        else ready.push_back(unit);
    }
    for (const auto& previous : chainUnits)
        if (std::find(units.begin(), units.end(), previous) == units.end() && previous->renderResourcesAllocated())
            previous->deallocateRenderResources();

    auto built = ready.empty() ? nullptr : std::make_unique<EffectChain>(std::move(ready));
    // Rate and chain change under one lock, so process cannot pair a new chain with the old rate.
    std::lock_guard guard(lock);
    chainUnits = std::move(units);
    builtRate = newRate;
    chain = std::move(built);
    return failures;
}

void StreamEffects::setRebuildFailureHandler(std::function<void(const std::vector<Failure>&)> handler) {
    onRebuildFailures = std::move(handler);
}

bool StreamEffects::hasChain() const {
    std::lock_guard guard(lock);
    return bool(chain);
}

} // namespace vorn
