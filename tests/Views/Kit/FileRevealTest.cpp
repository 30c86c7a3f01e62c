/*
 * Checks both ways of revealing a file: a D-Bus call to the desktop's file manager, and opening
 * the folder when no file manager answers. The fixture supplies a session bus, a temporary file
 * and a record of the folders opened. The first test puts a fake file manager on the bus, and the
 * second leaves it out.
 */
#include "Views/OpenedFolders.h"
#include "Views/Kit/FileReveal.h"
#include "support/DBusSession.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The desktop's file manager as a peer on a private bus, on a thread of its own.
class FileManagerPeer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Guards the list below, which the slot fills on the peer's thread while the test reads it on
    // its own.
    QMutex lock;
    QStringList shown;
public slots:
    // Adds to the list instead of replacing it, so an extra call shows up as extra entries. The
    // second argument is the startup id, which plays no part here.
    void ShowItems(const QStringList& uris, const QString&) {
        QMutexLocker hold(&lock);
        shown << uris;
    }
};

class FileRevealTest : public ::testing::Test {
protected:
    test::DBusSession bus;
    QTemporaryDir folder;
    // Uses the folder, so it has to be declared after it: members are set up in the order they are
    // declared.
    QString file = folder.filePath(QStringLiteral("Nieuws 12u.mp3"));
    test::OpenedFolders folders;
    void SetUp() override {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST_F(FileRevealTest, AsksTheFileManagerToShowTheFile) {
    QThread thread;
    auto* peer = new FileManagerPeer;
    // A thread of its own lets the peer answer even while the test's thread is blocked in a call.
    peer->moveToThread(&thread);
    thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fm"));
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), peer,
                                          QDBusConnection::ExportAllSlots));
    // Claimed after the object is registered, so a caller that finds the name also finds the
    // object behind it.
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    FileReveal::show(file);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker hold(&peer->lock);
        return !peer->shown.isEmpty();
    }));
    // Leaves time for an unwanted second call to arrive before the list is compared.
    QTest::qWait(100);
    {
        QMutexLocker hold(&peer->lock);
        EXPECT_EQ(peer->shown, QStringList{QUrl::fromLocalFile(file).toString()});
        peer->shown.clear();
    }
    // Several files in one call, leaving out what is not there.
    const QString second = folder.filePath(QStringLiteral("Jingle #2.wav"));
    QFile(second).open(QIODevice::WriteOnly);
    FileReveal::show(QStringList{file, folder.filePath(QStringLiteral("weg.mp3")), second});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker hold(&peer->lock);
        return !peer->shown.isEmpty();
    }));
    QTest::qWait(100);
    {
        QMutexLocker hold(&peer->lock);
        EXPECT_EQ(peer->shown, (QStringList{QUrl::fromLocalFile(file).toString(), QUrl::fromLocalFile(second).toString()}));
    }
    EXPECT_TRUE(folders.opened.isEmpty());

    // Several files go in one call; what is no local file stays out.
    const QString other = folder.filePath(QStringLiteral("Jingle.wav"));
    QFile made(other);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    {
        QMutexLocker hold(&peer->lock);
        peer->shown.clear();
    }
    FileReveal::show(QStringList{file, QStringLiteral("http://radio.example/stream"), other});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QMutexLocker hold(&peer->lock);
        return !peer->shown.isEmpty();
    }));
    QTest::qWait(100);
    {
        QMutexLocker hold(&peer->lock);
        EXPECT_EQ(peer->shown, (QStringList{QUrl::fromLocalFile(file).toString(), QUrl::fromLocalFile(other).toString()}));
    }
    EXPECT_TRUE(folders.opened.isEmpty());
    // The thread has to be finished before the peer is deleted, or a slot could still be running
    // in it.
    thread.quit();
    thread.wait();
    delete peer;
}

TEST_F(FileRevealTest, OpensTheFolderWithoutAFileManagerAndIgnoresWhatIsNoLocalFile) {
    // No peer is registered here, so the call ends in opening the folder that holds the file.
    FileReveal::show(file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folders.opened.isEmpty(); }, 5000));
    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(folder.path()).absolutePath())});

    FileReveal::show(QStringLiteral("http://radio.example/stream"));
    FileReveal::show(folder.filePath(QStringLiteral("weg.mp3")));
    FileReveal::show(QString());
    // Nothing should arrive, so there is no event to wait for; after a fixed pause the count must
    // still be the 1 from the first call.
    QTest::qWait(200);
    EXPECT_EQ(folders.opened.size(), 1);
}

#include "FileRevealTest.moc"
