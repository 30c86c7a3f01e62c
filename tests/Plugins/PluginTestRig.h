#pragma once

// A plug-in manager on buses of its own that nothing pulls: the tests run audio
// through the chain each bus was handed, sample by sample.
#include "Audio/Buses/OutputBus.h"
#include "Core/AppLog.h"
#include "Core/KeptCopy.h"
#include "Core/Settings.h"
#include "Plugins/LV2AudioUnit.h"
#include "Plugins/PluginLoadingMarker.h"
#include "Plugins/PluginManager.h"
#include "Plugins/PluginScanner.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vorn::test {

inline const QString ampURI = QStringLiteral("http://lv2plug.in/plugins/eg-amp");
inline const QString limiterURI = QStringLiteral("http://gareus.org/oss/lv2/dpl#stereo");

inline PluginInfo amp() { return {PluginKind::lv2, ampURI, {}, QStringLiteral("Simple Amplifier"), {}}; }
inline PluginInfo limiter() {
    return {PluginKind::lv2, limiterURI, {}, QStringLiteral("x42-dpl - Digital Peak Limiter Stereo"), {}};
}

// A scan loads every plug-in it finds: seconds here, several times that on a machine
// that builds and tests other things at the same time.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The log lines written since it was made (the log of a test binary holds every test's lines).
class LogWatch {
public:
    LogWatch() {
        QCoreApplication::processEvents();
        const auto& lines = AppLog::shared().lines();
        if (!lines.isEmpty()) after = lines.last().id;
    }
    QStringList lines() const {
        QCoreApplication::processEvents();
        QStringList texts;
        const auto& all = AppLog::shared().lines();
        qsizetype start = 0;
        for (qsizetype i = all.size() - 1; !after.isNull() && i >= 0; --i)
            if (all[i].id == after) {
                start = i + 1;
                break;
            }
        for (qsizetype i = start; i < all.size(); ++i) texts << all[i].text;
        return texts;
    }
    bool has(const QString& text) const { return lines().contains(text); }
    int count(const QString& part) const {
        int n = 0;
        for (const QString& line : lines()) n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    QUuid after;
};

// Every case starts as a first launch: no stored chains, cache or marker.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& key : {PluginManager::Keys::chains, PluginManager::Keys::scanCache,
                                   KeptCopy::name(PluginManager::Keys::chains),
                                   KeptCopy::name(PluginManager::Keys::chains, 2)})
            Settings::remove(key);
        QFile::remove(PluginLoadingMarker::path());
    }
    LogWatch log;
};

// An LV2 unit's control input by its symbol.
inline void setControl(EffectUnit& unit, const char* symbol, float value) {
    auto& lv2 = dynamic_cast<LV2AudioUnit&>(unit);
    for (const auto& port : lv2.ports())
        if (port.symbol == QLatin1String(symbol)) lv2.writeControl(port.index, value);
}

inline float control(EffectUnit& unit, const char* symbol) {
    auto& lv2 = dynamic_cast<LV2AudioUnit&>(unit);
    for (const auto& port : lv2.ports())
        if (port.symbol == QLatin1String(symbol)) return lv2.controlValue(port.index);
    return NAN;
}

class ManagerRig {
public:
    explicit ManagerRig(std::function<void(PluginManager::Hooks&)> adjust = {}) {
        // The system's VST3 folders are not this test's business.
        PluginScanner::setVST3Folders(QStringList{TestEnvironment::home() + QStringLiteral("/no-vst3")});
        for (const BusID id : allBusIDs()) buses[id] = std::make_unique<OutputBus>(id);
        PluginManager::Hooks hooks;
        hooks.bus = [this](BusID id) { return buses.count(id) ? buses.at(id).get() : nullptr; };
        hooks.safeStart = [this] { return safe; };
        hooks.altHeld = [] { return false; };
        hooks.programmeRate = [] { return 0.0; };
        if (adjust) adjust(hooks);
        manager = std::make_unique<PluginManager>(std::move(hooks));
    }
    ~ManagerRig() {
        manager.reset();
        QCoreApplication::processEvents();
    }

    // Started, with every chain loaded and connected and the first scan done.
    void start() {
        int connects = 0;
        const auto watch = QObject::connect(manager.get(), &PluginManager::connected, [&] { ++connects; });
        manager->start();
        int targets = 0;
        for (const auto& [target, chain] : manager->chains()) targets += chain.empty() ? 0 : 1;
        EXPECT_TRUE(waitFor([&] { return connects >= targets && !manager->scanning(); }));
        QObject::disconnect(watch);
    }
    // Runs `action` and waits for the connect of `target` that ends it.
    bool connects(const PluginTarget& target, const std::function<void()>& action) {
        bool done = false;
        const auto watch = QObject::connect(manager.get(), &PluginManager::connected,
                                            [&](const PluginTarget& which) { done = done || which == target; });
        action();
        const bool result = waitFor([&] { return done; });
        QObject::disconnect(watch);
        return result;
    }
    const PluginSlot& slot(const PluginTarget& target, size_t index) { return manager->chains().at(target).at(index); }
    OutputBus& bus(BusID id) { return *buses.at(id); }

    bool safe = false;
    std::map<BusID, std::unique_ptr<OutputBus>> buses;
    std::unique_ptr<PluginManager> manager;
};

// Runs a stereo block through the chain a bus was handed; no chain leaves it as it is.
inline void renderBus(OutputBus& bus, std::vector<float>& left, std::vector<float>& right) {
    if (bus.chain()) bus.chain()->process(left.data(), right.data(), int64_t(left.size()));
}

inline std::vector<float> testSignal(size_t frames) {
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = 0.8f * std::sin(float(i) * 0.05f);
    return samples;
}

} // namespace vorn::test
