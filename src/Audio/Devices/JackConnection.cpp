#include "Audio/Devices/JackConnection.h"

#include "Core/ChangeNotifier.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vorn::JackConnection {

namespace {

// Never destroyed: probe threads may still hold the shared client while the
// process ends, and closing a JACK client from a static destructor races libjack's own.
struct State {
    std::mutex openLock; // every open and close of ours, so none runs during libjack's clean-up
    uint64_t generation = 1;
    std::atomic<bool> serverLost{false};

    std::mutex sharedLock;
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
void serverShutDown(jack_status_t, const char*, void* gone) {
    state().serverLost.store(true);
    if (gone) static_cast<std::atomic<bool>*>(gone)->store(true);
    noteChange();
}

void closeAtExit() {
    // Before the process ends, so the server frees what it keeps for the client;
    // a probe thread still holding it closes it when it lets go.
    State& s = state();
    std::lock_guard lock(s.sharedLock);
    s.current.reset();
}

std::shared_ptr<Client> openShared() {
    jack_status_t status{};
    auto client = std::make_shared<Client>();
    client->opened = openClient("vorn-devices", JackNullOption, &status, &client->serverGone);
    client->jack = client->opened.jack;
    if (!client->jack) return nullptr;
    jack_set_port_registration_callback(client->jack, portRegistered, nullptr);
    jack_set_client_registration_callback(client->jack, clientRegistered, nullptr);
    // Activation is what makes the server deliver the registration callbacks;
    // a client without a process callback costs the graph nothing.
    jack_activate(client->jack);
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
        if (attempt == attempts || (*status & (JackServerFailed | JackNameNotUnique | JackInvalidOption)))
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

bool closeClient(const Opened& client) {
    if (!client.jack) return false;
    State& s = state();
    std::lock_guard lock(s.openLock);
    if (client.generation != s.generation) return false;
    jack_client_close(client.jack);
    return true;
}

std::shared_ptr<Client> shared() {
    State& s = state();
    std::lock_guard lock(s.sharedLock);
    if (s.current && !s.current->serverGone.load()) return s.current;
    static const bool exitHookInstalled = std::atexit(closeAtExit) == 0;
    (void)exitHookInstalled;
    s.current.reset(); // a lost client closes here, or once its last holder lets go
    s.current = openShared();
    return s.current;
}

uint64_t changeCount() { return state().changes.load(); }

ChangeNotifier& changes() { return *state().notifier; }

} // namespace vorn::JackConnection
