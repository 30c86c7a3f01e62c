#pragma once

#include <atomic>
#include <cstdint>

namespace vorn {

// Lets the display's meter thread sleep while every level bar it drives is at rest,
// and wakes it when a level that can show is published again. The publishers (audio
// threads) pay one fence and one load per block while the thread is awake, and one
// futex wake to end a rest; nothing here blocks or allocates on their side.
class MeterActivity {
public:
    // A peak at or below this wakes nothing: it is under every meter's floor.
    static constexpr float restingPeak = 0.0000316f; // −90 dBFS

    // Any thread, real-time ones too: a level was published.
    static void levelPublished(float peak) noexcept {
        if (peak > restingPeak) wake();
    }
    // Any thread: something a level bar shows may have changed.
    static void wake() noexcept;

    // The meter thread. A rest begins with beginRest(); the thread then makes sure once
    // more that everything is at rest (a level published meanwhile has woken the rest
    // already) and calls rest() with the ticket, which returns once woken.
    // endRest() gives up a rest that has begun.
    static uint32_t beginRest() noexcept;
    static void rest(uint32_t ticket) noexcept;
    static void endRest() noexcept;
    static bool resting() noexcept;

private:
    static std::atomic<bool> sleeping;
    static std::atomic<uint32_t> wakes;
};

} // namespace vorn
