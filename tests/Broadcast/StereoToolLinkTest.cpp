// The Stereo Tool application link on folders of the test's own: where the program is
// found, how it is started, and the preset search over a small tree.
#include "Broadcast/StereoToolLink.h"

#include "Audio/ProgrammeTestSupport.h"
#include "Core/Settings.h"
#include "support/FaultMount.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/time.h>
#include <utime.h>

using namespace vorn;
using namespace vorn::test;

namespace {

QString home(const QString& relative) { return TestEnvironment::home() + "/" + relative; }

// A program that leaves a mark when it runs.
void program(const QString& path, const QString& mark = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    if (!mark.isEmpty()) file.write(("echo started > '" + mark + "'\n").toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void plainFile(const QString& path, qint64 modified = 0) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (modified) {
        const struct timeval times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }
}

StereoToolLink::Places places() {
    return {{home("opt"), home("Applications")}, {home("applications")}, home("presets")};
}

} // namespace

TEST(StereoToolLink, FindsTheProgramInTheOrderOfItsPlaces) {
    // Upper case sorts first: "Stereo Tool" wins over "stereo tool".
    program(home("opt/stereo tool 2"));
    program(home("opt/Stereo Tool"));
    StereoToolLink link(places());
    EXPECT_EQ(link.appURL(), home("opt/Stereo Tool"));

    // The first match is no program: on to the next folder, whatever follows it here.
    QFile::remove(home("opt/Stereo Tool"));
    QDir().mkpath(home("opt/Stereo Tool"));
    program(home("Applications/stereotool_gui"));
    EXPECT_EQ(link.appURL(), home("Applications/stereotool_gui"));
    QFile::setPermissions(home("Applications/stereotool_gui"), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(link.appURL(), std::nullopt);

    // Then a desktop entry whose name begins with "Stereo Tool".
    program(home("bin/st-jack"));
    QDir().mkpath(home("applications"));
    QFile entry(home("applications/other.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Stereo Tool (JACK)\nExec=\"" + home("bin/st-jack").toUtf8() + "\" %f\n");
    entry.close();
    EXPECT_EQ(link.appURL(), home("bin/st-jack"));

    // A stored path that exists wins over every search; one that does not is passed over and kept.
    program(home("chosen/my stereo"));
    link.setAppPath(home("chosen/my stereo"));
    EXPECT_EQ(link.appURL(), home("chosen/my stereo"));
    EXPECT_EQ(Settings::text("stereotool.app"), home("chosen/my stereo"));
    QFile::remove(home("chosen/my stereo"));
    EXPECT_EQ(link.appURL(), home("bin/st-jack"));
    EXPECT_EQ(StereoToolLink(places()).appPath(), home("chosen/my stereo"));
}

// Asked for from the settings window, which stays on top, the panel is that window's and
// opens above it.
TEST(StereoToolLink, ThePanelOpensAboveTheWindowItIsAskedFrom) {
    QWidget settings;
    settings.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
    QWidget* owner = nullptr;
    bool shown = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll] {
        if (auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            owner = panel->parentWidget();
            panel->reject();
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
    EXPECT_FALSE(StereoToolLink::askWithPanel());
    EXPECT_TRUE(shown);
    EXPECT_EQ(owner, &settings);
}

TEST(StereoToolLink, OpensTheProgramOrAsksForItFirst) {
    const QString mark = home("ran");
    StereoToolLink link(places());
    int asked = 0;
    std::optional<QString> answer;
    link.askForApp = [&] {
        ++asked;
        return answer;
    };
    link.open(); // nothing found, and the panel cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(link.appPath().isEmpty());

    program(home("elsewhere/st"), mark);
    answer = home("elsewhere/st");
    link.open();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(link.appPath(), home("elsewhere/st"));
    EXPECT_TRUE(settle([&] { return QFileInfo::exists(mark); }));

    // A path that exists but cannot run is said in the log.
    QDir().mkpath(home("a folder"));
    link.setAppPath(home("a folder"));
    link.open();
    EXPECT_TRUE(settle([] {
        const auto& lines = AppLog::shared().lines();
        return std::any_of(lines.begin(), lines.end(), [](const auto& line) {
            return line.kind == AppLog::Kind::error && line.text.startsWith("Stereo Tool openen mislukt: ");
        });
    }));
}

TEST(StereoToolLink, PresetsNewestFirstAndEqualDatesInWalkOrder) {
    plainFile(home("presets/a.sts"), 1'700'000'000);
    plainFile(home("presets/B.STS"), 1'700'000'500);
    plainFile(home("presets/c.Sts"), 1'700'000'000);
    plainFile(home("presets/sub/d.sts"), 1'600'000'000);
    plainFile(home("presets/notes.txt"), 1'700'000'900);
    plainFile(home("presets/sub/not.sts.bak"), 1'700'000'900);
    plainFile(home("outside/e.sts"), 1'700'000'900);
    ASSERT_EQ(::symlink(QFile::encodeName(home("outside")).constData(),
                        QFile::encodeName(home("presets/link")).constData()), 0); // never followed
    QDir().mkpath(home("presets/folder.sts")); // a folder is no preset

    StereoToolLink link(places());
    int published = 0;
    QObject::connect(&link, &StereoToolLink::presetsChanged, [&] { ++published; });
    link.findPresets();
    EXPECT_TRUE(link.searching());
    // A second search right away: only its result is published.
    plainFile(home("presets/z.sts"), 1'700'001'000);
    link.findPresets();
    ASSERT_TRUE(settle([&] { return !link.searching(); }));
    pause(200);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(link.presets(), (QStringList{home("presets/z.sts"), home("presets/B.STS"), home("presets/a.sts"),
                                          home("presets/c.Sts"), home("presets/sub/d.sts")}));
}

TEST(StereoToolLink, AnUnreadableFolderCountsAsEmpty) {
    plainFile(home("presets/ok.sts"), 1'700'000'000);
    plainFile(home("presets/locked/hidden.sts"), 1'700'000'000);
    QFile::setPermissions(home("presets/locked"), QFileDevice::Permissions{});
    StereoToolLink link(places());
    link.findPresets();
    ASSERT_TRUE(settle([&] { return !link.searching(); }));
    QFile::setPermissions(home("presets/locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(link.presets().contains(home("presets/ok.sts")));
    // As root a locked folder is still readable; elsewhere it is passed over.
    if (::geteuid() != 0) {
        EXPECT_FALSE(link.presets().contains(home("presets/locked/hidden.sts")));
    }
}

TEST(StereoToolLink, TheWalkLeavesKernelAndForeignFileSystemsAlone) {
    EXPECT_FALSE(StereoToolLink::isPreset("a.st"));
    EXPECT_TRUE(StereoToolLink::isPreset("Preset.StS"));
    QSet<QString> alone = StereoToolLink::foldersLeftAlone();
    for (const char* folder : {"/proc", "/sys", "/dev", "/run"}) EXPECT_TRUE(alone.contains(folder)) << folder;
    EXPECT_FALSE(alone.contains("/"));
    if (!FaultMount::available()) GTEST_SKIP() << "mounting needs root";
    // A kernel file system mounted in the searched tree is passed over like /proc.
    const QString kernel = home("presets/kernel tree");
    QDir().mkpath(kernel);
    ASSERT_EQ(::mount("proc", QFile::encodeName(kernel).constData(), "proc", 0, nullptr), 0);
    alone = StereoToolLink::foldersLeftAlone();
    ::umount2(QFile::encodeName(kernel).constData(), MNT_DETACH);
    EXPECT_TRUE(alone.contains(kernel));
}
