#include "Audio/JackConnection.h"

#include "Core/ChangeNotifier.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vorn::JackConnection {

namespace {

// Never destroyed: probe threads may still hold the client while the process
// ends, and closing a JACK client from a static destructor races libjack's own.
struct State {
    std::mutex mutex;
    std::shared_ptr<Client> current;
    std::atomic<uint64_t> changes{0};
    ChangeNotifier* notifier = new ChangeNotifier;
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
void serverShutDown(jack_status_t, const char*, void* arg) {
    static_cast<Client*>(arg)->serverGone.store(true);
    noteChange();
}

void closeAtExit() {
    // Before the process ends, so the server frees what it keeps for the client;
    // a probe thread still holding it closes it when it lets go.
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.current.reset();
}

std::shared_ptr<Client> open() {
    jack_status_t status{};
    jack_client_t* jack = openClient("vorn-devices", JackNoStartServer, &status);
    if (!jack) return nullptr;
    auto client = std::make_shared<Client>(jack);
    jack_set_port_registration_callback(jack, portRegistered, nullptr);
    jack_set_client_registration_callback(jack, clientRegistered, nullptr);
    jack_on_info_shutdown(jack, serverShutDown, client.get());
    // Activation is what makes the server deliver the registration callbacks;
    // a client without a process callback costs the graph nothing.
    jack_activate(jack);
    return client;
}

} // namespace

jack_client_t* openClient(const char* name, jack_options_t options, jack_status_t* status) {
    constexpr int attempts = 4;
    for (int attempt = 1;; ++attempt) {
        jack_client_t* client = jack_client_open(name, jack_options_t(options | JackNoStartServer), status);
        if (client || attempt == attempts || (*status & (JackServerFailed | JackNameNotUnique | JackInvalidOption)))
            return client;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

Client::~Client() { jack_client_close(jack); }

std::shared_ptr<Client> shared() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.current && !s.current->serverGone.load()) return s.current;
    static const bool exitHookInstalled = std::atexit(closeAtExit) == 0;
    (void)exitHookInstalled;
    s.current = open(); // a lost client closes once its last holder lets go
    return s.current;
}

uint64_t changeCount() { return state().changes.load(); }

ChangeNotifier& changes() { return *state().notifier; }

} // namespace vorn::JackConnection
