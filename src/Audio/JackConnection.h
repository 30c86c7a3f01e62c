#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorn {

class ChangeNotifier;

// Our own JACK client for reading the server's devices: no ports, no process
// callback. One is shared by the whole process, opened on first use and opened
// again after the server went away. Callable from any thread.
namespace JackConnection {

struct Client {
    explicit Client(jack_client_t* jack) : jack(jack) {}
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    jack_client_t* const jack;
    std::atomic<bool> serverGone{false};
};

// Opens a client of ours. libjack names a client's notification socket after the
// client alone, not its server, so two processes opening the same name on two
// servers at the same moment can make one open fail; such a refusal is retried.
// Answers null with the last status when the server cannot be reached or refuses.
jack_client_t* openClient(const char* name, jack_options_t options, jack_status_t* status);

// The shared client, or null when no JACK server answers. Holding the pointer
// keeps the client open, so a caller never sees it closed under its feet.
std::shared_ptr<Client> shared();

// Counts every port or client (un)registration on the server and every loss of
// the server, as seen by the shared client once it has been opened.
uint64_t changeCount();
// Signals the same moments; emitted from JACK's notification thread, so a
// receiver on the main thread gets it queued.
ChangeNotifier& changes();

} // namespace JackConnection

} // namespace vorn
