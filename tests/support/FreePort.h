#pragma once

#include <QtGlobal>

namespace vorn::test {

// A port nothing listens on, for a server a test starts later. It lies below the
// range the kernel hands out to outgoing connections, so another test's client
// cannot take it between the choice and the listen.
quint16 freePort();

} // namespace vorn::test
