#include "Core/Keychain.h"

#include "support/KeyringSession.h"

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
