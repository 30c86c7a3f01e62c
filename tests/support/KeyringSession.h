#pragma once

#include <QProcess>
#include <memory>

namespace vorn::test {

// A private D-Bus session with gnome-keyring's Secret Service, unlocked, in the
// test's own HOME. Started on first use; stopped at process end.
class KeyringSession {
public:
    static KeyringSession& shared();
    ~KeyringSession();
    void stop(); // for tests of what happens when no keyring is reachable

private:
    KeyringSession();
    qint64 busPid = 0;
    std::unique_ptr<QProcess> keyring;
};

} // namespace vorn::test
