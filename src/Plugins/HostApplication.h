#pragma once

#include "Plugins/VST3Interfaces.h"

#include <atomic>

namespace vorn {

namespace vst3 {

// The host context every component and controller is initialised with: it names the
// program "Vorn Playout" and makes the message and attribute-list objects that a
// component and its separate controller send each other.
class HostApplication final : public IHostApplication {
public:
    tresult queryInterface(const TUID interfaceID, void** obj) override;
    uint32_t addRef() override { return ++references; }
    uint32_t release() override;
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID interfaceID, void** obj) override;

private:
    std::atomic<uint32_t> references{1};
};

} // namespace vst3

// The one host context of the process, made on first use and never released.
vst3::FUnknown* host();

} // namespace vorn
