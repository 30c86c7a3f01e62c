#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include "Core/EventQueue.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class ProcessedOutput;
class ProgramInput;
class StereoTool;
class StreamEffects;
class StreamMonitor;

// Sends the station's programme to an Icecast or Shoutcast server as a source stream:
// a TCP connection, an HTTP/1.1 PUT head with Basic authorization and Icecast-style
// headers, a short wait for the answer, then raw ADTS-framed AAC for as long as the
// connection lives, connecting again 5 s after any failure. The audio comes from the
// programme input's stream tap (through the Stereo Tool stream chain) or from the
// processed output's, always through the stream plug-ins, and also goes to the
// stream monitor and the programme meter's stream source; while nothing is sent, a
// 20 ms pump keeps that path running for those two.
//
// All of it runs on the thread "Vorn encoder" with its own event loop, which owns the
// connection and the timers; phase, sentBytes and liveSince change on the main thread.
class StreamEncoder : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { waiting, off, connecting, live };
        Kind kind = Kind::off;
        QString reason; // waiting: why, as the user reads it
        static Phase waiting(const QString& why) { return {Kind::waiting, why}; }
        bool operator==(const Phase&) const = default;
    };

    // What the stream path reads of the programme chain below it.
    struct Chain {
        ProgramInput* input = nullptr;
        ProcessedOutput* processed = nullptr;
        StereoTool* tool = nullptr;
        StreamEffects* effects = nullptr;
        StreamMonitor* monitor = nullptr; // hears every block of the stream path
        // Whether the programme input captures; empty: the input's own answer.
        std::function<bool()> capturing;
    };

    static StreamEncoder& shared();
    // The mount point a connection sends to while "enc.mount" is absent: the title
    // server's "stream.mount", else "/stream"; with a leading "/" either way.
    static QString fallbackMount();
    explicit StreamEncoder(Chain chain);
    ~StreamEncoder() override;
    StreamEncoder(const StreamEncoder&) = delete;
    StreamEncoder& operator=(const StreamEncoder&) = delete;

    // Each hands its work to the encoder's thread and returns at once.
    void start();
    void stop();
    void restart();
    void updateMonitorPump();
    // The programme input's capture may have started or stopped (its status changed).
    void inputChanged();

    // Main thread.
    const Phase& phase() const { return currentPhase; }
    qint64 sentBytes() const { return sent; }
    const std::optional<QDateTime>& liveSince() const { return live; }

signals:
    void phaseChanged();
    void sentBytesChanged();
    void liveSinceChanged();

private:
    class Link;
    friend class Link;
    void publishPhase(const Phase& phase);
    void publishEnd(const Phase& phase);
    void publishSentBytes(qint64 bytes);

    Phase currentPhase;
    qint64 sent = 0;
    std::optional<QDateTime> live;
    EventQueue queue;
    std::unique_ptr<Link> link; // used on `queue` only
};

} // namespace vorn
