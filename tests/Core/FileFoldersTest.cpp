#include "Core/FileFolders.h"
#include "Core/PathRoots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;

// A panel starts in the music folder until a file of its kind was chosen, then in that
// file's folder, and never at the root of the file system.
TEST(FileFolders, StartInTheMusicFolderThenWhereTheLastFileOfTheKindWas) {
    const QString music = QFileInfo(PathRoots::music()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(music));
    const QString kind = QStringLiteral("test-kind");
    EXPECT_EQ(FileFolders::start(kind), music);

    QTemporaryDir chosen;
    const QString file = chosen.filePath("song.wav");
    QFile(file).open(QIODevice::WriteOnly);
    FileFolders::remember(kind, file);
    EXPECT_EQ(FileFolders::start(kind), QFileInfo(chosen.path()).absoluteFilePath());
    EXPECT_EQ(FileFolders::start(QStringLiteral("other-kind")), music); // kinds apart

    FileFolders::remember(kind, QString()); // a cancelled panel changes nothing
    EXPECT_EQ(FileFolders::start(kind), QFileInfo(chosen.path()).absoluteFilePath());

    FileFolders::remember(kind, chosen.path()); // a chosen folder counts as itself
    EXPECT_EQ(FileFolders::start(kind), QFileInfo(chosen.path()).absoluteFilePath());
    chosen.remove();
    EXPECT_EQ(FileFolders::start(kind), music); // a folder that went away
    EXPECT_NE(FileFolders::start(kind), QStringLiteral("/"));
}
