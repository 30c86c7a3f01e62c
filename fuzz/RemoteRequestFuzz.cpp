// Feeds arbitrary bytes to the remote-control server's request head parser, as the
// server hands it over: every byte before the first CR LF CR LF, at most 64 KB.
#include "Surfaces/RemoteRequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto request = vorn::RemoteRequest::parse(head);
    if (!request) return 0;
    (void)request->isCrossSite();
    (void)request->header(QStringLiteral("host"));
    (void)request->queryItem(QStringLiteral("pin"));
    return 0;
}
