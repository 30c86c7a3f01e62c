/*
 * Checks the value type that says which library rows to show: its equality and hash, its stored
 * JSON form, and the path prefix of a folder filter. One shared list of filters feeds both the set
 * test and the round trip, so a filter added to it is covered by both.
 */
#include "Library/LibraryFilter.h"
#include "Core/AppLanguage.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

using namespace vorn;

namespace {
// No two entries may be equal, since the set test expects as many members as the list has.
QList<LibraryFilter> everyCase() {
    return {LibraryFilter::all(),         LibraryFilter::withMarkers(),
            LibraryFilter::missing(),     LibraryFilter::duplicates(),
            LibraryFilter::recent(),      LibraryFilter::genre("Rock"),
            LibraryFilter::genre("rock"), LibraryFilter::category("Rock"),
            LibraryFilter::noBPM(),       LibraryFilter::folder("/Music"),
            LibraryFilter::folder("")};
}
} // namespace

TEST(LibraryFilter, CasesAndPayloadsCompareExactly) {
    const QList<LibraryFilter> filters = everyCase();
    QSet<LibraryFilter> set;
    for (const LibraryFilter& filter : filters) set.insert(filter);
    // Eleven filters must leave eleven members; if equality ignored the kind or the case of a
    // payload, some inserts would be swallowed.
    EXPECT_EQ(set.size(), filters.size());
    EXPECT_EQ(LibraryFilter::genre("Rock"), LibraryFilter::genre("Rock"));
    EXPECT_NE(LibraryFilter::genre("Rock"), LibraryFilter::category("Rock"));
    EXPECT_TRUE(set.contains(LibraryFilter::folder("/Music")));
}

TEST(LibraryFilter, StoredFormRoundTripsAndRejectsWhatIsNotAFilter) {
    for (const LibraryFilter& filter : everyCase()) {
        const auto back = LibraryFilter::fromJson(filter.toJson());
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(back) << LibraryFilter::toString(filter.kind).toStdString();
        EXPECT_EQ(*back, filter);
    }
    // The case name is the single key and its payload sits under "_0"; a case without a payload
    // keeps an empty object as its body.
    EXPECT_EQ(LibraryFilter::genre("Pop").toJson(), (QJsonObject{{"genre", QJsonObject{{"_0", "Pop"}}}}));
    EXPECT_EQ(LibraryFilter::noBPM().toJson(), (QJsonObject{{"noBPM", QJsonObject{}}}));
    const QJsonObject bad[] = {
        {},
        {{"unknown", QJsonObject{}}},
        {{"genre", QJsonObject{}}},                           // payload missing
        {{"genre", QJsonObject{{"_0", 17}}}},                 // payload of the wrong type
        {{"all", "x"}},                                       // body not an object
        {{"all", QJsonObject{}}, {"missing", QJsonObject{}}}, // two cases
    };
    for (const QJsonObject& object : bad)
        EXPECT_FALSE(LibraryFilter::fromJson(object)) << QJsonDocument(object).toJson().toStdString();
}

TEST(LibraryFilter, FolderPrefixAddsOneSlashAndNoGenreIsTheInterfaceText) {
    EXPECT_EQ(LibraryFilter::folder("/Music").folderPrefix(), "/Music/");
    EXPECT_EQ(LibraryFilter::folder("/Music/").folderPrefix(), "/Music/");
    EXPECT_TRUE(QStringLiteral("/Music/a.mp3").startsWith(LibraryFilter::folder("/Music").folderPrefix()));
    // Without the closing slash, "/Music" would also be a prefix of "/Music2/a.mp3".
    EXPECT_FALSE(QStringLiteral("/Music2/a.mp3").startsWith(LibraryFilter::folder("/Music").folderPrefix()));
    EXPECT_EQ(LibraryFilter::noGenreLabel(), QStringLiteral("(geen genre)"));
    EXPECT_EQ(LibraryFilter::recentSeconds, 604800);
}
