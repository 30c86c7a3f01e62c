// The floor of the program's idle cost: as many JACK clients as it opens and nothing
// else. One per audio unit, with two output ports connected to the device, that only
// writes silence; and one without ports, as the program's device watch.
//   vorn_jack_clients_idle UNITS SECONDS
//   bench/idle_cost.sh              the program at idle beside this, A B A B
#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Unit {
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
};

int writeSilence(jack_nframes_t frames, void* argument) {
    auto* unit = static_cast<Unit*>(argument);
    for (jack_port_t* port : unit->ports)
        std::memset(jack_port_get_buffer(port, frames), 0, frames * sizeof(float));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s UNITS SECONDS\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    std::vector<Unit> units(size_t(count > 0 ? count : 0));
    for (size_t index = 0; index < units.size(); ++index) {
        Unit& unit = units[index];
        const std::string name = "idle-" + std::to_string(index);
        unit.client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (!unit.client) {
            std::fprintf(stderr, "no JACK server\n");
            return 1;
        }
        for (int channel = 0; channel < 2; ++channel) {
            const std::string port = "out_" + std::to_string(channel + 1);
            unit.ports[channel] =
                jack_port_register(unit.client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        }
        jack_set_process_callback(unit.client, &writeSilence, &unit);
        jack_activate(unit.client);
        for (int channel = 0; channel < 2; ++channel)
            jack_connect(unit.client, jack_port_name(unit.ports[channel]),
                         ("system:playback_" + std::to_string(channel + 1)).c_str());
    }
    jack_client_t* watch = jack_client_open("idle-watch", JackNoStartServer, nullptr);
    if (!watch) return 1;
    jack_activate(watch);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    jack_client_close(watch);
    for (Unit& unit : units) jack_client_close(unit.client);
    return 0;
}
