#pragma once

#include <QList>
#include <QSize>

namespace vorn::test {

// A virtual X display of the test process's own, for window tests that need a real window
// system (the web view, placement on screens). A test file asks for it from a static
// initialiser; the test main starts it before the application object exists, unless the
// program only lists its tests. The server ends with the process.
class XvfbDisplay {
public:
    // One X screen per size (24-bit).
    static bool want(const QList<QSize>& screens);
    // Starts what was wanted and points DISPLAY at it and the Qt platform at xcb, which the
    // test environment then keeps.
    static void startIfWanted(int argc, char** argv);
    static bool running();
};

} // namespace vorn::test
