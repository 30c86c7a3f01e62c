/*
 * Checks the list of favourite streams that StreamStore keeps as one JSON text under a single
 * settings key. Persistence is tested by building a second store, which reads that text again as a
 * new start of the program would. The settings are shared between stores and tests, so the fixture
 * clears the key before each test. The last test covers the conversion between typed minutes and
 * numbers.
 */
#include "Playout/Stored/StreamStore.h"

#include "Core/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;

namespace {

// Every call makes a new id, which lets a test see whether the store kept the id it already had.
SavedStream favourite(const QString& name, const QString& url, double minutes) {
    return SavedStream{QUuid::createUuid(), name, url, minutes};
}

// Each case starts without favourites, whatever an earlier case of the program stored.
struct StreamStoreTest : ::testing::Test {
    void SetUp() override { Settings::remove(StreamStore::key); }
};

TEST_F(StreamStoreTest, StoredFormIsTheWholeList) {
    StreamStore store;
    const QUuid id = QUuid::fromString(QStringLiteral("0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B"));
    store.setStreams({SavedStream{id, QStringLiteral("Radio Een"), QStringLiteral("https://een.example.nl/mp3"), 1.5}});
    const auto stored = Settings::text(StreamStore::key);
    ASSERT_TRUE(stored);
    // The key's name is pinned, because lists saved earlier are found only under this name.
    EXPECT_EQ(StreamStore::key, "streams.saved");
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), 1);
    const QJsonObject object = document.array()[0].toObject();
    // QJsonObject returns its keys sorted, so this checks which fields exist, not the order in
    // which they were written.
    EXPECT_EQ(object.keys(), (QStringList{"id", "minutes", "name", "url"}));
    // Upper case without braces, unlike QUuid's default text form.
    EXPECT_EQ(object["id"].toString(), "0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(object["name"].toString(), "Radio Een");
    EXPECT_EQ(object["url"].toString(), "https://een.example.nl/mp3");
    EXPECT_EQ(object["minutes"].toDouble(), 1.5);

    StreamStore read; // a new start reads it back, in order
    EXPECT_EQ(read.streams(), store.streams());
}

TEST_F(StreamStoreTest, UnreadableDataLeavesTheListEmpty) {
    // In order: no JSON, an object instead of an array, minutes missing, an invalid id, minutes as
    // text, a name that is a number, and a good entry followed by a stray 1. The last shows that
    // one bad element discards the whole list.
    const char* cases[] = {
        "niet json",
        R"({"id":"0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B"})",
        R"([{"id":"0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B","name":"x","url":"https://x.nl"}])",
        R"([{"id":"geen-uuid","name":"x","url":"https://x.nl","minutes":60}])",
        R"([{"id":"0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B","name":"x","url":"https://x.nl","minutes":"60"}])",
        R"([{"id":"0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B","name":7,"url":"https://x.nl","minutes":60}])",
        R"([{"id":"0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B","name":"x","url":"https://x.nl","minutes":60},1])",
    };
    for (const char* raw : cases) {
        Settings::setText(StreamStore::key, QString::fromUtf8(raw));
        StreamStore store;
        EXPECT_TRUE(store.streams().isEmpty()) << raw;
        // Loading must not write: the text that could not be read stays until the list changes.
        EXPECT_EQ(Settings::text(StreamStore::key), QString::fromUtf8(raw)) << "kept until the next assignment";
        store.remember(favourite(QStringLiteral("Nieuw"), QStringLiteral("https://nieuw.nl"), 30));
        // remember() replaced the unreadable text with a list of one, which a new store can read.
        StreamStore again;
        ASSERT_EQ(again.streams().size(), 1) << raw;
        EXPECT_EQ(again.streams()[0].name, "Nieuw");
    }
    // Lower-case ids as another writer may store them are read too.
    Settings::setText(StreamStore::key,
                      QStringLiteral(R"([{"id":"0f8e6b2a-3c4d-4e5f-8a9b-0c1d2e3f4a5b","name":"x","url":"u","minutes":2}])"));
    StreamStore lower;
    ASSERT_EQ(lower.streams().size(), 1);
    EXPECT_EQ(lower.streams()[0].id, QUuid::fromString(QStringLiteral("0F8E6B2A-3C4D-4E5F-8A9B-0C1D2E3F4A5B")));
}

TEST_F(StreamStoreTest, RememberReplacesTheSameAddressInPlace) {
    StreamStore store;
    store.remember(favourite(QStringLiteral("Een"), QStringLiteral("https://een.nl"), 60));
    store.remember(favourite(QStringLiteral("Twee"), QStringLiteral("https://twee.nl"), 30));
    const QUuid first = store.streams()[0].id;
    // Connected after the first two additions, so only the signals of the replacement count.
    QSignalSpy changes(&store, &StreamStore::streamsChanged);
    store.remember(favourite(QStringLiteral("Een nieuw"), QStringLiteral("https://een.nl"), 90));
    EXPECT_EQ(changes.count(), 2) << "name, then minutes";
    ASSERT_EQ(store.streams().size(), 2);
    // The entry for the known address keeps its id and place; the new id that favourite() made is
    // dropped.
    EXPECT_EQ(store.streams()[0].id, first);
    EXPECT_EQ(store.streams()[0].name, "Een nieuw");
    EXPECT_EQ(store.streams()[0].minutes, 90);
    EXPECT_EQ(store.streams()[1].name, "Twee");
    // Another case in the host name makes it a different address here, though a URL comparison
    // would call them equal.
    store.remember(favourite(QStringLiteral("Drie"), QStringLiteral("https://EEN.nl"), 5));
    EXPECT_EQ(store.streams().size(), 3) << "the address text is compared exactly";
    EXPECT_EQ(StreamStore().streams(), store.streams());
}

TEST_F(StreamStoreTest, MinutesAsTyped) {
    struct Case {
        const char* text;
        double minutes;
    };
    // Comma and point both serve as decimal sign, and spaces around the number are ignored. Zero
    // and negative numbers pass; text that is no number, values that are not finite and anything
    // above 10080 fall back to 60.
    const Case cases[] = {
        {"60", 60},    {"1,5", 1.5}, {" 0,5 ", 0.5}, {"2.25", 2.25}, {"-3", -3},   {"0", 0},     {"abc", 60},
        {"", 60},      {"1,5,0", 60}, {"inf", 60},   {"nan", 60},    {"-inf", 60}, {"1e300", 60}, {"10080", 10080},
        {"10080,5", 60},
    };
    for (const Case& c : cases) EXPECT_EQ(StreamStore::parseMinutes(QString::fromUtf8(c.text)), c.minutes) << c.text;
    EXPECT_EQ(StreamStore::minutesText(60), "60,0");
    EXPECT_EQ(StreamStore::minutesText(0.5), "0,5");
    // The text form always has a decimal comma, which parseMinutes has to accept for this round
    // trip.
    EXPECT_EQ(StreamStore::parseMinutes(StreamStore::minutesText(60)), 60);
    EXPECT_EQ(StreamStore::usableMinutes(std::numeric_limits<double>::quiet_NaN()), 60);
    EXPECT_EQ(StreamStore::usableMinutes(2), 2);
}

} // namespace
