/*
 * Checks a playlist item as a value: its air length, fade envelope, display and search texts, and
 * its JSON form. Positions such as cueIn, cueOut and fadeOut are seconds in the source, whereas
 * fadeIn is a length counted from cueIn. The JSON tests go both ways, through toJson and fromJson,
 * and compare with hand-written text so that an error made alike in both directions still shows.
 * Reading is strict about required keys and types, while writing keeps numbers that are not finite
 * out of the document.
 */
#include "Core/PlaylistItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

PlaylistItem item(double duration = 200) {
    return PlaylistItem(QUrl::fromLocalFile("/muziek/Artiest - Titel.mp3"), "Titel", "Artiest", duration);
}

// Text that is not valid JSON gives an empty object here, not an error. A typing mistake in a text
// that must be refused would therefore go unnoticed, since an empty object is refused too.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

} // namespace

// Air length is the part between cueIn and the effective end, divided by the clamped speed. A
// cueOut of 250 is cut to the duration of 200, so 200 - 10 = 190. Speed 4 counts as 2 and gives
// 95; speed 0.25 counts as 0.5 and gives 380, as does NaN. Without a speed the factor is 1, and a
// cueIn of 300 past the end gives 0, not a negative length.
TEST(PlaylistItem, AirLengthClampsSpeedAndLength) {
    PlaylistItem a = item(200);
    a.cueIn = 10;
    a.cueOut = 250;
    EXPECT_DOUBLE_EQ(a.airLength(), 190);
    a.speed = 4;
    EXPECT_DOUBLE_EQ(a.airLength(), 95);
    a.speed = 0.25;
    EXPECT_DOUBLE_EQ(a.airLength(), 380);
    a.speed = std::nan("");
    EXPECT_DOUBLE_EQ(a.airLength(), 380);
    a.speed.reset();
    a.cueIn = 300;
    EXPECT_DOUBLE_EQ(a.airLength(), 0);
}

TEST(PlaylistItem, FadeInEnvelopePerShape) {
    PlaylistItem a = item();
    // A fade in of 0.01 s is too short to count, so the gain is full from the start. At 0.02 s it
    // does count: from cueIn 5 it climbs from 0 to 1 at 5.02, and positions before cueIn are
    // silent.
    a.fadeIn = 0.01;
    EXPECT_FLOAT_EQ(a.envelopeGain(0), 1.0f);
    a.fadeIn = 0.02;
    a.cueIn = 5;
    EXPECT_FLOAT_EQ(a.envelopeGain(4), 0.0f);
    EXPECT_FLOAT_EQ(a.envelopeGain(5), 0.0f);
    EXPECT_FLOAT_EQ(a.envelopeGain(5.02), 1.0f);

    PlaylistItem b = item();
    b.fadeIn = 2;
    // No shape is set yet. One second into a fade of two is halfway, where the default and the
    // linear shape both give 0.5; equal power gives sin(π/4), about 0.707.
    EXPECT_NEAR(b.envelopeGain(1), 0.5, 1e-6);
    b.fadeShape = FadeShape::linear;
    EXPECT_NEAR(b.envelopeGain(1), 0.5, 1e-6);
    b.fadeShape = FadeShape::equalPower;
    EXPECT_NEAR(b.envelopeGain(1), std::sin(M_PI / 4), 1e-6);
}

TEST(PlaylistItem, FadeOutRunsToTheEffectiveEnd) {
    PlaylistItem a = item(110);
    // fadeOut is the position where the fade starts, not its length. Without a cueOut it runs to
    // the duration, here from 100 to 110, so 105 is halfway; past the end the gain stays 0.
    a.fadeOut = 100;
    EXPECT_FLOAT_EQ(a.envelopeGain(100), 1.0f);
    EXPECT_NEAR(a.envelopeGain(105), curve(FadeShape::sCurve, 0.5), 1e-6);
    EXPECT_FLOAT_EQ(a.envelopeGain(110), 0.0f);
    EXPECT_FLOAT_EQ(a.envelopeGain(500), 0.0f);
    // A fade out that starts at the very end has no length; just before it the gain must still be
    // full.
    a.fadeOut = 110;
    EXPECT_FLOAT_EQ(a.envelopeGain(109.9), 1.0f);
    a.fadeOut = 90;
    a.fadeIn = 100; // overlapping fades multiply
    // At 95 the fade in, 0 to 100, is at 0.95. The fade out, 90 to 110, has used 5 of its 20
    // seconds, which leaves 0.75. Each goes through the curve before they are multiplied.
    const double x = 95.0 / 100.0, y = 1.0 - 5.0 / 20.0;
    EXPECT_NEAR(a.envelopeGain(95), curve(FadeShape::sCurve, x) * curve(FadeShape::sCurve, y), 1e-6);
}

TEST(PlaylistItem, TextsAndTests) {
    PlaylistItem a = item();
    EXPECT_EQ(a.displayTitle(), QString::fromUtf8("Artiest \u2013 Titel"));
    a.artist.clear();
    EXPECT_EQ(a.displayTitle(), "Titel");

    EXPECT_FALSE(a.hasMarkers());
    // Gain, speed and a link to the next item do not count as markers, even when set; a cueIn
    // above zero does.
    a.gainDB = 0;
    a.speed = 1;
    a.linkNext = true;
    EXPECT_FALSE(a.hasMarkers());
    a.cueIn = 0.5;
    EXPECT_TRUE(a.hasMarkers());

    EXPECT_FALSE(a.isStream());
    PlaylistItem stream(QUrl("https://radio.example/stream"), "Radio", "", 60);
    EXPECT_TRUE(stream.isStream());
}

TEST(PlaylistItem, SearchMatchesFoldedPiecesInAnyField) {
    PlaylistItem a(QUrl::fromLocalFile("/m/file.mp3"), QString::fromUtf8("Caf\u00e9 del Mar"), "Energy 52",
                   300);
    a.year = "1994";
    // A blank query has no pieces left to fail, so it matches every item.
    EXPECT_TRUE(a.matches("  "));
    EXPECT_TRUE(a.matches("cafe"));
    // Neither title, artist nor year holds this text; it is found in the file name, whatever its
    // case.
    EXPECT_TRUE(a.matches("MP3"));
    // Each piece may match in another field and in any order: "94" is part of the year, "energy"
    // part of the artist. In the next query "1995" is found nowhere, and one missing piece is
    // enough to fail.
    EXPECT_TRUE(a.matches("94 energy"));
    EXPECT_FALSE(a.matches("mar energy 1995"));
    EXPECT_FALSE(a.matches("52 caf\u00e9del")); // pieces never span two fields
}

TEST(PlaylistItem, WritesOnlyPresentFieldsAndReadsThemBack) {
    PlaylistItem a = item();
    const QJsonObject minimal = a.toJson();
    // These seven keys are the required ones; QJsonObject returns its keys sorted, hence the
    // alphabetical list. Unset optional fields leave no key at all.
    EXPECT_EQ(minimal.keys(), (QStringList{"artist", "cueIn", "duration", "id", "status", "title", "url"}));
    EXPECT_EQ(minimal["id"].toString(), a.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(minimal["url"].toString(), "file:///muziek/Artiest%20-%20Titel.mp3");

    a.album = "Album";
    a.cueOut = 190;
    a.fadeShape = FadeShape::equalPower;
    a.status = PlaylistItem::Status::played;
    // An optional flag set to false is not the same as an unset one, so it must survive the round
    // trip.
    a.linkNext = false;
    a.voiceTrack = true;
    a.gainDB = -3.5;
    const auto back = PlaylistItem::fromJson(a.toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, a);
    EXPECT_EQ(qHash(*back), qHash(a));
    PlaylistItem edited = a;
    // Equality looks at the contents too: the copy has the same id and still differs.
    edited.cueIn = 1;
    EXPECT_FALSE(edited == a);
}

TEST(PlaylistItem, ReadingAcceptsExactlyTheStoredForm) {
    // A null for an optional key reads as absent, and an unknown key is ignored.
    const char* good = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T",
        "artist":"","duration":10,"cueIn":0,"status":"pending","cueOut":null,"extra":1})";
    const auto item = PlaylistItem::fromJson(parse(good));
    ASSERT_TRUE(item.has_value());
    EXPECT_FALSE(item->album.has_value());
    EXPECT_FALSE(item->cueOut.has_value());
    // The id is written in upper case but read in either case.
    EXPECT_EQ(
        PlaylistItem::fromJson(parse(R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","url":"file:///a.mp3",
        "title":"T","artist":"","duration":10,"cueIn":0,"status":"loaded"})"))
            ->status,
        PlaylistItem::Status::loaded);

    // Apart from the empty object, each text breaks the form in one spot: a missing cueIn, an
    // unknown status, a bad id, a null artist, a duration in quotes, an unknown shape, a flag
    // given as text, a number too large for a double, or an empty url. A wrong optional value thus
    // refuses the whole item instead of being dropped.
    const char* bad[] = {
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":10,"status":"pending"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":10,"cueIn":0,"status":"gone"})",
        R"({"id":"geen-uuid","url":"file:///a.mp3","title":"T","artist":"","duration":10,"cueIn":0,"status":"pending"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":null,"duration":10,"cueIn":0,"status":"pending"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":"10","cueIn":0,"status":"pending"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":10,"cueIn":0,"status":"pending","fadeShape":"cosine"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":10,"cueIn":0,"status":"pending","linkNext":"yes"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"file:///a.mp3","title":"T","artist":"","duration":1e999,"cueIn":0,"status":"pending"})",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","url":"","title":"T","artist":"","duration":10,"cueIn":0,"status":"pending"})",
        R"({})",
    };
    for (const char* json : bad) EXPECT_FALSE(PlaylistItem::fromJson(parse(json)).has_value()) << json;
}

// Every key written under its own name with its own value: a renamed key, or one
// field written under another's key, fails here.
TEST(PlaylistItem, EveryKeyIsWrittenAndReadUnderItsOwnName) {
    // The values differ from field to field, so a swap between two keys shows. The fractions are
    // exact in binary, which allows comparing with EXPECT_EQ.
    PlaylistItem a(QUrl("https://stream.example.nl/live.aac"), "Titel", "Artiest", 200.5);
    a.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    a.album = "Album";
    a.genre = "Genre";
    a.year = "1999";
    a.cueIn = 1.25;
    a.cueOut = 190.5;
    a.status = PlaylistItem::Status::loaded;
    a.gainDB = -3.5;
    a.speed = 1.125;
    a.fadeShape = FadeShape::linear;
    a.introEnd = 12.75;
    a.startNext = 185.25;
    a.linkNext = true;
    a.fadeIn = 2.5;
    a.fadeOut = 180.125;
    a.voiceTrack = false;
    const QJsonObject expected = parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF",
        "url":"https://stream.example.nl/live.aac","title":"Titel","artist":"Artiest","album":"Album",
        "genre":"Genre","year":"1999","duration":200.5,"cueIn":1.25,"cueOut":190.5,"status":"loaded",
        "gainDB":-3.5,"speed":1.125,"fadeShape":"linear","introEnd":12.75,"startNext":185.25,
        "linkNext":true,"fadeIn":2.5,"fadeOut":180.125,"voiceTrack":false})");
    // Catches a mistake in the text above, since parse() would quietly return an empty object. A
    // new key in toJson must be added there and counted here.
    ASSERT_EQ(expected.size(), 20);
    const QJsonObject written = a.toJson();
    EXPECT_EQ(written.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(written.value(key), expected.value(key)) << key.toStdString();

    // Read from the hand-written text, each field from its key.
    const auto read = PlaylistItem::fromJson(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, a.id);
    EXPECT_EQ(read->url, a.url);
    EXPECT_EQ(read->title, "Titel");
    EXPECT_EQ(read->artist, "Artiest");
    EXPECT_EQ(read->album, "Album");
    EXPECT_EQ(read->genre, "Genre");
    EXPECT_EQ(read->year, "1999");
    EXPECT_EQ(read->duration, 200.5);
    EXPECT_EQ(read->cueIn, 1.25);
    EXPECT_EQ(read->cueOut, 190.5);
    EXPECT_EQ(read->status, PlaylistItem::Status::loaded);
    EXPECT_EQ(read->gainDB, -3.5);
    EXPECT_EQ(read->speed, 1.125);
    EXPECT_EQ(read->fadeShape, FadeShape::linear);
    EXPECT_EQ(read->introEnd, 12.75);
    EXPECT_EQ(read->startNext, 185.25);
    EXPECT_EQ(read->linkNext, true);
    EXPECT_EQ(read->fadeIn, 2.5);
    EXPECT_EQ(read->fadeOut, 180.125);
    EXPECT_EQ(read->voiceTrack, false);
    EXPECT_EQ(*read, a);

    // Each optional key alone reaches its own field and no other.
    for (const QString& key : expected.keys()) {
        // The minimal item has the seven required keys, which the next line skips. Adding one
        // optional key makes eight, so a size of 8 after the round trip proves that it filled no
        // second field.
        QJsonObject single = PlaylistItem(QUrl("file:///a.mp3"), "T", "", 10).toJson();
        if (single.contains(key)) continue;
        single.insert(key, expected.value(key));
        const auto one = PlaylistItem::fromJson(single);
        ASSERT_TRUE(one) << key.toStdString();
        EXPECT_EQ(one->toJson().value(key), expected.value(key)) << key.toStdString();
        EXPECT_EQ(one->toJson().size(), 8) << key.toStdString();
    }
    for (const char* status : {"pending", "loaded", "playing", "played", "error"}) {
        QJsonObject withStatus = expected;
        withStatus["status"] = status;
        EXPECT_EQ(PlaylistItem::toString(PlaylistItem::fromJson(withStatus)->status), status);
    }
    for (const char* shape : {"sCurve", "linear", "equalPower"}) {
        QJsonObject withShape = expected;
        withShape["fadeShape"] = shape;
        EXPECT_EQ(toString(*PlaylistItem::fromJson(withShape)->fadeShape), shape);
    }
}

// Times that are not numbers never reach a stored document: one bad item must not
// make a saved playlist unreadable.
TEST(PlaylistItem, TimesThatAreNotNumbersNeverReachTheStoredForm) {
    const double nan = std::nan(""), inf = INFINITY;
    // The constructor itself turns a NaN duration into 0 and marks the item as an error. The
    // fields assigned below bypass it, so toJson has to deal with those.
    PlaylistItem bad = item(nan);
    EXPECT_EQ(bad.duration, 0);
    EXPECT_EQ(bad.status, PlaylistItem::Status::error);
    bad.cueOut = inf;
    bad.fadeIn = nan;
    bad.introEnd = -inf;
    bad.gainDB = nan;
    bad.fadeOut = 12;
    PlaylistItem badCue = item(100);
    // cueIn is a required key and cannot be left out like an optional one. It is written as 0, and
    // the stored status becomes error although the item in memory was not marked.
    badCue.cueIn = nan;
    PlaylistItem good = item(180);
    good.cueOut = 170;

    QJsonArray list;
    for (const PlaylistItem& each : {good, bad, badCue}) list.append(each.toJson());
    const QByteArray text = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // QJsonDocument writes a number that is not finite as null, and the reader refuses null in a
    // required key.
    EXPECT_FALSE(text.contains("null")) << text.toStdString();
    const QJsonArray back = QJsonDocument::fromJson(text).array();
    ASSERT_EQ(back.size(), 3);
    std::vector<PlaylistItem> items;
    for (const QJsonValue& value : back) {
        const auto read = PlaylistItem::fromJson(value.toObject());
        ASSERT_TRUE(read) << text.toStdString();
        items.push_back(*read);
    }
    EXPECT_EQ(items[0], good);
    EXPECT_EQ(items[1].duration, 0);
    EXPECT_EQ(items[1].status, PlaylistItem::Status::error);
    EXPECT_FALSE(items[1].cueOut || items[1].fadeIn || items[1].introEnd || items[1].gainDB);
    // A finite value beside the bad ones is kept, even though it lies past the duration of 0.
    EXPECT_EQ(items[1].fadeOut, 12);
    EXPECT_EQ(items[2].cueIn, 0);
    EXPECT_EQ(items[2].duration, 100);
    EXPECT_EQ(items[2].status, PlaylistItem::Status::error);
}

TEST(PlaylistItemSpeed, ClampedToTheRangeTheDecksPlay) {
    // No speed means normal speed. NaN ends at the lower bound of 0.5, not at 1; values inside the
    // range and on its edge pass unchanged.
    const std::pair<std::optional<double>, double> cases[] = {
        {std::nullopt, 1.0}, {0.3, 0.5}, {std::nan(""), 0.5}, {3.0, 2.0}, {1.5, 1.5}, {0.5, 0.5}};
    for (const auto& [speed, expected] : cases) {
        vorn::PlaylistItem item(QUrl::fromLocalFile(QStringLiteral("/a.wav")), {}, {}, 10);
        item.speed = speed;
        // In a failure message -1 stands for a speed that is not set.
        EXPECT_EQ(item.clampedSpeed(), expected) << speed.value_or(-1);
    }
}
