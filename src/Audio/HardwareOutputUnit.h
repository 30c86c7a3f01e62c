#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace vorn {

// One stereo output of ours on a device: its own JACK client with two playback
// ports, connected to the device's ports from a chosen first channel. Its process
// callback asks the render function for each period.
class HardwareOutputUnit {
public:
    // Runs on the JACK process thread: fill `frames` samples of left and right.
    // Real-time: no allocation, no blocking lock, no Qt, no logging.
    using RenderFunction = void (*)(void* context, float* left, float* right, uint32_t frames) noexcept;

    static constexpr uint32_t maximumFrames = 8192;

    HardwareOutputUnit();
    ~HardwareOutputUnit(); // stops first when still running
    HardwareOutputUnit(const HardwareOutputUnit&) = delete;
    HardwareOutputUnit& operator=(const HardwareOutputUnit&) = delete;

    // Opens the client, registers "out_left"/"out_right", activates it and connects
    // the ports: with outputChannels 1 only left to channel 0; otherwise channel i
    // and i + 1, i = firstChannel clamped to 0 … outputChannels − 2. Answers the
    // Dutch failure text, or none when it runs:
    //   "Geen audio-uitgang beschikbaar"        no JACK server answers
    //   "Kan interface niet kiezen (fout 19)"   the device has no playback ports (ENODEV)
    //   "Audio-uitgang niet aan te maken"       the server refused the client or its ports
    //   "Audio-uitgang niet te starten (fout N)" activation failed with JACK's code N
    // A refused port connection does not fail the start; it is answered by
    // channelMapError(). Starting a running unit stops it first.
    std::optional<QString> start(uint32_t deviceID, int outputChannels, int firstChannel,
                                 RenderFunction render, void* context);
    // "Kanaalroutering mislukt (fout N)" when connecting the ports failed at start.
    std::optional<QString> channelMapError() const { return channelMapFailure; }
    // Deactivates and closes the client; the render function is never called after.
    void stop();

    // The JACK client name asked for at the next start (default "Vorn"); JACK adds
    // a number when another client already has it, so clientName() can differ.
    void setName(const QString& name) { requestedName = name; }

    bool running() const;        // false after stop() and once the server went away
    QString clientName() const;  // the JACK client name, empty when not running
    double sampleRate() const;   // of the server, 0 when not running
    uint32_t bufferSize() const; // the server's period in frames, 0 when not running
    // Processor overloads (xruns) the server reported while this unit ran.
    uint64_t xrunCount() const;

private:
    struct Client;
    std::unique_ptr<Client> client;
    std::optional<QString> channelMapFailure;
    QString requestedName = QStringLiteral("Vorn");
};

} // namespace vorn
