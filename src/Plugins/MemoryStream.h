#pragma once

#include "Plugins/VST3Interfaces.h"

#include <atomic>
#include <vector>

namespace vorn::vst3 {

// The stream state bytes move through: either a growing buffer of its own that a
// plug-in writes its state into, or given bytes that a plug-in reads its state from
// (wrapped, not copied; such a stream refuses writes). Lives on the caller's stack
// for the length of one call: counting references never deletes it.
class MemoryStream final : public IBStream {
public:
    MemoryStream() = default;
    MemoryStream(const void* bytes, int64_t size);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    const char* data() const { return wrapped ? wrapped : owned.data(); }
    int64_t size() const { return wrapped ? wrappedSize : int64_t(owned.size()); }

    tresult queryInterface(const TUID interfaceID, void** obj) override;
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

private:
    std::vector<char> owned;
    const char* wrapped = nullptr;
    int64_t wrappedSize = 0;
    int64_t position = 0;
    std::atomic<uint32_t> references{1};
};

} // namespace vorn::vst3
