/*
 * Turns a page fault into a pause: the constructor places the float at pauseAt on the first byte
 * of a protected page, and the SIGSEGV handler wakes a waiting thread, holds the faulting one and
 * then lifts the protection.
 */
#include "support/InterruptedCopy.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace vorn::test {

namespace {

// A signal handler is handed no object pointer, so it finds the one instance here.
std::atomic<InterruptedCopy*> current{nullptr};
struct sigaction previous {};

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // async-signal-safe
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

InterruptedCopy::InterruptedCopy(size_t floats, size_t pauseAt, std::function<void()> action)
    : act(std::move(action)) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t before = (pauseAt * sizeof(float) + page - 1) / page * page;
    const size_t after = ((floats - pauseAt) * sizeof(float) + page - 1) / page * page;
    mappingSize = before + after;
    void* memory = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    mapping = static_cast<char*>(memory);
    guarded = mapping + before;
    guardedSize = after;
    // With 4096-byte pages and pauseAt 1000, before is 4096 and the data begins 96 bytes into the
    // mapping, so float 1000 lies exactly at the guard.
    begin = reinterpret_cast<float*>(guarded) - pauseAt;
    // Started ahead of the fault, since creating a thread is not async-signal-safe.
    helper = std::thread([this] {
        while (!go.load() && !quit.load()) std::this_thread::yield();
        if (quit.load()) return;
        act();
        done.store(true);
    });
    InterruptedCopy* none = nullptr;
    if (!current.compare_exchange_strong(none, this)) throw std::logic_error("one InterruptedCopy at a time");
    struct sigaction handler {};
    handler.sa_sigaction = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(&InterruptedCopy::onFault);
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGSEGV, &handler, &previous);
    // Comes last: a fault before the handler is installed would end the process.
    mprotect(guarded, guardedSize, PROT_NONE);
}

InterruptedCopy::~InterruptedCopy() {
    // Releases a helper whose fault never came; join() would otherwise wait forever.
    quit.store(true);
    helper.join();
    sigaction(SIGSEGV, &previous, nullptr);
    current.store(nullptr);
    munmap(mapping, mappingSize);
}

void InterruptedCopy::onFault(int, void* rawInfo, void*) {
    auto* info = static_cast<siginfo_t*>(rawInfo);
    InterruptedCopy* self = current.load();
    auto* address = static_cast<char*>(info->si_addr);
    if (!self || address < self->guarded || address >= self->guarded + self->guardedSize) {
        sigaction(SIGSEGV, &previous, nullptr); // a real fault: let it crash as it would
        return;
    }
    self->faulted.store(true);
    self->go.store(true);
    const double giveUp = monotonicSeconds() + 2.0;
    while (!self->done.load() && monotonicSeconds() < giveUp) {
    }
    self->finishedInTime.store(self->done.load());
    // Returning from the handler repeats the access, which now succeeds. The pages stay open, so
    // later accesses do not pause.
    mprotect(self->guarded, self->guardedSize, PROT_READ | PROT_WRITE);
}

} // namespace vorn::test
