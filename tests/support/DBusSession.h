#pragma once

#include <QtGlobal>

namespace vorn::test {

// A private D-Bus session bus for this test process: started when made, its
// address put into DBUS_SESSION_BUS_ADDRESS, stopped when destroyed.
class DBusSession {
public:
    DBusSession();
    ~DBusSession();
    DBusSession(const DBusSession&) = delete;
    DBusSession& operator=(const DBusSession&) = delete;
    void stop();

private:
    qint64 busPid = 0;
};

} // namespace vorn::test
