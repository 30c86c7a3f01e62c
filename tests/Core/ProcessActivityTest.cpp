/*
 * Checks that a ProcessActivity inhibits the desktop's screen saver while it lives and releases it
 * afterwards. A peer object takes the screen saver's name on the session bus and records the calls
 * on its own thread, while the test reads the records from the main thread under the peer's lock.
 * The second test registers no peer and expects the activity to carry on without holding anything.
 */
#include "Core/ProcessActivity.h"
#include "support/DBusSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;

namespace {

// The desktop's screen saver as a peer on the bus, answering on a thread of its
// own (the activity asks with a blocking call from the main thread).
class ScreenSaverPeer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Guards both lists: the slots fill them on the peer's thread and the test reads them on the
    // main thread.
    QMutex lock;
    QStringList inhibits;
    QList<uint> releases;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        QMutexLocker hold(&lock);
        inhibits << application + QStringLiteral(" / ") + reason;
        // UnInhibit must bring this same cookie back.
        return 4711;
    }
    void UnInhibit(uint cookie) {
        QMutexLocker hold(&lock);
        releases << cookie;
    }
};

class ProcessActivityTest : public ::testing::Test {
protected:
    test::DBusSession bus;
};

} // namespace

TEST_F(ProcessActivityTest, InhibitsTheScreenSaverForItsLifetime) {
    QThread thread;
    // No parent, because an object with one cannot be moved to another thread; the test deletes it
    // itself.
    auto* peer = new ScreenSaverPeer;
    peer->moveToThread(&thread);
    thread.start();
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
    // The object comes before the name, so whoever sees the service on the bus can already call
    // it.
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), peer,
                                          QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    {
        ProcessActivity activity(QStringLiteral("Vorn Playout"), QStringLiteral("Vorn playout"));
        EXPECT_TRUE(activity.holdsScreenSaver());
        // Declared after activity and therefore unlocked before activity is destroyed, so
        // UnInhibit finds the lock free.
        QMutexLocker hold(&peer->lock);
        EXPECT_EQ(peer->inhibits, QStringList{QStringLiteral("Vorn Playout / Vorn playout")});
        EXPECT_TRUE(peer->releases.isEmpty());
    }
    const auto released = [peer] {
        QMutexLocker hold(&peer->lock);
        return peer->releases == QList<uint>{4711};
    };
    // The release may reach the peer after the destructor has returned, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor(released, 5000));

    connection.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    // The thread must have ended before the peer is deleted, or a slot could still be running on
    // it.
    thread.quit();
    thread.wait();
    delete peer;
}

TEST_F(ProcessActivityTest, WithoutAScreenSaverOrLoginManagerItHoldsNothingAndGoesOn) {
    ProcessActivity activity(QStringLiteral("Vorn Playout"), QStringLiteral("Vorn playout"));
    EXPECT_FALSE(activity.holdsScreenSaver());
}

#include "ProcessActivityTest.moc"
