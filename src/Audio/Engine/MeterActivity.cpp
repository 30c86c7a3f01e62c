#include "Audio/Engine/MeterActivity.h"

namespace vorn {

std::atomic<bool> MeterActivity::sleeping{false};
std::atomic<uint32_t> MeterActivity::wakes{0};

void MeterActivity::wake() noexcept {
    // The level is stored before `sleeping` is read, and the meter thread sets `sleeping`
    // before it reads the levels: one of the two sees the other.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!sleeping.load(std::memory_order_relaxed) || !sleeping.exchange(false)) return;
    wakes.fetch_add(1);
    wakes.notify_one();
}

uint32_t MeterActivity::beginRest() noexcept {
    const uint32_t ticket = wakes.load();
    sleeping.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return ticket;
}

void MeterActivity::rest(uint32_t ticket) noexcept { wakes.wait(ticket); }

void MeterActivity::endRest() noexcept { sleeping.store(false); }

bool MeterActivity::resting() noexcept { return sleeping.load(); }

} // namespace vorn
