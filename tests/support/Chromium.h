#pragma once

#include <QByteArray>
#include <QUrl>

namespace vorn::test {

// Headless Chromium as a real browser for the program's web pages. It loads a page,
// runs its scripts for a stretch of virtual time (network fetches hold that clock) and
// hands back the document as it then stands. The test's event loop keeps running, so
// a server in the test process answers meanwhile.
class Chromium {
public:
    static QByteArray dumpDom(const QUrl& url, int virtualTimeMs = 3000);
};

} // namespace vorn::test
