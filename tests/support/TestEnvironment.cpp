#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace vorn::test {

namespace {

std::unique_ptr<QTemporaryDir> root;

void setFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

void TestEnvironment::prepare() {
    root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vorn-test-XXXXXX"));
    root->setAutoRemove(qEnvironmentVariableIsEmpty("VORN_KEEP_TEST_HOME"));
    const QString base = root->path();
    setFolder("HOME", base + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", base + QStringLiteral("/home/.config"));
    setFolder("XDG_DATA_HOME", base + QStringLiteral("/home/.local/share"));
    setFolder("XDG_STATE_HOME", base + QStringLiteral("/home/.local/state"));
    setFolder("XDG_CACHE_HOME", base + QStringLiteral("/home/.cache"));
    setFolder("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("TZ", "Europe/Amsterdam");
    tzset();
    // Window tests that started a virtual X display of their own keep it.
    const bool ownDisplay = qEnvironmentVariable("VORN_TEST_XVFB") == QLatin1String("1");
    if (!ownDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A D-Bus session of the developer's desktop must never be reached from a test. With an
    // X display at hand, D-Bus would launch a session of its own for it (which the window
    // system's accessibility bridge then waits for): there the session bus is switched off.
    if (ownDisplay) qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    else qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void TestEnvironment::cleanUp() { root.reset(); }

QString TestEnvironment::home() { return qEnvironmentVariable("HOME"); }

QString TestEnvironment::uniqueName(const QString& prefix) {
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(::getpid()).arg(counter++);
}

} // namespace vorn::test
