#pragma once

// A MIDI controller on the JACK server: one client with a MIDI output port that plays the
// queued messages in its next period.
#include <QString>
#include <deque>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <mutex>
#include <vector>

namespace vorn::test {

class MidiController {
public:
    explicit MidiController(const char* name) {
        client = jack_client_open(name, JackNoStartServer, nullptr);
        if (!client) return;
        port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &MidiController::process, this);
        jack_activate(client);
        portName = QString::fromUtf8(jack_port_name(port));
    }
    ~MidiController() { close(); }
    void close() {
        if (!client) return;
        jack_deactivate(client);
        jack_client_close(client);
        client = nullptr;
    }
    bool ready() const { return client && port; }
    void send(std::vector<unsigned char> message) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(message));
    }
    QString portName;

private:
    // A test client: a try-lock keeps the period from waiting on the test thread.
    static int process(jack_nframes_t frames, void* context) {
        auto* self = static_cast<MidiController*>(context);
        void* buffer = jack_port_get_buffer(self->port, frames);
        jack_midi_clear_buffer(buffer);
        std::unique_lock lock(self->mutex, std::try_to_lock);
        if (!lock) return 0;
        jack_nframes_t at = 0;
        while (!self->queued.empty() && at < frames) {
            const auto& message = self->queued.front();
            jack_midi_event_write(buffer, at++, message.data(), message.size());
            self->queued.pop_front();
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::mutex mutex;
    std::deque<std::vector<unsigned char>> queued;
};

} // namespace vorn::test
