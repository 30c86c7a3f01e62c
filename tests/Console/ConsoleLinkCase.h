#pragma once

// The console link's test cases: each starts with nothing of the link stored and ON AIR.
#include "Console/DHDControl.h"
#include "Core/KeptCopy.h"
#include "Core/OnAir.h"
#include "Core/Settings.h"
#include "Playout/StationTestRig.h"
#include "PtyConsole.h"
#include "support/ConsolePrinters.h"

#include <gtest/gtest.h>

namespace vorn::test {

using Bytes = std::vector<uint8_t>;

// Logic 5 switched on, from the default identifier in the RM3200D layout.
inline const Bytes logic5On{0x02, 0x31, 0x0A, 0x2E, 0x0A, 0x20, 0x0A, 0x20,
                            0x0A, 0x20, 0x0A, 0x25, 0x0A, 0x21, 0x52, 0x03};

// Each case starts with nothing of the console link stored.
class ConsoleLink : public ::testing::Test {
protected:
    using Keys = DHDControl::Keys;
    void SetUp() override {
        for (const QString& key : {Keys::enabled, Keys::port, Keys::model, Keys::transport, Keys::host,
                                   Keys::apiTLS, Keys::apiMixer, Keys::logicID, Keys::mappings, Keys::outputs,
                                   Keys::links, Keys::exportData, Keys::exportMixer})
            for (const QString& variant :
                 {key, KeptCopy::name(key), KeptCopy::name(key, 2), KeptCopy::name(key, 3)})
                Settings::remove(variant);
        OnAir::shared().setIsOn(true);
    }
    std::unique_ptr<DHDControl> make(StationRig* rig = nullptr, QString deviceRoot = QStringLiteral("/dev")) {
        DHDControl::Options options;
        if (rig) options.station = [rig]() -> Station& { return *rig->station; };
        options.deviceRoot = std::move(deviceRoot);
        return std::make_unique<DHDControl>(options);
    }
    // The monitor lines without their time stamps.
    static QStringList texts(const DHDControl& control) {
        QStringList lines;
        for (const QString& line : control.monitor()) lines << line.mid(14);
        return lines;
    }
    // A link on the console end of a pty pair.
    std::unique_ptr<DHDControl> openOn(PtyConsole& console, StationRig* rig = nullptr) {
        auto control = make(rig);
        control->setPortPath(console.path());
        control->setEnabled(true);
        return control;
    }
    static DHDMapping row(int logic, const char* on, const char* off = "") {
        DHDMapping mapping;
        mapping.logic = logic;
        mapping.onAction = QString::fromLatin1(on);
        mapping.offAction = QString::fromLatin1(off);
        return mapping;
    }
};

} // namespace vorn::test
