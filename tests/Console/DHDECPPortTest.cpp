/*
 * Plays the console core on port 2008 and takes the client through one whole cycle: connect, lose
 * the peer, wait, connect again. The retry time is left as it is, so the test lasts about as long
 * as the pause it measures.
 */
#include "ConsoleLinkCase.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ConsoleLink;

namespace {

// The service on the core's own port with the real retry time: a lost connection is
// reported and tried again 5 s later.
TEST_F(ConsoleLink, ECPOnPort2008TriesAgainFiveSecondsAfterALoss) {
    QTcpServer core;
    ASSERT_TRUE(core.listen(QHostAddress::LocalHost, 2008)) << "port 2008 is taken";
    auto control = make();
    control->setHost(QStringLiteral("127.0.0.1"));
    control->setTransport(DHDControl::Transport::ecpTCP);
    control->setEnabled(true);
    ASSERT_TRUE(core.waitForNewConnection(10000));
    QTcpSocket* peer = core.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->connected(); }));
    peer->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control->connected(); }));
    EXPECT_EQ(control->status(), "Verbinding met 127.0.0.1 verbroken – nieuwe poging over 5 s");
    QElapsedTimer waited;
    waited.start();
    const auto tries = [&] { return control->monitor().filter("Verbinden met 127.0.0.1:2008…").size(); };
    // The first matching line belongs to the first connection, so a count of 2 means the retry has
    // begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tries() == 2; }, 15000));
    // Half a second of slack, since the clock starts after the loss was noticed.
    EXPECT_GE(waited.elapsed(), 4500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->connected(); }, 10000));
}

} // namespace
