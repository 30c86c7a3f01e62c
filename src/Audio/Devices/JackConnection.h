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
// Also the program's one client ("Vorn Playout"), shared by the device lists and
// every hardware unit (RunningUnits): opened on first use, and again once the server
// is back after a loss, with every unit's ports and connections as they were. Its
// loss and return are logged once each; a server that stops running its periods (or
// a call to it that does not come back) is logged once per episode.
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
// Whether calls on the client are still safe: its server was not lost since.
bool usable(const Opened& client);

// How long a call waits for the server before the server counts as not answering.
inline constexpr std::chrono::milliseconds answerLimit{2500};

// Runs `work` on the server-call thread and waits for it at most answerLimit. True
// when it came back in time. False when it did not, or when an earlier call is still
// out (then `work` does not run at all and the call costs nothing): work that comes
// back late is followed there by `late`, which undoes what it made. The first call an
// episode leaves unanswered logs "JACK-server reageert niet" once (unless stopped
// process cycles already did); the episode ends when that call comes back. On the
// server-call thread itself `work` runs at once.
bool call(std::function<void()> work, std::function<void()> late = {});
// False while a call to the server is overdue.
bool answering();
// Runs `work` on the server-call thread after what was queued there, also while a
// call is overdue, and waits for it as call() waits for its work.
void queue(std::function<void()> work);
// The program's client. libjack sends a client's requests to the server over one
// socket without a lock, so every call on it that asks the server (ports, links,
// activation, looking up a client) runs on the server-call thread; what it reads from
// shared memory (ports, flags, rate) any thread may read.
struct Client {
    Opened opened;
    jack_client_t* jack = nullptr; // opened.jack, for short calls
    std::atomic<bool> serverGone{false};
};

// The program's client, or null when no JACK server answers. Holding the pointer
// keeps the client open, so a caller never sees it closed under its feet.
std::shared_ptr<Client> shared();

// Counts every port or client (un)registration on the server, every loss of the
// server and every opening of the program's client (the units back on it after a
// loss), as seen by the shared client once it has been opened.
uint64_t changeCount();
// Signals the same moments; emitted from JACK's notification thread, so a
// receiver on the main thread gets it queued.
ChangeNotifier& changes();
// Signals every processor overload (xrun) the server reports to the program's
// client, from JACK's notification thread.
ChangeNotifier& overloads();

} // namespace JackConnection

} // namespace vorn
