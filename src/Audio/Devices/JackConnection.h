#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vorn {

class ChangeNotifier;

// Every JACK client of ours is opened and closed here, for two quirks of libjack:
// - it names a client's notification socket after the client alone, not its
//   server, so two processes opening the same name on two servers at the same
//   moment can make one open fail; such a refusal is retried;
// - once the server went away, the next open in the process frees every client
//   still open, so closing one of those afterwards would free it twice. Opens
//   after a loss start a new generation; a client of an older one is never closed.
// Also the shared client that reads the server's devices: no ports, no process
// callback, opened on first use and again after the server went away.
// Callable from any thread.
namespace JackConnection {

struct Opened {
    jack_client_t* jack = nullptr;
    uint64_t generation = 0;
};

// `gone` (may be null) is set from JACK's thread when this client loses the server.
// Answers a null client, with the last status, when the server cannot be reached
// or refuses. The options always include JackNoStartServer.
Opened openClient(const char* name, jack_options_t options, jack_status_t* status, std::atomic<bool>* gone);
// Closes the client unless libjack already freed it; answers whether it closed it.
bool closeClient(const Opened& client);

struct Client {
    Client() = default;
    ~Client() { closeClient(opened); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Opened opened;
    jack_client_t* jack = nullptr; // opened.jack, for short calls
    std::atomic<bool> serverGone{false};
};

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
