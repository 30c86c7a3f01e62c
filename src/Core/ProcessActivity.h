#pragma once

#include <QString>
#include <optional>

namespace vorn {

// Keeps the machine from idling and sleeping for as long as it lives: a block
// lock of the login manager (sleep and idle) and an inhibit of the desktop's
// screen saver, each on its own D-Bus; whichever is not there is left out.
class ProcessActivity {
public:
    ProcessActivity(const QString& application, const QString& reason);
    ~ProcessActivity();
    ProcessActivity(const ProcessActivity&) = delete;
    ProcessActivity& operator=(const ProcessActivity&) = delete;

    bool holdsSleepLock() const { return sleepLock >= 0; }
    bool holdsScreenSaver() const { return screenSaverCookie.has_value(); }

private:
    int sleepLock = -1; // the login manager keeps its lock while this descriptor is open
    std::optional<unsigned> screenSaverCookie;
};

} // namespace vorn
