#include "Core/Keychain.h"

#include "support/KeyringSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QByteArray secretToolLookup(const QString& account) {
    QProcess tool;
    tool.start("secret-tool", {"lookup", "service", "nl.vorn.playout", "account", account});
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override { KeyringSession::shared(); }
    using KeyringSession = vorn::test::KeyringSession;
};

} // namespace

TEST_F(KeychainTest, WriteReplaceAndRemove) {
    EXPECT_FALSE(Keychain::read("encoder").password.has_value());
    EXPECT_TRUE(Keychain::write("eerste", "encoder"));
    EXPECT_TRUE(Keychain::write(QString::fromUtf8("tw\u00e9\u00e9 \u00df \U0001F3B5"), "encoder"));
    EXPECT_EQ(Keychain::read("encoder").password, QString::fromUtf8("tw\u00e9\u00e9 \u00df \U0001F3B5"));
    EXPECT_EQ(secretToolLookup("encoder"), QString::fromUtf8("tw\u00e9\u00e9 \u00df \U0001F3B5").toUtf8());

    EXPECT_TRUE(Keychain::write("titels", "stream"));
    EXPECT_EQ(Keychain::read("encoder").password, QString::fromUtf8("tw\u00e9\u00e9 \u00df \U0001F3B5"));

    EXPECT_TRUE(Keychain::write("", "encoder"));
    EXPECT_FALSE(Keychain::read("encoder").password.has_value());
    EXPECT_EQ(secretToolLookup("encoder"), "");
    EXPECT_TRUE(Keychain::write("", "fetch.nooit-geschreven"));
    EXPECT_EQ(Keychain::read("stream").password, "titels");
}

TEST_F(KeychainTest, ReplacingKeepsExactlyOneItem) {
    Keychain::write("a", "fetch.6F9619FF-8B86-D011-B42D-00C04FC964FF");
    Keychain::write("b", "fetch.6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QProcess search;
    search.start("secret-tool", {"search", "--all", "service", "nl.vorn.playout", "account",
                                 "fetch.6F9619FF-8B86-D011-B42D-00C04FC964FF"});
    search.waitForFinished(10000);
    const QByteArray listing = search.readAllStandardOutput() + search.readAllStandardError();
    EXPECT_EQ(listing.count("secret = "), 1) << listing.constData();
}

TEST_F(KeychainTest, PasswordsSurviveARestartOfTheProgram) {
    QProcess writer;
    writer.start(VORN_TEST_HELPER, {"keychain-write", "stream", "geheim"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitCode(), 0);
    QProcess reader;
    reader.start(VORN_TEST_HELPER, {"keychain-read", "stream"});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.readAllStandardOutput(), "geheim");
}

TEST_F(KeychainTest, WithoutAKeyringNothingIsStoredAndTheWriteSaysSo) {
    ASSERT_TRUE(Keychain::write("bewaard", "encoder"));
    KeyringSession::shared().stop();
    EXPECT_FALSE(Keychain::write("nieuw", "encoder"));
    const Keychain::Stored stored = Keychain::read("encoder");
    EXPECT_TRUE(stored.failed);
    EXPECT_FALSE(stored.password.has_value());
}

// The daemon stopped and the bus starts a new one, whose keyring is locked: a password
// it holds cannot be read, and that is a failure, not "none stored".
TEST_F(KeychainTest, ALockedKeyringIsAFailedReadNotAnEmptyOne) {
    ASSERT_TRUE(Keychain::write("bewaard", "encoder"));
    KeyringSession::shared().stopDaemon();
    const Keychain::Stored locked = Keychain::read("encoder");
    EXPECT_TRUE(locked.failed);
    EXPECT_FALSE(locked.password.has_value());
    const Keychain::Stored never = Keychain::read("nooit-geschreven");
    EXPECT_FALSE(never.failed);
    EXPECT_FALSE(never.password.has_value());

    KeyringSession::shared().startDaemon();
    EXPECT_EQ(secretToolLookup("encoder"), "bewaard");
    EXPECT_EQ(Keychain::read("encoder").password, "bewaard");
    EXPECT_FALSE(Keychain::read("encoder").failed);
}

// A keyring that is locked, stopped (SIGSTOP: its name stays on the bus, nothing answers)
// or not there at all fails reads and writes within the call limit, and never asks to
// unlock; once it is back, the stored password is read again.
TEST_F(KeychainTest, AKeyringThatCannotAnswerFailsWithinTheLimit) {
    const struct {
        const char* state;
        void (KeyringSession::*leave)();
        void (KeyringSession::*restore)();
        bool locked;
    } cases[] = {
        {"locked", &KeyringSession::stopDaemon, &KeyringSession::startDaemon, true},
        {"stopped", &KeyringSession::pauseDaemon, &KeyringSession::resumeDaemon, false},
        {"absent", &KeyringSession::stop, nullptr, false}, // for good: last
    };
    // Far below the bus's own 25 s timeout, with room for a loaded machine.
    const qint64 bound = Keychain::callLimitMs + 3000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(Keychain::write("bewaard", "encoder"));
        (KeyringSession::shared().*c.leave)();
        QElapsedTimer waited;
        waited.start();
        const Keychain::Stored stored = Keychain::read("encoder");
        EXPECT_LT(waited.elapsed(), bound);
        EXPECT_TRUE(stored.failed);
        EXPECT_EQ(stored.locked, c.locked);
        EXPECT_FALSE(stored.password.has_value());
        waited.restart();
        EXPECT_FALSE(Keychain::write("nieuw", "encoder"));
        EXPECT_FALSE(Keychain::write("", "encoder"));
        EXPECT_LT(waited.elapsed(), 2 * bound);

        if (!c.restore) break;
        (KeyringSession::shared().*c.restore)();
        EXPECT_EQ(Keychain::read("encoder").password, "bewaard");
    }
}

// The end of the process: a call that runs ends at once, and every later one fails
// even with a keyring that answers (in a process of its own, since it is for good).
TEST_F(KeychainTest, EndingCallsEndsTheOneThatWaitsAndEveryLaterOne) {
    ASSERT_TRUE(Keychain::write("bewaard", "encoder"));
    KeyringSession::shared().pauseDaemon();
    QProcess helper;
    helper.start(VORN_TEST_HELPER, {"keychain-end-calls", "encoder"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    while (!helper.canReadLine() && helper.waitForReadyRead(30000)) {}
    const QByteArray waitedAfterEnd = helper.readLine().trimmed();
    ASSERT_FALSE(waitedAfterEnd.isEmpty());
    KeyringSession::shared().resumeDaemon();
    ASSERT_EQ(Keychain::read("encoder").password, "bewaard"); // it answers again
    helper.write("\n");
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0);
    EXPECT_LT(waitedAfterEnd.toInt(), Keychain::callLimitMs / 2) << "ms from the end to the waiting read's return";
    EXPECT_EQ(helper.readAllStandardOutput().trimmed(), "failed") << "a read after the end";
}
