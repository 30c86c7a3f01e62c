/*
 * Lets bytes in memory be read and written through VST3's stream interface. One position serves
 * both reading and writing, so a stream just written must be sought back before its bytes can be
 * read; a non-null wrapped pointer marks the read-only form.
 */
#include "Plugins/MemoryStream.h"

#include <algorithm>
#include <limits>

namespace vorn::vst3 {

namespace {

// A stream never grows beyond what a state of reasonable size needs.
constexpr int64_t maximumSize = int64_t(1) << 30;

} // namespace

// A negative size or null bytes count as 0 bytes. wrapped must end up non-null, or data and write
// would take the stream for a growing one.
MemoryStream::MemoryStream(const void* bytes, int64_t size)
    : wrapped(static_cast<const char*>(bytes)), wrappedSize(bytes ? std::max<int64_t>(0, size) : 0) {
    // A stream over no bytes still needs a valid address to read from.
    if (!wrapped) wrapped = "";
}

tresult MemoryStream::queryInterface(const TUID interfaceID, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(interfaceID) || IBStream::iid.matches(interfaceID)) {
        addRef();
        *obj = static_cast<IBStream*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
    // The position may lie past the end, which leaves nothing to read. A short read still
    // succeeds: with 10 bytes and position 8, asking for 4 gives 2.
    const int64_t available = std::max<int64_t>(0, size() - position);
    const int32_t count = int32_t(std::min<int64_t>(numBytes, available));
    if (count > 0) std::memcpy(buffer, data() + position, size_t(count));
    position += count;
    if (numBytesRead) *numBytesRead = count;
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (wrapped) return kResultFalse;
    if (numBytes < 0 || (numBytes > 0 && !buffer)) return kInvalidArgument;
    const int64_t end = position + numBytes;
    if (end > maximumSize) return kOutOfMemory;
    // Writing past the end fills the gap with zeros: 4 bytes held, position 10 and 2 bytes written
    // give 12, with 4 to 9 zero.
    if (end > int64_t(owned.size())) owned.resize(size_t(end));
    if (numBytes > 0) std::memcpy(owned.data() + position, buffer, size_t(numBytes));
    position = end;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result) {
    int64_t base = 0;
    switch (mode) {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = position; break;
    case kIBSeekEnd: base = size(); break;
    default: return kInvalidArgument;
    }
    // base is never negative, so only a positive pos can overflow, which is tested before adding.
    // A refused seek leaves the position alone.
    if ((pos > 0 && base > std::numeric_limits<int64_t>::max() - pos) || base + pos < 0) return kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos) {
    if (!pos) return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

} // namespace vorn::vst3
