#pragma once

#include "Plugins/VST3Interfaces.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vorn {

// Parameter changes from a plug-in's editor to the render thread: a lock-free
// single-producer single-consumer ring of 1024 changes. The producer is the thread
// the plug-in reports edits on, the consumer the render thread.
class ParamQueue {
public:
    static constexpr uint32_t capacity = 1024;
    bool push(vst3::ParamID id, double value) noexcept; // false: full, the change is dropped
    bool pop(vst3::ParamID& id, double& value) noexcept; // false: empty

private:
    struct Entry {
        vst3::ParamID id = 0;
        double value = 0;
    };
    std::array<Entry, capacity> entries{};
    std::atomic<uint32_t> write{0};
    std::atomic<uint32_t> read{0};
};

// The changes of one parameter within one block, without allocation: at most 16
// points, the 16th overwritten by later ones. Owned by its FixedParamChanges, so
// counting references does nothing.
class FixedValueQueue final : public vst3::IParamValueQueue {
public:
    static constexpr int32_t maximumPoints = 16;

    vst3::tresult queryInterface(const vst3::TUID interfaceID, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::ParamID getParameterId() override { return parameterId; }
    int32_t getPointCount() override { return pointCount; }
    vst3::tresult getPoint(int32_t index, int32_t& sampleOffset, vst3::ParamValue& value) override;
    vst3::tresult addPoint(int32_t sampleOffset, vst3::ParamValue value, int32_t& index) override;

    vst3::ParamID parameterId = 0;
    int32_t pointCount = 0;
    std::array<int32_t, maximumPoints> offsets{};
    std::array<double, maximumPoints> values{};
};

// The input parameter changes handed to the plug-in with every block: at most 128
// parameters, without allocation.
class FixedParamChanges final : public vst3::IParameterChanges {
public:
    static constexpr int32_t maximumQueues = 128;

    vst3::tresult queryInterface(const vst3::TUID interfaceID, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int32_t getParameterCount() override { return count; }
    vst3::IParamValueQueue* getParameterData(int32_t index) override;
    vst3::IParamValueQueue* addParameterData(const vst3::ParamID& id, int32_t& index) override;

    // One change at sample offset 0; a change for a 129th parameter is dropped.
    void add(vst3::ParamID id, double value) noexcept;
    void clear() noexcept; // every queue in use emptied, then none in use

private:
    FixedValueQueue* queueFor(vst3::ParamID id, int32_t* index) noexcept;
    std::array<FixedValueQueue, maximumQueues> queues;
    int32_t count = 0;
};

} // namespace vorn
