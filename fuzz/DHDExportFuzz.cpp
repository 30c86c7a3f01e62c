// Feeds arbitrary bytes as a console tool export: decoded as the import decodes a file,
// parsed, grouped, named and sent through the stored form and back.
#include "Console/DHDImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vorn::DHDExport parsed = vorn::DHDExport::parse(vorn::DHDExport::decodeText(bytes), QStringLiteral("f.dpx"));
    (void)parsed.groups();
    (void)parsed.namesByAddress();
    for (const auto& mixer : parsed.mixers)
        if (mixer.channels.isEmpty()) __builtin_trap();
    if (vorn::DHDExport::fromJson(parsed.toJson()) != parsed) __builtin_trap();
    return 0;
}
