#include "Audio/Engine/RenderEpoch.h"

#include <thread>

namespace vorn {

void RenderEpoch::synchronize() {
    const std::lock_guard<std::mutex> one(writers);
    const unsigned old = phase.load(std::memory_order_relaxed);
    phase.store(old ^ 1u, std::memory_order_seq_cst);
    // A render lasts a period at most; yielding lets a render thread on this CPU
    // finish it, and the short sleeps keep a long wait from burning the core.
    for (int round = 0; readers[old].load(std::memory_order_seq_cst) != 0; ++round) {
        if (round < 64) std::this_thread::yield();
        else std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace vorn
