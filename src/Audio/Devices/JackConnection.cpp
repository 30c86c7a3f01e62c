#include "Audio/Devices/JackConnection.h"

#include "Audio/Devices/RunningUnits.h"
#include "Core/AppLog.h"
#include "Core/ChangeNotifier.h"
#include "Core/Product.h"

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace vorn::JackConnection {

namespace {

// One episode of a server that does not answer, whether a call was given up or the
// process cycles stopped: logged once, ended by the first sign of life.
std::atomic<bool> notAnsweringSaid{false};

void notAnswering() {
    if (!notAnsweringSaid.exchange(true))
        AppLog::shared().log(AppLog::Kind::error, QStringLiteral("JACK-server reageert niet"));
}

void answeringAgain() { notAnsweringSaid.store(false); }

// The thread that makes every call of ours which waits for the server. It is never
// joined: a call the server never answers keeps it, and the process still ends.
class ServerCalls {
public:
    ServerCalls() {
        std::thread thread([this] { run(); });
        worker = thread.get_id();
        thread.detach();
    }

    bool isCurrent() const { return std::this_thread::get_id() == worker; }

    bool overdue() {
        std::lock_guard lock(mutex);
        return late;
    }

    bool call(std::function<void()> work, std::function<void()> onLate) {
        if (isCurrent()) {
            work();
            return true;
        }
        auto done = std::make_shared<Done>();
        {
            std::lock_guard lock(mutex);
            if (late) return false;
            tasks.push_back({std::move(work), std::move(onLate), done});
        }
        wake.notify_one();
        std::unique_lock lock(mutex);
        if (answered.wait_for(lock, answerLimit, [&] { return done->finished; })) return true;
        // Given up under the lock the worker reports under: it either finished just
        // now (and was answered above) or will see that nobody waits any more.
        done->abandoned = true;
        late = true;
        lock.unlock();
        notAnswering();
        return false;
    }

    void queue(std::function<void()> work) {
        if (isCurrent()) {
            work();
            return;
        }
        {
            std::lock_guard lock(mutex);
            tasks.push_back({std::move(work), {}, nullptr});
        }
        wake.notify_one();
    }

private:
    struct Done {
        bool finished = false;
        bool abandoned = false;
    };
    struct Task {
        std::function<void()> work;
        std::function<void()> onLate;
        std::shared_ptr<Done> done;
    };

    void run() {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return !tasks.empty(); });
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            if (task.work) task.work();
            bool abandoned = false;
            if (task.done) {
                std::lock_guard lock(mutex);
                task.done->finished = true;
                abandoned = task.done->abandoned;
            }
            answered.notify_all();
            if (abandoned) {
                if (task.onLate) task.onLate();
                // Whatever the late work holds goes before the next call may start.
                task = {};
                {
                    std::lock_guard lock(mutex);
                    late = false;
                }
                answeringAgain();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable answered;
    std::deque<Task> tasks;
    bool late = false;
    std::thread::id worker;
};

// Watches the program's client from a thread of its own, started with the first
// client: after a loss it says so (unless a caller of shared() found it first) and,
// from a second later, opens the client again every quarter of a second until a
// server answers (which puts every unit back on it; any other caller of shared() may
// be first there too). While the client is there, process cycles that stop for the
// answer limit count as a server that does not answer.
class ServerWatch {
public:
    void start() {
        std::call_once(started, [this] { std::thread([this] { run(); }).detach(); });
    }
    void wakeUp() {
        {
            std::lock_guard lock(mutex);
            woken = true;
        }
        wake.notify_one();
    }

private:
    void run();

    std::once_flag started;
    std::mutex mutex;
    std::condition_variable wake;
    bool woken = false;
};

// Never destroyed: probe threads may still hold the shared client while the
// process ends, and closing a JACK client from a static destructor races libjack's own.
struct State {
    std::mutex openLock; // every open and close of ours, so none runs during libjack's clean-up
    uint64_t generation = 1;
    std::atomic<bool> serverLost{false};

    std::mutex sharedLock;
    std::shared_ptr<Client> current;
    bool lossSaid = false;             // under sharedLock: the loss of `current`'s server was logged
    std::atomic<uint64_t> openings{0}; // of the shared client, each with the units back on it
    std::atomic<bool> ending{false};   // the process ends: no new shared client
    std::atomic<uint64_t> changes{0};
    ChangeNotifier* notifier = new ChangeNotifier;
    ChangeNotifier* overloads = new ChangeNotifier;
    ServerCalls* calls = new ServerCalls;
    ServerWatch* watch = new ServerWatch;
};

State& state() {
    static State* instance = new State;
    return *instance;
}

bool sharedLost();

// Under sharedLock, by whoever finds it first (the watch, or any caller of shared()
// that opens the client again): the loss and the return of the server, once each.
void sayLost(State& s) {
    if (std::exchange(s.lossSaid, true)) return;
    AppLog::shared().log(AppLog::Kind::error,
                         QStringLiteral("JACK-server weg; Vorn verbindt opnieuw zodra hij er weer is"));
}

void sayBack(State& s) {
    if (!std::exchange(s.lossSaid, false)) return;
    AppLog::shared().log(AppLog::Kind::info,
                         QStringLiteral("JACK-server is er weer; in- en uitgangen opnieuw verbonden"));
}

void noteChange() {
    state().changes.fetch_add(1);
    emit state().notifier->changed();
}

// JACK calls these on its notification thread, never on a process thread.
void portRegistered(jack_port_id_t, int, void*) { noteChange(); }
void clientRegistered(const char*, int, void*) { noteChange(); }
void serverShutDown(jack_status_t, const char*, void* gone) {
    state().serverLost.store(true);
    if (gone) static_cast<std::atomic<bool>*>(gone)->store(true);
    RunningUnits::serverLost(); // every client of ours is on the one server
    noteChange();
    state().watch->wakeUp();
}

void closeAtExit() {
    // Before the process ends, so the server frees what it keeps for the client;
    // a probe thread still holding it closes it when it lets go. A server that does
    // not answer is left alone: the process must end all the same.
    // A client opened while the server shuts down holds that server up for seconds,
    // and a watch thread may still ask for one: none is opened any more.
    State& s = state();
    s.ending.store(true);
    if (s.calls->overdue()) return;
    {
        std::lock_guard lock(s.sharedLock);
        s.current.reset();
    }
    s.calls->call([] {}, {}); // the closes queued before, from any thread
}

// Closes the client on the server-call thread, after what was queued there. `keep`
// is what the client's callbacks point into: let go once the client is closed, kept
// for good when libjack already freed the client (nothing says it never calls back).
void closeLater(const Opened& client, std::shared_ptr<void> keep) {
    if (!client.jack) return;
    queue([client, keep = std::move(keep)]() mutable {
        if (!closeClient(client) && keep) new std::shared_ptr<void>(std::move(keep)); // kept for good
    });
}

// A client of ours, not yet opened: open it inside call(). The last holder letting go
// closes it, so work that comes back late closes what it opened.
std::shared_ptr<Client> newClient() {
    return std::shared_ptr<Client>(new Client, [](Client* closing) {
        const Opened opened = closing->opened;
        closeLater(opened, std::shared_ptr<Client>(closing));
    });
}

std::shared_ptr<Client> openShared() {
    auto client = newClient();
    auto activated = std::make_shared<bool>(false);
    const bool answered = call([client, activated] {
        jack_status_t status{};
        client->opened =
            openClient(Product::name.toUtf8().constData(), JackNullOption, &status, &client->serverGone);
        client->jack = client->opened.jack;
        if (!client->jack) return;
        jack_set_port_registration_callback(client->jack, portRegistered, nullptr);
        jack_set_client_registration_callback(client->jack, clientRegistered, nullptr);
        RunningUnits::serve(*client);
        if (jack_activate(client->jack) != 0) return;
        *activated = true;
        RunningUnits::restore(client);
        noteChange(); // the units run again: whoever watches them looks once more
    }, [] { RunningUnits::unlistAll(); }); // the client that came late is closed again
    if (!answered || !client->jack || !*activated) return nullptr;
    return client;
}

} // namespace

Opened openClient(const char* name, jack_options_t options, jack_status_t* status, std::atomic<bool>* gone) {
    State& s = state();
    std::lock_guard lock(s.openLock);
    // Once the process ends no open starts: one still running while the C library
    // unloads (its exit handlers) can deadlock on its locale and loader locks.
    if (s.ending.load()) return {};
    // libjack writes its requests to the server's socket as plain writes: a server that
    // goes away during one (killed, or stopped while a client still talks to it) would
    // end the whole process with SIGPIPE. Ignored, the write fails and the loss is
    // handled as any other.
    std::signal(SIGPIPE, SIG_IGN);
    constexpr int attempts = 4;
    for (int attempt = 1;; ++attempt) {
        // An open after a loss frees whatever the lost server left open in libjack.
        if (s.serverLost.exchange(false)) ++s.generation;
        jack_client_t* jack = jack_client_open(name, jack_options_t(options | JackNoStartServer), status);
        if (jack) {
            jack_on_info_shutdown(jack, serverShutDown, gone);
            return {jack, s.generation};
        }
        // An open that finds no server frees what a server that went away left open, even
        // before its shutdown notice came: the clients opened before are not ours to close.
        if (*status & JackServerFailed) ++s.generation;
        if (attempt == attempts || (*status & (JackServerFailed | JackNameNotUnique | JackInvalidOption)))
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

bool closeClient(const Opened& client) {
    if (!client.jack) return false;
    State& s = state();
    std::lock_guard lock(s.openLock);
    // After a loss that no open of ours has followed yet, an open elsewhere in the
    // process (the MIDI library opens its own client) may already have freed it.
    if (client.generation != s.generation || s.serverLost.load()) return false;
    jack_client_close(client.jack);
    return true;
}

bool call(std::function<void()> work, std::function<void()> late) {
    return state().calls->call(std::move(work), std::move(late));
}

bool usable(const Opened& client) {
    State& s = state();
    std::lock_guard lock(s.openLock);
    return client.jack && client.generation == s.generation && !s.serverLost.load();
}

bool answering() { return !state().calls->overdue(); }

void queue(std::function<void()> work) {
    ServerCalls& calls = *state().calls;
    if (calls.isCurrent()) {
        work();
        return;
    }
    calls.queue(std::move(work));
    calls.call([] {}, {}); // done once everything queued before it is
}

std::shared_ptr<Client> shared() {
    State& s = state();
    std::lock_guard lock(s.sharedLock);
    if (s.current && !s.current->serverGone.load()) return s.current;
    if (s.ending.load()) return nullptr;
    static const bool exitHookInstalled = std::atexit(closeAtExit) == 0;
    (void)exitHookInstalled;
    if (s.current) sayLost(s);
    s.current.reset(); // a lost client closes here, or once its last holder lets go
    s.current = openShared();
    if (!s.current) return nullptr;
    sayBack(s);
    s.openings.fetch_add(1);
    s.watch->start();
    return s.current;
}

namespace {
bool sharedLost() {
    State& s = state();
    std::lock_guard lock(s.sharedLock);
    if (s.current && !s.current->serverGone.load()) return false;
    if (s.current) sayLost(s);
    return true;
}
} // namespace

namespace {

void ServerWatch::run() {
    using Clock = std::chrono::steady_clock;
    bool lossSeen = false;
    Clock::time_point lostAt;
    uint64_t openingsSeen = state().openings.load();
    uint64_t cyclesSeen = RunningUnits::cycles();
    Clock::time_point lastCycle = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return woken; });
            woken = false;
        }
        if (state().ending.load()) continue;
        if (sharedLost()) {
            if (!lossSeen) {
                lossSeen = true;
                lostAt = Clock::now();
                RunningUnits::unlistAll();
            }
            // A server that is ending tells its clients before it stops taking new
            // ones, and a client that opens then holds it up for seconds.
            if (Clock::now() - lostAt < std::chrono::seconds(1) || !shared()) continue;
        }
        lossSeen = false;
        // A client opened since (here or by any caller) runs its first periods from now.
        if (const uint64_t openings = state().openings.load(); openings != openingsSeen) {
            openingsSeen = openings;
            cyclesSeen = RunningUnits::cycles();
            lastCycle = Clock::now();
            continue;
        }
        const uint64_t cycles = RunningUnits::cycles();
        if (cycles != cyclesSeen) {
            cyclesSeen = cycles;
            lastCycle = Clock::now();
            if (answering()) answeringAgain();
        } else if (Clock::now() - lastCycle >= answerLimit) {
            notAnswering();
        }
    }
}

} // namespace

uint64_t changeCount() { return state().changes.load(); }

ChangeNotifier& changes() { return *state().notifier; }

ChangeNotifier& overloads() { return *state().overloads; }

} // namespace vorn::JackConnection
