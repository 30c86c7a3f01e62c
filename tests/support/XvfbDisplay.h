#pragma once

#include <QList>
#include <QSize>

namespace vorn::test {

// A virtual X display of the test process's own, for window tests that need a real window
// system (the web view, placement on screens). Started from a static initialiser of the
// test file, before the application object exists; the server ends with the process.
class XvfbDisplay {
public:
    // One X screen per size (24-bit). Points DISPLAY at it and the Qt platform at xcb, which
    // the test environment then keeps.
    static void start(const QList<QSize>& screens);
    static bool running();
};

} // namespace vorn::test
