#pragma once

#include "Audio/Devices/JackConnection.h"

#include <QString>
#include <QStringList>
#include <jack/jack.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorn::test {

// Polls until the condition holds or the time is up; answers the last reading.
template <typename Condition> bool waitUntil(Condition condition, int milliseconds = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return condition();
        QThread::msleep(10);
    }
    return true;
}

// A JACK client of the test's own on the test server: a stand-in sound card
// (physical, terminal ports as a card's driver registers them) or a recorder
// that keeps what arrives at its two inputs.
class JackTestClient {
public:
    explicit JackTestClient(const QString& name) {
        jack_status_t status{};
        opened = JackConnection::openClient(name.toUtf8().constData(), JackUseExactName, &status, nullptr);
        jack = opened.jack;
    }
    ~JackTestClient() { close(); }
    JackTestClient(const JackTestClient&) = delete;
    JackTestClient& operator=(const JackTestClient&) = delete;

    // A card: `playback` ports that take audio to play, `capture` ports that deliver it.
    static void card(JackTestClient& client, int playback, int capture) {
        for (int i = 1; i <= playback; ++i)
            client.addPort("playback_" + std::to_string(i), JackPortIsInput, true);
        for (int i = 1; i <= capture; ++i)
            client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        client.activate();
    }

    // A card whose `capture` physical ports play a known signal: every period,
    // channel k (1-based) carries frames numbered by a counter of its own calls,
    // as signalValue(frame, k).
    static void signalCard(JackTestClient& client, int capture) {
        for (int i = 1; i <= capture; ++i)
            client.addPort("capture_" + std::to_string(i), JackPortIsOutput, true);
        jack_set_process_callback(client.jack, playSignal, &client);
        client.activate();
    }
    static float signalValue(uint64_t frame, int channel) {
        return float(frame & 0xFFFFF) + float(channel) * float(1 << 21); // exact in a float
    }
    std::atomic<uint64_t> sent{0};

    void addPort(const std::string& name, unsigned long direction, bool physical) {
        const unsigned long flags = direction | (physical ? (JackPortIsPhysical | JackPortIsTerminal) : 0UL);
        ports.push_back(jack_port_register(jack, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0));
    }

    // Records `frames` frames of its two inputs "in_left"/"in_right" once activated.
    void recorder(size_t frames) {
        addPort("in_left", JackPortIsInput, false);
        addPort("in_right", JackPortIsInput, false);
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        jack_set_process_callback(jack, record, this);
        jack_set_xrun_callback(jack, countXrun, this);
        activate();
    }
    // Overloads of the server while recording: a cycle it could not finish in time.
    std::atomic<int> xruns{0};

    void activate() { jack_activate(jack); }
    void close() {
        JackConnection::closeClient(opened);
        opened = {};
        jack = nullptr;
    }
    bool connect(const QString& from, const QString& to) const {
        return jack_connect(jack, from.toUtf8().constData(), to.toUtf8().constData()) == 0;
    }
    QStringList connections(const QString& port) const {
        QStringList list;
        jack_port_t* handle = jack_port_by_name(jack, port.toUtf8().constData());
        if (!handle) return list;
        if (const char** names = jack_port_get_all_connections(jack, handle)) {
            for (const char** name = names; *name; ++name) list.append(QString::fromUtf8(*name));
            jack_free(names);
        }
        return list;
    }
    // Expects a port's connections, given the time the server takes: it takes a graph
    // change in at its next cycle, not at the call.
    void expectConnections(const QString& port, const QStringList& expected) const {
        waitUntil([&] { return connections(port) == expected; });
        EXPECT_EQ(connections(port), expected) << port.toStdString();
    }
    bool hasPort(const QString& port) const {
        return jack_port_by_name(jack, port.toUtf8().constData()) != nullptr;
    }

    JackConnection::Opened opened;
    jack_client_t* jack = nullptr;
    std::vector<jack_port_t*> ports;
    std::vector<float> left, right;
    std::atomic<size_t> recorded{0};

private:
    static int countXrun(void* arg) {
        static_cast<JackTestClient*>(arg)->xruns.fetch_add(1);
        return 0;
    }
    static int playSignal(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackTestClient*>(arg);
        const uint64_t first = self->sent.load();
        for (size_t p = 0; p < self->ports.size(); ++p) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->ports[p], frames));
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = signalValue(first + i, int(p) + 1);
        }
        self->sent.store(first + frames);
        return 0;
    }
    static int record(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackTestClient*>(arg);
        const auto* inLeft = static_cast<const float*>(jack_port_get_buffer(self->ports[0], frames));
        const auto* inRight = static_cast<const float*>(jack_port_get_buffer(self->ports[1], frames));
        const size_t at = self->recorded.load();
        const size_t n = std::min<size_t>(frames, self->left.size() - at);
        std::copy_n(inLeft, n, self->left.begin() + long(at));
        std::copy_n(inRight, n, self->right.begin() + long(at));
        self->recorded.store(at + n);
        return 0;
    }
};

} // namespace vorn::test
