#pragma once

#include <QString>

namespace vorn::test {

// Gives the test process its own HOME and XDG folders before Qt starts, so no test
// touches a real user's settings, keyring, logs or music folder.
class TestEnvironment {
public:
    static void prepare();
    static void cleanUp();
    static QString home();
    static QString uniqueName(const QString& prefix); // unique across parallel test processes
};

} // namespace vorn::test
