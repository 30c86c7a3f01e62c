// Treats arbitrary bytes as a whole audio file and runs the own parser over it (not
// TagLib: that is not ours to fuzz). The file lives in memory behind a descriptor, so
// the parser reads it with the same positioned reads it uses on disk.
#include "Library/FileTagParser.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("vorn-fuzz-tag", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0) std::abort();
        done += std::size_t(wrote);
    }
    vorn::FileTagParser::Handle handle(fd);
    const auto tags = vorn::FileTagParser::parseOwn(handle);
    (void)tags;
    return 0;
}
