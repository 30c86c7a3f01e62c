/*
 * Lets a test play both ends of a HID connection. The backend lists the interfaces a test filled
 * in and opens devices on them; whoever called open owns the device, while the test finds it again
 * by path. Within a device one mutex guards the queue, the log and both flags, so a read or write
 * can block on one thread while the test acts from another.
 */
#pragma once

// A keypad in memory, since no test may need a USB device: it records what is written
// to it and hands out the input reports a test queues.
#include "Surfaces/HidDevice.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn::test {

class MemoryHidDevice : public HidDevice {
public:
    struct Written {
        bool feature = false;
        QByteArray bytes;
    };

    explicit MemoryHidDevice(std::shared_ptr<std::atomic<int>> closes) : closeCount(std::move(closes)) {}
    ~MemoryHidDevice() override { ++*closeCount; }

    // Returns -1 once unplugged, 0 when the timeout passes without a report, otherwise the number
    // of bytes copied. One call uses up one report: for a 64-byte report and size 8 it returns 8
    // and the other 56 bytes are lost.
    int read(unsigned char* data, size_t size, int timeoutMilliseconds) override {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                      [this] { return gone || !input.empty(); });
        // Tested before the queue, so reports still waiting at an unplug are not delivered.
        if (gone) return -1;
        if (input.empty()) return 0;
        const QByteArray report = input.front();
        input.pop_front();
        const size_t length = std::min(size, size_t(report.size()));
        std::copy_n(report.constData(), length, reinterpret_cast<char*>(data));
        return int(length);
    }
    int write(const QByteArray& report) override { return record(false, report); }
    int sendFeature(const QByteArray& report) override { return record(true, report); }

    void press(const QByteArray& report) {
        std::lock_guard lock(mutex);
        input.push_back(report);
        wake.notify_all();
    }
    void unplug() {
        std::lock_guard lock(mutex);
        gone = true;
        wake.notify_all();
    }
    std::vector<Written> written() const {
        std::lock_guard lock(mutex);
        return log;
    }
    size_t writeCount() const {
        std::lock_guard lock(mutex);
        return log.size();
    }
    // Held inside write until released, to unplug a unit in the middle of a write.
    void holdWrites(bool value) {
        std::lock_guard lock(mutex);
        holding = value;
        wake.notify_all();
    }

private:
    int record(bool feature, const QByteArray& bytes) {
        std::unique_lock lock(mutex);
        // Waits without a timeout and looks at holding alone, so unplug does not free a held
        // write. To fail a write midway, call holdWrites(true), let the write start, unplug, then
        // call holdWrites(false): the write returns -1 and logs nothing.
        wake.wait(lock, [this] { return !holding; });
        if (gone) return -1;
        log.push_back({feature, bytes});
        return int(bytes.size());
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> input;
    std::vector<Written> log;
    bool gone = false;
    bool holding = false;
    std::shared_ptr<std::atomic<int>> closeCount;
};

class MemoryHidBackend : public HidBackend {
public:
    std::vector<HidInterface> enumerate(const std::vector<int>& vendorIDs) override {
        ++enumerations;
        std::vector<HidInterface> listed;
        for (const HidInterface& interface : interfaces)
            if (std::find(vendorIDs.begin(), vendorIDs.end(), interface.vendorID) != vendorIDs.end())
                listed.push_back(interface);
        return listed;
    }
    Opened open(const HidInterface& interface) override {
        // Counted before the failure check, so refused opens count too. An entry in failures stays
        // in force until the test erases it.
        ++opens[interface.path];
        if (const auto failure = failures.find(interface.path); failure != failures.end())
            return {nullptr, failure->second};
        auto device = std::make_shared<MemoryHidDevice>(closes);
        devices[interface.path] = device;
        return {device, 0};
    }

    std::shared_ptr<MemoryHidDevice> device(const QString& path) const {
        const auto found = devices.find(path);
        return found == devices.end() ? nullptr : found->second.lock();
    }

    std::vector<HidInterface> interfaces;
    std::map<QString, int> failures; // errno of the next opens of a path
    std::map<QString, int> opens;
    // Weak, so the backend keeps no device alive: closes goes up when the last outside owner lets
    // go, and device() then returns null.
    std::map<QString, std::weak_ptr<MemoryHidDevice>> devices;
    std::shared_ptr<std::atomic<int>> closes = std::make_shared<std::atomic<int>>(0);
    int enumerations = 0;
};

// Keeps the main loop turning until the condition holds.
template <typename Condition> bool turnUntil(Condition condition, int milliseconds = 5000) {
    for (int waited = 0; waited < milliseconds; waited += 2) {
        QCoreApplication::processEvents();
        if (condition()) return true;
        QThread::msleep(2);
    }
    return condition();
}

} // namespace vorn::test
