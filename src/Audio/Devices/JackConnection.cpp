#include "Audio/Devices/JackConnection.h"

#include "Core/AppLog.h"
#include "Core/ChangeNotifier.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace vorn::JackConnection {

namespace {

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
        const bool firstOfEpisode = !late;
        late = true;
        lock.unlock();
        if (firstOfEpisode) AppLog::shared().log(AppLog::Kind::error, QStringLiteral("JACK-server reageert niet"));
        return false;
    }

    void queue(std::function<void()> work) {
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
                std::lock_guard lock(mutex);
                late = false;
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

// Never destroyed: probe threads may still hold the shared client while the
// process ends, and closing a JACK client from a static destructor races libjack's own.
struct State {
    std::mutex openLock; // every open and close of ours, so none runs during libjack's clean-up
    uint64_t generation = 1;
    std::atomic<bool> serverLost{false};

    std::mutex sharedLock;
    std::shared_ptr<Client> current;
    std::atomic<bool> ending{false}; // the process ends: no new shared client
    std::atomic<uint64_t> changes{0};
    ChangeNotifier* notifier = new ChangeNotifier;
    ServerCalls* calls = new ServerCalls;
};

State& state() {
    static State* instance = new State;
    return *instance;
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
    noteChange();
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

std::shared_ptr<Client> openShared() {
    auto client = newClient();
    const bool answered = call([client] {
        jack_status_t status{};
        client->opened = openClient("vorn-devices", JackNullOption, &status, &client->serverGone);
        client->jack = client->opened.jack;
        if (!client->jack) return;
        jack_set_port_registration_callback(client->jack, portRegistered, nullptr);
        jack_set_client_registration_callback(client->jack, clientRegistered, nullptr);
        // Activation is what makes the server deliver the registration callbacks;
        // a client without a process callback costs the graph nothing.
        jack_activate(client->jack);
    });
    if (!answered || !client->jack) return nullptr;
    return client;
}

} // namespace

Opened openClient(const char* name, jack_options_t options, jack_status_t* status, std::atomic<bool>* gone) {
    State& s = state();
    std::lock_guard lock(s.openLock);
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

bool answering() { return !state().calls->overdue(); }

void close(const Opened& client, std::shared_ptr<void> keep) {
    if (!client.jack) return;
    ServerCalls& calls = *state().calls;
    calls.queue([client, keep = std::move(keep)]() mutable {
        if (!closeClient(client) && keep) new std::shared_ptr<void>(std::move(keep)); // kept for good
    });
    calls.call([] {}, {}); // done once everything queued before it is
}

std::shared_ptr<Client> newClient(std::shared_ptr<void> context) {
    auto* client = new Client;
    client->context = std::move(context);
    return std::shared_ptr<Client>(client, [](Client* closing) {
        const Opened opened = closing->opened;
        close(opened, std::shared_ptr<Client>(closing));
    });
}

std::shared_ptr<Client> shared() {
    State& s = state();
    std::lock_guard lock(s.sharedLock);
    if (s.current && !s.current->serverGone.load()) return s.current;
    if (s.ending.load()) return nullptr;
    static const bool exitHookInstalled = std::atexit(closeAtExit) == 0;
    (void)exitHookInstalled;
    s.current.reset(); // a lost client closes here, or once its last holder lets go
    s.current = openShared();
    return s.current;
}

uint64_t changeCount() { return state().changes.load(); }

ChangeNotifier& changes() { return *state().notifier; }

} // namespace vorn::JackConnection
