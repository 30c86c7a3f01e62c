// The program installed to a prefix as a Linux program is: `cmake --install` into a folder
// of the test's own, and a copy of this test program beside the installed one, started
// with the desktop's default data folders, finds the icon there.
#include "App/VornApp.h"

#include "Core/PathRoots.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

const char* checkHere = "VORN_INSTALLED_PREFIX";

TEST(Installed, TheAboutBoxFindsTheIconBesideTheInstalledProgram) {
    if (qEnvironmentVariableIsSet(checkHere)) {
        // The copy in the prefix: the icon is the installed one.
        const QString prefix = QDir(qEnvironmentVariable(checkHere)).canonicalPath();
        EXPECT_TRUE(PathRoots::iconFile().startsWith(prefix + "/share/")) << PathRoots::iconFile().toStdString();
        VornApp entry;
        entry.showAbout();
        auto* about = qobject_cast<QMessageBox*>(entry.aboutPanel());
        ASSERT_NE(about, nullptr);
        EXPECT_FALSE(about->iconPixmap().isNull());
        return;
    }
    const QString prefix = test::TestEnvironment::home() + "/prefix";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", VORN_BUILD_DIR, "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();
    EXPECT_TRUE(QFile::exists(prefix + "/bin/vorn-playout"));
    EXPECT_TRUE(QFile::exists(prefix + "/share/applications/nl.vorn.playout.desktop"));

    const QString copy = prefix + "/bin/vorn-install-check";
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget("/proc/self/exe"), copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_DATA_DIRS");
    environment.remove("VORN_RESOURCES");
    environment.insert(checkHere, prefix);
    QProcess check;
    check.setProcessEnvironment(environment);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(copy, {"--gtest_filter=Installed.TheAboutBoxFindsTheIconBesideTheInstalledProgram"});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().constData();
}

} // namespace
