// The floor of the program's idle cost: one bare JACK client with as many port pairs
// as the program has running units, connected to the card, whose process callback
// only writes silence into them, and nothing else.
//   vorn_jack_clients_idle PAIRS SECONDS
//   bench/idle_cost.sh              the program at idle beside this, A B A B
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int writeSilence(jack_nframes_t frames, void* argument) {
    for (jack_port_t* port : *static_cast<std::vector<jack_port_t*>*>(argument))
        std::memset(jack_port_get_buffer(port, frames), 0, frames * sizeof(float));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PAIRS SECONDS\n", argv[0]);
        return 2;
    }
    const int pairs = std::max(0, std::atoi(argv[1]));
    const int seconds = std::atoi(argv[2]);
    jack_client_t* client = jack_client_open("idle", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "no JACK server\n");
        return 1;
    }
    std::vector<jack_port_t*> ports;
    for (int pair = 0; pair < pairs; ++pair)
        for (const char* side : {"left", "right"}) {
            const std::string name = "unit" + std::to_string(pair + 1) + " out_" + side;
            ports.push_back(jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        }
    jack_set_process_callback(client, &writeSilence, &ports);
    jack_activate(client);
    for (size_t index = 0; index < ports.size(); ++index)
        jack_connect(client, jack_port_name(ports[index]), ("system:playback_" + std::to_string(index % 2 + 1)).c_str());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    jack_client_close(client);
    return 0;
}
