#pragma once

#include "Audio/AudioMessage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

struct RunningUnit;

// What the output and the capture units share: a pair of ports on the program's one
// JACK client, connected to a device's ports, and the owner's function, which the
// client's process callback calls each period (RunningUnits). The server's rate is
// watched and its loss survived: once a server answers again the ports and their
// connections are back as they were. A rate that changes under a running unit
// silences it at once and tells the owner.
class HardwareUnit {
public:
    enum class Direction { output, input };
    // The process thread, with this period's buffers of our two ports (at most
    // maximumFrames at a time). Real-time: no allocation, no blocking lock, no Qt.
    using ProcessFunction = void (*)(void* context, float* left, float* right, uint32_t frames) noexcept;
    // JACK's notification thread (not real-time): the server runs at another rate
    // now and the unit no longer calls its process function.
    using RateChangeFunction = void (*)(void* context, double sampleRate);

    static constexpr uint32_t maximumFrames = 8192;

    // The Dutch failure texts of one kind of unit.
    struct Texts {
        const char* noServer;      // no JACK server answers
        const char* noDevice;      // the device has no such ports; %1 the code, %2 the device name
        const char* notCreated;    // the server refused the ports
        const char* channelFailed; // a port connection was refused; %1 the code
    };

    struct Link {
        int ourPort;       // 0 left, 1 right
        int deviceChannel; // index into the device's ports
    };

    HardwareUnit(Direction direction, Texts texts, QString portLeft, QString portRight);
    ~HardwareUnit(); // stops first when still running
    HardwareUnit(const HardwareUnit&) = delete;
    HardwareUnit& operator=(const HardwareUnit&) = delete;

    // Registers the ports, named after `name` ("<name> <port>"; a name in use gets
    // "-2", "-3" …), makes the links and lists the unit for the process callback.
    // Starting a running unit stops it first. A refused link does not fail the
    // start; it is answered by channelMapError(). A server that does not answer within
    // JackConnection::answerLimit is answered like no server.
    std::optional<AudioMessage> start(const QString& name, uint32_t deviceID, const QList<Link>& links,
                                      ProcessFunction process, void* context);
    // start() without waiting for the server: the calls run on a queue of their own,
    // in the order asked, and `started` gets start()'s answer on the main thread once
    // they came back. Until then the unit does not run. Main thread only; stop() and
    // the destructor wait for a start under way (no longer than a start would) and
    // take back what it registered, and then `started` is not called.
    using Started = std::function<void(std::optional<AudioMessage> failure)>;
    void startInBackground(const QString& name, uint32_t deviceID, const QList<Link>& links,
                           ProcessFunction process, void* context, Started started);
    bool starting() const { return bool(background); }
    // Main thread: waits for a start under way and takes its answer as start() would
    // (channelMapError(), running()); its `started` is not called then.
    void waitForStart();
    std::optional<AudioMessage> channelMapError() const { return channelMapFailure; }
    // The process function is never called after this (an output unit gets a period
    // of silence first); the ports go on the server-call thread, waited for as
    // JackConnection::close() does.
    void stop();
    // Called once per rate change, on JACK's thread; set before start.
    void setRateChangeHandler(RateChangeFunction handler, void* context);
    // Main thread. Gives this unit's ports to `next`: its next start under the same
    // name connects them to its device instead of registering others, so they keep
    // their names and what other programs connected to them. This unit is stopped
    // from here on (its process and rate functions are never called again); the ports
    // stay silent until then, and go as at a stop when `next` stops first.
    void handOverTo(HardwareUnit& next);

    bool running() const;          // false after stop() and while the server is away
    QStringList portNames() const; // the two ports' full names; empty when not running
    double sampleRate() const;   // of the server, 0 when not running
    uint32_t bufferSize() const; // the server's period in frames, 0 when not running
    uint64_t xrunCount() const;  // processor overloads the server reported while this unit ran
    bool rateChanged() const;    // the server's rate changed under this unit: it is silent

private:
    struct Background;
    std::shared_ptr<RunningUnit> newUnit(const QString& name, ProcessFunction process, void* context) const;
    std::optional<AudioMessage> take(std::shared_ptr<RunningUnit> started, std::optional<AudioMessage> failure,
                                     std::optional<AudioMessage> channelMap);
    std::optional<AudioMessage> settleBackground();

    Direction direction;
    Texts texts;
    QString sideNames[2];                    // "out_left"/"out_right" or "in_left"/"in_right"
    std::shared_ptr<RunningUnit> unit;       // shared with an unregistration that may come later than stop()
    std::shared_ptr<RunningUnit> handedOver; // another unit's ports, for the next start
    std::shared_ptr<Background> background;  // a start under way
    std::optional<AudioMessage> channelMapFailure;
    RateChangeFunction rateHandler = nullptr;
    void* rateContext = nullptr;
};

} // namespace vorn
