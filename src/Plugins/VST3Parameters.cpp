/*
 * Carries parameter changes to the plug-in without allocating: a ring passes single edits between
 * two threads, and a fixed set of queues presents the changes of one block through the VST3
 * interfaces. The set is filled with add, which finds or claims a queue through queueFor and puts
 * a point in it; readers go through getParameterData and getPoint. The set has no locking, so
 * filling, reading and clearing it must not overlap between threads.
 */
#include "Plugins/VST3Parameters.h"

namespace vorn {

using namespace vst3;

bool ParamQueue::push(ParamID id, double value) noexcept {
    const uint32_t w = write.load(std::memory_order_relaxed);
    // The counters are never masked themselves, so their unsigned difference is the fill level
    // even after a wrap: write 3 and read 4294967295 give 4 waiting entries. The acquire ensures
    // that the consumer has copied a slot before it is reused.
    if (w - read.load(std::memory_order_acquire) >= capacity) return false;
    // Masking equals a modulo only because capacity is a power of two: counter 1025 lands in slot
    // 1.
    entries[w & (capacity - 1)] = {id, value};
    write.store(w + 1, std::memory_order_release); // the entry is stored before it is published
    return true;
}

bool ParamQueue::pop(ParamID& id, double& value) noexcept {
    const uint32_t r = read.load(std::memory_order_relaxed);
    if (r == write.load(std::memory_order_acquire)) return false;
    const Entry entry = entries[r & (capacity - 1)];
    read.store(r + 1, std::memory_order_release); // read before the slot is handed back
    id = entry.id;
    value = entry.value;
    return true;
}

namespace {

// Hands out self without adding a reference, since both classes that use it ignore counting.
template <typename Interface>
tresult answerSelf(Interface* self, const TUID interfaceID, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(interfaceID) || Interface::iid.matches(interfaceID)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace

tresult FixedValueQueue::queryInterface(const TUID interfaceID, void** obj) {
    return answerSelf<IParamValueQueue>(this, interfaceID, obj);
}

tresult FixedValueQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= pointCount) return kResultFalse;
    sampleOffset = offsets[size_t(index)];
    value = values[size_t(index)];
    return kResultOk;
}

tresult FixedValueQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) {
    if (pointCount == maximumPoints) {
        values[maximumPoints - 1] = value; // the newest value wins the last place
        index = maximumPoints - 1;
        return kResultOk;
    }
    offsets[size_t(pointCount)] = sampleOffset;
    values[size_t(pointCount)] = value;
    index = pointCount++;
    return kResultOk;
}

tresult FixedParamChanges::queryInterface(const TUID interfaceID, void** obj) {
    return answerSelf<IParameterChanges>(this, interfaceID, obj);
}

IParamValueQueue* FixedParamChanges::getParameterData(int32_t index) {
    return index >= 0 && index < count ? &queues[size_t(index)] : nullptr;
}

IParamValueQueue* FixedParamChanges::addParameterData(const ParamID& id, int32_t& index) {
    return queueFor(id, &index);
}

FixedValueQueue* FixedParamChanges::queueFor(ParamID id, int32_t* index) noexcept {
    for (int32_t i = 0; i < count; ++i)
        if (queues[size_t(i)].parameterId == id) {
            if (index) *index = i;
            return &queues[size_t(i)];
        }
    if (count == maximumQueues) return nullptr;
    // Queues in use fill the front of the array without gaps, so count is also the next free
    // index.
    FixedValueQueue& queue = queues[size_t(count)];
    queue.parameterId = id;
    queue.pointCount = 0;
    if (index) *index = count;
    ++count;
    return &queue;
}

void FixedParamChanges::add(ParamID id, double value) noexcept {
    if (FixedValueQueue* queue = queueFor(id, nullptr)) {
        int32_t ignored = 0;
        queue->addPoint(0, value, ignored);
    }
}

void FixedParamChanges::clear() noexcept {
    for (int32_t i = 0; i < count; ++i) queues[size_t(i)].pointCount = 0;
    count = 0;
}

} // namespace vorn
