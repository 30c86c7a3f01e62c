#pragma once

#include "Audio/AudioMessage.h"
#include "Audio/Buses/AudioTap.h"
#include "Audio/Devices/HardwareInputUnit.h"
#include "Audio/RepeatingTimer.h"
#include "Core/EventQueue.h"
#include "Core/SerialQueue.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vorn {

// Records the presenter's spoken links: one channel of a chosen input device, heard
// on a capture unit of its own with a live level, written as a 24-bit stereo WAV (the
// channel on both sides) in "Vorn Playout/Voicetracks". Monitoring runs the unit and
// the meter; recording, only while monitoring, also writes a take, on the queue
// "Vorn voicetrack". Main thread, except the capture callback and the writer.
class VoiceRecorder : public QObject {
    Q_OBJECT
public:
    enum class RecordError { notMonitoring, busy, file };
    static QString description(RecordError error); // localised

    struct Take {
        QString path;
        double seconds = 0;
    };

    struct Options {
        RepeatingTimer::Factory meterTimer = RepeatingTimer::start; // 0.1 s
        QString unitName = QStringLiteral("voicetrack"); // its ports: "voicetrack in_left", …
    };

    static VoiceRecorder& shared();
    explicit VoiceRecorder(Options options);
    VoiceRecorder() : VoiceRecorder(Options()) {}
    ~VoiceRecorder() override;
    VoiceRecorder(const VoiceRecorder&) = delete;
    VoiceRecorder& operator=(const VoiceRecorder&) = delete;

    bool monitoring() const { return isMonitoring; }
    bool recording() const { return isRecording; }
    QString status() const { return statusText.shown(); }
    const AudioMessage& statusMessage() const { return statusText; }
    double level() const { return meterLevel; }     // dBFS, never below −100
    double seconds() const { return takeSeconds; }  // of the current or last take
    double sampleRate() const { return rate; }

    void startMonitoring();
    void stopMonitoring();
    // The new take's path, or why there is none.
    std::variant<QString, RecordError> startRecording(const QString& name);
    std::optional<Take> stopRecording();

    static QString folder();
    // "yyyy-MM-dd HH.mm.ss <name>", with "/", ":" and control characters of the name made
    // "-", the name cut between characters so that the take's file name, " (N)" and ".wav"
    // included, stays within 255 bytes.
    static QString baseName(const QDateTime& start, const QString& name);

signals:
    void monitoringChanged();
    void recordingChanged();
    void statusChanged();
    void levelChanged();
    void secondsChanged();

private:
    struct Writer;
    void startUnit();
    void reopenAtNewRate();
    void meterTick();
    void setStatus(const AudioMessage& message);
    void setMonitoring(bool on);
    void setRecording(bool on);
    void setSeconds(double value);
    static void captured(void* self, const float* left, const float* right, uint32_t frames) noexcept;

    bool isMonitoring = false;
    bool isRecording = false;
    AudioMessage statusText{"Uit"};
    double meterLevel = -90;
    double takeSeconds = 0;
    double rate = 48000;
    std::unique_ptr<HardwareInputUnit> unit;
    AudioTap tap;
    std::atomic<float> peak{0}; // the highest magnitude since the meter last looked
    RepeatingTimer::Handle meterTimer;
    Options options;
    std::optional<QString> takePath;
    bool serverLossSaid = false;
    AudioMessage runningStatus; // what the status says while the unit hears its channel
    std::unique_ptr<Writer> writer; // used on `writeQueue` only
    EventQueue writeQueue{QStringLiteral("Vorn voicetrack")};
    // Stopping a JACK client can take a moment: old units stop here, off the main thread.
    SerialQueue disposal{QStringLiteral("vorn.broadcast.voicetrack-disposal")};
};

} // namespace vorn
