#pragma once

#include "support/DBusSession.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <memory>

namespace vorn::test {

// A private D-Bus session with gnome-keyring's Secret Service, unlocked, in the
// test's own HOME. Started on first use; stopped at process end.
class KeyringSession {
public:
    static KeyringSession& shared();
    ~KeyringSession();
    void stop(); // for tests of what happens when no keyring is reachable
    // The daemon alone stops; the bus stays, so the next use starts a locked daemon
    // through D-Bus activation, as a desktop whose keyring was stopped does.
    void stopDaemon();
    // The daemon stops and the keyrings it kept are deleted, so the next use starts one
    // through D-Bus activation that holds no keyring at all, as a desktop whose keyring
    // daemon was gone at start gets.
    void forgetKeyrings();
    // An unlocked daemon again, in place of one that activation may have started.
    void startDaemon();
    // SIGSTOP and SIGCONT of our daemon: it keeps its name on the bus and answers nothing;
    // once resumed, it has answered what came meanwhile.
    void pauseDaemon();
    void resumeDaemon();
    // What the keyring holds for these attributes, as `secret-tool lookup` reads it: the
    // program's own peer, not our keychain code.
    static QByteArray lookup(const QStringList& attributes);

private:
    KeyringSession();
    DBusSession bus;
    std::unique_ptr<QProcess> keyring;
};

} // namespace vorn::test
