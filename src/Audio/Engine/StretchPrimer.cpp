#include "Audio/Engine/StretchPrimer.h"

#include "Audio/Engine/RateConverter.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <rubberband/RubberBandStretcher.h>
#include <thread>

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

namespace {

// The thread that primes again after a rate change, shared by every unit. Never
// destroyed: a priming may still run as the process ends.
class Repriming {
public:
    static void post(std::function<void()> task) {
        static Repriming* instance = new Repriming;
        {
            std::lock_guard lock(instance->mutex);
            instance->tasks.push_back(std::move(task));
        }
        instance->wake.notify_one();
    }

private:
    Repriming() {
        std::thread([this] { run(); }).detach();
    }
    void run() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !tasks.empty(); });
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
};

} // namespace

StretchPrimer::StretchPrimer(std::shared_ptr<TimePitchStretch> stretch, const Start& startInput, double rate,
                             uint32_t maximum, uint64_t generation)
    : start(startInput), unitRate(rate), maximumFrames(maximum), owner(generation) {
    current.store(stretch.get(), std::memory_order_relaxed);
    currentRate.store(stretch->rate, std::memory_order_relaxed);
    held.push_back({std::move(stretch), 0});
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
    if (phase() != Phase::priming) return; // what it still needs is decoded already
    std::unique_lock lock(guard);
    if (phase() != Phase::priming) return;
    if (!windowFull) {
        const uint32_t n = std::min(count, fileCapacity - fileCount);
        for (uint32_t c = 0; c < 2; ++c)
            std::memcpy(fileFrames.get() + size_t(c) * fileCapacity + fileCount, frames[channels > 1 ? c : 0],
                        n * sizeof(float));
        fileCount += n;
        if (fileCount == fileCapacity) {
            windowFull = true;
            primeCurrent(lock);
        }
    }
    decoded += count;
    publishWhenAhead();
}

void StretchPrimer::segmentEnded() {
    std::unique_lock lock(guard);
    if (phase() != Phase::priming) return;
    if (!windowFull) { // the piece ends within the window: silence follows it
        windowFull = true;
        primeCurrent(lock);
    }
    decoded = std::max(decoded, aheadNeeded);
    publishWhenAhead();
}

// Under the lock.
void StretchPrimer::publishWhenAhead() {
    if (!analysed || decoded < aheadNeeded) return;
    Phase expected = Phase::priming;
    state.compare_exchange_strong(expected, Phase::primed, std::memory_order_seq_cst);
}

bool StretchPrimer::reprime(std::shared_ptr<TimePitchStretch> stretch) {
    std::unique_lock lock(guard);
    Phase now = phase();
    // The player may take it meanwhile: of the two changes only one goes through.
    while (now == Phase::primed && !state.compare_exchange_weak(now, Phase::priming, std::memory_order_seq_cst))
        ;
    if (now == Phase::taken || now == Phase::abandoned) return false;
    currentRate.store(stretch->rate, std::memory_order_release);
    current.store(stretch.get(), std::memory_order_release);
    held.push_back({std::move(stretch), 0});
    analysed = false;
    // Before the window is full the reader primes whichever stretch is current then.
    if (windowFull)
        Repriming::post([self = shared_from_this()] {
            std::unique_lock lock(self->guard);
            if (self->phase() != Phase::priming || self->analysed) return; // primed by an earlier run
            self->primeCurrent(lock);
            self->publishWhenAhead();
        });
    return true;
}

std::vector<TimePitchStretch*> StretchPrimer::releaseUnused(bool& finished) {
    std::lock_guard lock(guard);
    const Phase now = phase();
    const TimePitchStretch* inHand = current.load(std::memory_order_relaxed);
    std::vector<TimePitchStretch*> unused;
    std::erase_if(held, [&](const Held& one) {
        // Until it is abandoned its current stretch is the start's (once taken, the player's).
        if (one.primings > 0 || (now != Phase::abandoned && one.stretch.get() == inHand)) return false;
        unused.push_back(one.stretch.get());
        return true;
    });
    finished = held.empty() || (now == Phase::taken && held.size() == 1 && held.front().primings == 0);
    return unused;
}

// Under the lock, with the window full: analyses the current stretch, and counts it
// primed unless it was replaced meanwhile.
void StretchPrimer::primeCurrent(std::unique_lock<std::mutex>& lock) {
    const std::shared_ptr<TimePitchStretch> stretch = held.back().stretch;
    const auto running = [&] {
        return std::find_if(held.begin(), held.end(), [&](const Held& one) { return one.stretch == stretch; });
    };
    ++running()->primings;
    lock.unlock();
    const bool ready = analyse(*stretch);
    lock.lock();
    --running()->primings;
    if (stretch.get() != current.load(std::memory_order_relaxed)) return; // a newer rate has its own priming
    if (ready) analysed = true;
    else abandonUnlessTaken(); // the render starts it as before
}

namespace {
struct WindowReader {
    const float* const* channels;
    uint32_t count;
    uint32_t read = 0;
    static bool pull(void* context, uint32_t frames, float* const* into) noexcept {
        auto& self = *static_cast<WindowReader*>(context);
        const uint32_t n = std::min(frames, self.count - self.read);
        for (uint32_t c = 0; c < 2; ++c) {
            std::memcpy(into[c], self.channels[c] + self.read, n * sizeof(float));
            std::fill(into[c] + n, into[c] + frames, 0.0f);
        }
        self.read += n;
        return true;
    }
};
} // namespace

// The window as the unit will be given it, analysed until the stretch has output
// ready beyond its start delay. False when it could not be.
bool StretchPrimer::analyse(TimePitchStretch& into) const {
    auto window = std::make_unique<float[]>(size_t(primingWindow) * 2);
    float* input[2] = {window.get(), window.get() + primingWindow};
    const float* file[2] = {fileFrames.get(), fileFrames.get() + fileCapacity};
    if (start.fileRate > 0 && start.fileRate != unitRate) {
        RateConverter converter(start.fileRate, unitRate, 2, maximumFrames);
        WindowReader reader{file, fileCapacity};
        for (uint32_t done = 0; done < primingWindow;) {
            const uint32_t n = std::min(maximumFrames, primingWindow - done);
            float* at[2] = {input[0] + done, input[1] + done};
            if (!converter.valid() || !converter.render(n, at, &WindowReader::pull, &reader)) return false;
            done += n;
        }
    } else {
        for (uint32_t c = 0; c < 2; ++c) std::memcpy(input[c], file[c], primingWindow * sizeof(float));
    }
    if (start.gain != 1.0f)
        for (float* samples : input)
            for (uint32_t i = 0; i < primingWindow; ++i) samples[i] *= start.gain;

    RubberBand::RubberBandStretcher& stretcher = *into.stretcher;
    auto junk = std::make_unique<float[]>(size_t(maximumFrames) * 2);
    float* drop[2] = {junk.get(), junk.get() + maximumFrames};
    const auto target = int(std::min(readyOutput, maximumFrames));
    uint32_t fed = 0;
    for (;;) {
        while (into.trimLeft > 0 && stretcher.available() > 0) {
            const auto n = size_t(std::min<int64_t>({into.trimLeft, stretcher.available(), int64_t(maximumFrames)}));
            stretcher.retrieve(drop, n);
            into.trimLeft -= int64_t(n);
        }
        if (into.trimLeft == 0 && stretcher.available() >= target) break;
        if (fed >= primingWindow) return false; // not ready within the window
        const auto n = uint32_t(std::min<size_t>(std::clamp<size_t>(stretcher.getSamplesRequired(), 64, maximumFrames),
                                                 primingWindow - fed));
        const float* at[2] = {input[0] + fed, input[1] + fed};
        stretcher.process(at, n, false);
        fed += n;
    }
    into.inputPrimed = fed;
    return true;
}

} // namespace vorn
