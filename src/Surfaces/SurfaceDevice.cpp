#include "Surfaces/SurfaceDevice.h"

#include "Core/MainThread.h"
#include "Core/Product.h"

#include <algorithm>
#include <vector>

namespace vorn {

namespace {
// How long one read waits, and so how soon a stopped reader notices.
constexpr int readMilliseconds = 100;
} // namespace

SurfaceDevice::SurfaceDevice(QString key, QString path, std::shared_ptr<HidDevice> device, Kind kind,
                             QString product, Sizes sizes)
    : key(std::move(key)), path(std::move(path)), kind(std::move(kind)), product(std::move(product)),
      outSize(std::max(sizes.output, minimumOutputSize)), bufferSize(std::max(sizes.input, minimumInputSize)),
      device(std::move(device)),
      writeQueue(Product::bundleIdentifier + QStringLiteral(".surface.") + this->key) {}

SurfaceDevice::~SurfaceDevice() {
    stopReading = true;
    writeQueue.sync([] {});
    if (reader.joinable()) reader.join();
}

const QString& SurfaceDevice::modelName() const {
    return std::visit([](const auto& model) -> const QString& { return model.name; }, kind);
}

void SurfaceDevice::send(QByteArray bytes, ReportType type, int reportID) {
    if (reportID == 0) {
        if (bytes.size() < outSize) bytes.append(QByteArray(outSize - bytes.size(), '\0'));
        bytes.prepend('\0');
    }
    enqueue([bytes = std::move(bytes), type](HidDevice& unit) {
        // Results are not looked at: a lost report is mended by the next change.
        if (type == ReportType::feature) unit.sendFeature(bytes);
        else unit.write(bytes);
    });
}

void SurfaceDevice::enqueue(std::function<void(HidDevice&)> work) {
    // The interface itself, not this object, is what the work keeps: the object owns
    // the queue and must not end on the queue's own thread.
    writeQueue.async([unit = device, work = std::move(work)] {
        if (unit) work(*unit);
    });
}

void SurfaceDevice::startReading(std::function<void(const QByteArray&)> report, std::function<void()> lost) {
    onReport = std::move(report);
    onLost = std::move(lost);
    reader = std::thread([this, self = weak_from_this()] { readLoop(self); });
}

void SurfaceDevice::readLoop(std::weak_ptr<SurfaceDevice> self) {
    std::vector<unsigned char> buffer(static_cast<size_t>(bufferSize));
    while (!stopReading) {
        const int length = device->read(buffer.data(), buffer.size(), readMilliseconds);
        if (length < 0) {
            MainThread::post([self] {
                if (const auto unit = self.lock(); unit && unit->onLost) unit->onLost();
            });
            return;
        }
        if (length == 0) continue;
        QByteArray bytes(reinterpret_cast<const char*>(buffer.data()), length);
        MainThread::post([self, bytes = std::move(bytes)] {
            if (const auto unit = self.lock(); unit && unit->onReport && !unit->stopReading)
                unit->onReport(bytes);
        });
    }
}

void SurfaceDevice::retire() {
    stopReading = true;
    writeQueue.async([this] {
        if (reader.joinable()) reader.join();
        device.reset(); // the last holder: the interface closes here
        isClosed = true;
    });
}

} // namespace vorn
