#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vorn {

// Lets an ordinary thread hand something new to a real-time thread and free the
// old one without either side ever waiting for the other the wrong way round.
// The writer publishes the new thing (one atomic pointer store), then calls
// synchronize(), which returns once every render that may still hold the old one
// has ended; the old one is then freed on the writer's thread. A render only bumps
// a counter when it begins and ends: it never waits, spins or gives up.
//
// Renders enter the epoch in force when they begin; synchronize() moves the epoch
// on and waits for the renders of the old one to leave. A render that begins later
// reads what was published before the move. Any number of renders may overlap.
class RenderEpoch {
public:
    // Real-time: held for the whole of a render.
    class Reader {
    public:
        explicit Reader(RenderEpoch& epoch) noexcept : owner(epoch), side(epoch.enter()) {}
        ~Reader() { owner.readers[side].fetch_sub(1, std::memory_order_release); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

    private:
        RenderEpoch& owner;
        unsigned side;
    };

    // Not on a render thread: returns once no render that began before the call
    // is still running. Waits at most for the renders in progress.
    void synchronize();
    // Renders begun and not yet ended (tests).
    uint32_t activeRenders() const {
        return readers[0].load(std::memory_order_acquire) + readers[1].load(std::memory_order_acquire);
    }

private:
    unsigned enter() noexcept {
        for (;;) {
            const unsigned side = phase.load(std::memory_order_seq_cst);
            readers[side].fetch_add(1, std::memory_order_seq_cst);
            // The epoch moved on between the two steps: count in the new one instead,
            // or a later synchronize() could miss this render.
            if (phase.load(std::memory_order_seq_cst) == side) return side;
            readers[side].fetch_sub(1, std::memory_order_release);
        }
    }

    std::atomic<unsigned> phase{0};
    std::atomic<uint32_t> readers[2] = {0, 0};
    std::mutex writers; // one synchronize() at a time; renders never take it
};

} // namespace vorn
