#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vorn {

class ChangeNotifier;

// Every JACK client of ours is opened and closed here, for two quirks of libjack:
// - it names a client's notification socket after the client alone, not its
//   server, so two processes opening the same name on two servers at the same
//   moment can make one open fail; such a refusal is retried;
// - once the server went away, the next open in the process frees every client
//   still open, so closing one of those afterwards would free it twice. Opens
//   after a loss, and opens that find no server (the loss may not have been told
//   yet), start a new generation; a client of an older one is never closed, nor
//   one of a lost server (another library's open may have freed it).
// Also the shared client that reads the server's devices: no ports, no process
// callback, opened on first use and again after the server went away.
// And the one thread of ours that makes the calls which wait for the server
// (opening, registering and connecting ports, activating, closing): a server
// that stopped answering never answers them, and nobody who waits for one of
// them may hang with it.
// Callable from any thread.
namespace JackConnection {

struct Opened {
    jack_client_t* jack = nullptr;
    uint64_t generation = 0;
};

// `gone` (may be null) is set from JACK's thread when this client loses the server.
// Answers a null client, with the last status, when the server cannot be reached
// or refuses. The options always include JackNoStartServer. Waits for the server
// as long as it takes: callers that must not wait go through call().
Opened openClient(const char* name, jack_options_t options, jack_status_t* status, std::atomic<bool>* gone);
// Closes the client unless libjack already freed it; answers whether it closed it.
// Waits for the server as long as it takes.
bool closeClient(const Opened& client);

// How long a call waits for the server before the server counts as not answering.
inline constexpr std::chrono::milliseconds answerLimit{2500};

// Runs `work` on the server-call thread and waits for it at most answerLimit. True
// when it came back in time. False when it did not, or when an earlier call is still
// out (then `work` does not run at all and the call costs nothing): work that comes
// back late is followed there by `late`, which undoes what it made. The first call an
// episode leaves unanswered logs "JACK-server reageert niet" once; the episode ends
// when that call comes back. On the server-call thread itself `work` runs at once.
bool call(std::function<void()> work, std::function<void()> late = {});
// False while a call to the server is overdue.
bool answering();
// Closes the client on the server-call thread, after what was queued there, and
// waits for that as call() waits for its work. `keep` is
// what the client's callbacks point into: let go once the client is closed, kept for
// good when libjack already freed the client (nothing says it never calls back).
void close(const Opened& client, std::shared_ptr<void> keep);

struct Client {
    Opened opened;
    jack_client_t* jack = nullptr; // opened.jack, for short calls
    std::atomic<bool> serverGone{false};
    std::shared_ptr<void> context; // what the client's callbacks point into besides `serverGone`
};
// A client of ours, not yet opened: open it inside call(). The last holder letting go
// closes it through close(), so work that comes back late closes what it opened.
std::shared_ptr<Client> newClient(std::shared_ptr<void> context = {});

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
