#pragma once

#include "Core/SerialQueue.h"
#include "Playout/Actions/SurfaceAction.h"
#include "Surfaces/HidDevice.h"
#include "Surfaces/StreamDeckModel.h"
#include "Surfaces/StreamDeckRenderer.h"
#include "Surfaces/XKeysModel.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <variant>

namespace vorn {

// One open keypad unit: its HID interface, the thread that reads its input reports,
// the serial queue every write to it runs on, and the caches of what it was last
// told. The caches and the held keys belong to the main thread and start empty at
// every opening.
class SurfaceDevice : public std::enable_shared_from_this<SurfaceDevice> {
public:
    using Kind = std::variant<XKeysModel, StreamDeckModel>;
    enum class ReportType { output, feature };
    struct Sizes {
        int input = 0; // as the interface declares them; raised to the minimums here
        int output = 0;
    };

    static constexpr int minimumInputSize = 8;
    static constexpr int minimumOutputSize = 35;

    SurfaceDevice(QString key, QString path, std::shared_ptr<HidDevice> device, Kind kind, QString product,
                  Sizes sizes);
    ~SurfaceDevice(); // waits for what is still queued
    SurfaceDevice(const SurfaceDevice&) = delete;
    SurfaceDevice& operator=(const SurfaceDevice&) = delete;

    const QString key;
    const QString path;
    const Kind kind;
    const QString product;
    const int outSize;
    const int bufferSize;

    QByteArray previous;                     // the last input report (X-keys)
    std::map<int, SurfaceAction> held;       // keys down, by key number, and what their press did
    std::map<int, std::pair<int, int>> leds; // the light pair last sent, by first-bank index
    std::map<int, KeyFace> faces;            // the face last queued, by key
    int shuttle = 0;

    const QString& modelName() const;

    // Queues one report. A report without id (0) is padded to outSize and written
    // behind a 0 byte; one with an id begins with it and goes out as it is.
    void send(QByteArray bytes, ReportType type, int reportID);
    // Queues work that talks to the unit, in order with the reports.
    void enqueue(std::function<void(HidDevice&)> work);

    // Reads input reports on a thread of its own and hands each, or the unit's loss,
    // to the main thread while this object lives.
    void startReading(std::function<void(const QByteArray&)> report, std::function<void()> lost);
    // After unplugging: the reader stops, and once the writes queued so far have run
    // the interface is closed. Afterwards `closed()` turns true.
    void retire();
    bool closed() const { return isClosed.load(); }

private:
    void readLoop(std::weak_ptr<SurfaceDevice> self);

    std::shared_ptr<HidDevice> device;
    std::function<void(const QByteArray&)> onReport;
    std::function<void()> onLost;
    std::atomic<bool> stopReading{false};
    std::atomic<bool> isClosed{false};
    std::thread reader;
    SerialQueue writeQueue;
};

} // namespace vorn
