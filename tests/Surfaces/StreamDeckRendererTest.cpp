/*
 * Checks how a key's face is built from station state and how that face becomes a JPEG for the
 * device. The first half sets up a real station through the rig, asks KeyFace::make for the face
 * of an action code, and compares texts, colours, border and progress. The second half builds
 * faces by hand, runs them through StreamDeckRenderer::jpeg, decodes the bytes and measures
 * pixels, with tolerances because JPEG is lossy. Language and on-air state are shared by the whole
 * process, so the fixture sets both before each station test. Playback moves on through the rig's
 * render calls, which is why tests render before they look at a deck.
 */
#include "Surfaces/StreamDeckRenderer.h"

#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/StationTestRig.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vorn;
using vorn::test::StationRig;
using RGB = KeyFace::RGB;

namespace {

const RGB idleGrey{0.16, 0.18, 0.21};
const RGB black{0, 0, 0};
const RGB white{1, 1, 1};
const RGB amber{0.95 * 0.8, 0.65 * 0.8, 0.1 * 0.8};

// Compares per channel with a small tolerance, since the colours are products of doubles. The
// label names the case, because many comparisons share these three lines.
void expectNear(const RGB& actual, const RGB& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << what;
}

// Sets the shared state that faces depend on: Dutch texts, on air, and cleared station settings.
// Without it a test would see what the one before it left behind.
struct KeyFaces : ::testing::Test {
    void SetUp() override {
        test::clearStationSettings();
        AppLanguage::shared().set(QStringLiteral("nl"));
        OnAir::shared().setIsOn(true);
    }
    // On air is put back here too, because one test switches it off and the flag outlives the
    // fixture.
    void TearDown() override { OnAir::shared().setIsOn(true); }

    KeyFace face(const char* code, bool pressed = false) {
        return KeyFace::make(SurfaceAction(QString::fromLatin1(code)), pressed, *rig.station);
    }
    // Loads an item, starts it and renders until the deck reports playing. False means that
    // loading failed or the state was not reached within the limit, so callers wrap it in
    // ASSERT_TRUE.
    bool playing(DeckPlayer& deck, const QString& name, double seconds) {
        if (!test::loadReady(rig, deck, rig.item(name, seconds))) return false;
        deck.play();
        return rig.renderUntil([&] { return deck.state() == DeckPlayer::State::playing; }, 1);
    }

    StationRig rig;
};

TEST_F(KeyFaces, FacesOfAnIdleStation) {
    // Makes page 2 exist, so that JP2 shows a page name while JP3, still a valid code, shows a
    // dash. JP9 parses to no action and gives a black, empty face.
    rig.station->jingles().addPage();
    struct Case {
        const char* code;
        bool pressed;
        QString top, title, bottom;
        RGB background;
        // No value means that no border may be drawn at all, which differs from a black one. Only
        // a pressed key has a border in this table.
        std::optional<RGB> border;
    };
    const QList<Case> cases{
        {"", false, {}, {}, {}, black, {}},
        {"", true, {}, {}, {}, black, white},
        {"J41", false, {}, {}, {}, black, {}}, // parses to none: no pad 41
        {"C1", false, "CART 1", "leeg", {}, idleGrey, {}},
        {"C4", true, "CART 4", "leeg", {}, idleGrey, white},
        {"JP1", false, "PAGINA 1", "Pagina 1", {}, amber, {}},
        {"JP2", false, "PAGINA 2", "Pagina 2", {}, idleGrey, {}},
        {"JP3", false, "PAGINA 3", "—", {}, idleGrey, {}},
        {"JP9", false, {}, {}, {}, black, {}},
        {"FADEC2", false, "FADE", "CART 2", {}, idleGrey, {}},
        {"PLAYA", false, "A", "leeg", {}, RGB{0.15, 0.68, 0.78}.scaled(0.35), {}},
        {"STARTB", false, "B", "leeg", {}, RGB{0.72, 0.48, 0.95}.scaled(0.35), {}},
        {"STOPA", false, "STOP", "A", {}, idleGrey, {}},
        {"NEXT", false, "START", "VOLGENDE", {}, idleGrey, {}},
        {"JSTOP", false, "STOP", "JINGLES", {}, RGB{0.425, 0.075, 0.075}, {}},
        {"PFLONB", false, "PFL", "B", {}, idleGrey, {}},
        {"JPNEXT", false, "PAGINA ▶", "Pagina 1", {}, idleGrey, {}},
        {"JPPREV", false, "◀ PAGINA", "Pagina 1", {}, idleGrey, {}},
        {"ONAIR", false, {}, "ON AIR", {}, RGB{0.765, 0.135, 0.135}, {}},
        {"ONAIRON", false, "→ ON", "ON AIR", {}, RGB{0.765, 0.135, 0.135}, {}},
        {"OFFAIR", false, "→ OFF", "ON AIR", {}, RGB{0.765, 0.135, 0.135}, {}},
        {"FADEA", false, "FADE", "A", {}, idleGrey, {}},
        {"FADECARTS", false, "FADE", "CARTS", {}, idleGrey, {}},
        {"JFADE", false, "FADE", "JINGLES", {}, idleGrey, {}},
    };
    for (const Case& c : cases) {
        const KeyFace made = face(c.code, c.pressed);
        const std::string what = std::string(c.code) + (c.pressed ? " pressed" : "");
        EXPECT_EQ(made.top, c.top) << what;
        EXPECT_EQ(made.title, c.title) << what;
        EXPECT_EQ(made.bottom, c.bottom) << what;
        expectNear(made.background, c.background, what);
        EXPECT_EQ(made.border.has_value(), c.border.has_value()) << what;
        // The presence check above does not stop the test when it fails, so both sides are tested
        // before they are dereferenced.
        if (made.border && c.border) expectNear(*made.border, *c.border, what);
        EXPECT_FALSE(made.progress) << what;
    }
    // A cart number beyond the four carts has no deck.
    const KeyFace cart5 = KeyFace::make(SurfaceAction::cart(5), false, *rig.station);
    EXPECT_EQ(cart5.top, "CART 5");
    EXPECT_EQ(cart5.title, "leeg");
    expectNear(cart5.background, idleGrey, "C5");

    OnAir::shared().setIsOn(false);
    EXPECT_EQ(face("ONAIR").title, "OFF AIR");
    // OFFAIR shares the on-air background with the other two keys: the colour follows the
    // station's state, not what the key would do. Off air, it falls back to grey.
    expectNear(face("OFFAIR").background, idleGrey, "OFF AIR");

    AppLanguage::shared().set(QStringLiteral("en"));
    EXPECT_EQ(face("C1").title, "empty");
    EXPECT_EQ(face("JSTOP").title, "JINGLES") << "every other text is literal";
    AppLanguage::shared().set(QStringLiteral("nl"));
}

TEST_F(KeyFaces, PadsWrapTheirColoursAndShowTheirDeck) {
    ASSERT_EQ(KeyFace::pads().size(), 8u);
    expectNear(KeyFace::pads()[0], {0.3, 0.32, 0.36}, "pad 0");
    expectNear(KeyFace::pads()[7], {0.55, 0.3, 0.8}, "pad 7");

    JingleBank& bank = rig.station->jingles();
    for (int pad : {0, 1}) {
        bank.assign(QUrl::fromLocalFile(rig.file(QStringLiteral("Pad%1").arg(pad), 4)), pad);
        // The item arrives some time after assign returns, so the test waits for it before it
        // reads a face.
        ASSERT_TRUE(rig.settleUntil([&] { return bank.slot(pad).deck().item().has_value(); }));
    }
    // Two indexes outside 0 to 7, one on each side. A plain C++ remainder gives −1 % 8 = −1, which
    // would index before the table; the expected result is 7. For 9 it is 1.
    bank.slot(0).setColorIndex(-1);
    bank.slot(1).setColorIndex(9);
    const KeyFace loaded = face("J1");
    EXPECT_EQ(loaded.top, "1");
    EXPECT_EQ(loaded.title, "Pad0");
    expectNear(loaded.background, KeyFace::pads()[7].scaled(0.55), "−1 wraps to 7, dimmed");
    EXPECT_FALSE(loaded.border);
    const KeyFace empty = face("J3");
    EXPECT_EQ(empty.top, "3");
    EXPECT_EQ(empty.title, "");
    expectNear(empty.background, {0.08, 0.09, 0.1}, "a pad without audio");

    bank.press(1);
    ASSERT_TRUE(
        rig.renderUntil([&] { return bank.slot(1).deck().state() == DeckPlayer::State::playing; }, 1));
    // Half a second of a 4 second file is about 0.125 of its length, comfortably above the 0.05
    // asked for below.
    rig.render(0.5);
    const KeyFace sounding = face("J2");
    expectNear(sounding.background, KeyFace::pads()[1], "9 wraps to 1");
    ASSERT_TRUE(sounding.border);
    expectNear(*sounding.border, white, "a playing pad is outlined");
    ASSERT_TRUE(sounding.progress);
    EXPECT_GT(*sounding.progress, 0.05);
    // Nothing is rendered between making the face and reading the deck again, so both countdowns
    // come from the same position.
    EXPECT_EQ(sounding.bottom, KeyFace::countdown(bank.slot(1).deck().remaining()));
    EXPECT_TRUE(sounding.bottom.startsWith("-0:0")) << sounding.bottom.toStdString();
    bank.stopAll();
}

TEST_F(KeyFaces, MainPlayersAndTheirStopKeys) {
    Station& s = *rig.station;
    ASSERT_TRUE(playing(s.playerA(), QStringLiteral("Liedje"), 90));
    rig.render(0.3);
    const KeyFace onAir = face("PLAYA");
    EXPECT_EQ(onAir.top, "A");
    EXPECT_EQ(onAir.title, "Liedje");
    EXPECT_EQ(onAir.bottom, KeyFace::countdown(s.playerA().remainingToNext()));
    // A little over 0.3 s of the 90 s has been played. The countdown rounds about 89.7 up to 90,
    // hence -1:30 and not -1:29.
    EXPECT_EQ(onAir.bottom, "-1:30");
    expectNear(onAir.background, {0.68, 0.12, 0.12}, "playing red");
    ASSERT_TRUE(onAir.border);
    expectNear(*onAir.border, {0.85, 0.15, 0.15}, "red border");
    ASSERT_TRUE(onAir.progress);
    EXPECT_GT(*onAir.progress, 0.0);
    expectNear(face("STOPA").background, {0.51, 0.09, 0.09}, "stop red while playing");

    // Playing for pre-fade listening is not on air: the idle face with START.
    s.playerA().setIsPFL(true);
    const KeyFace listening = face("STARTA");
    EXPECT_EQ(listening.bottom, "START");
    expectNear(listening.background, RGB{0.15, 0.68, 0.78}.scaled(0.35), "teal A");
    EXPECT_FALSE(listening.progress);
    // Listening must end before the pause is tested, because a player in PFL shows its idle face
    // and would hide the pause text.
    s.playerA().setIsPFL(false);

    s.playerA().pause();
    ASSERT_TRUE(rig.renderUntil([&] { return s.playerA().state() == DeckPlayer::State::paused; }, 1));
    EXPECT_EQ(face("PLAYA").bottom, "PAUZE");
    expectNear(face("STOPA").background, {0.51, 0.09, 0.09}, "a paused player's stop key stays red");
    s.stopAndEject(s.playerA());
}

TEST_F(KeyFaces, NextPlayerAndPreFadeListening) {
    Station& s = *rig.station;
    s.setPlaylist({rig.item(QStringLiteral("Een"), 5), rig.item(QStringLiteral("Twee"), 5)});
    ASSERT_TRUE(rig.ready(s.playerA()));
    // Being loaded is not enough: the station must also have named A as the next player, which is
    // what the NEXT key and the green border are read from.
    ASSERT_TRUE(rig.renderUntil([&] { return s.nextPlayerName() == QStringLiteral("A"); }, 2));
    const KeyFace next = face("NEXT");
    EXPECT_EQ(next.bottom, "→ A");
    expectNear(next.background, {0.12, 0.496, 0.264}, "start green");
    const KeyFace a = face("PLAYA");
    EXPECT_EQ(a.bottom, "START");
    ASSERT_TRUE(a.border);
    expectNear(*a.border, {0.15, 0.62, 0.33}, "the player that starts next");
    // A is still next here, so its own border would be green. Pressing replaces that border
    // instead of being ignored when one is already there.
    expectNear(*face("PLAYA", true).border, white, "held: white, whatever the table gives");

    s.togglePFL(s.playerA());
    ASSERT_EQ(s.pflSource(), &s.playerA());
    expectNear(face("PFLA").background, amber, "PFL on this player");
    expectNear(face("PFLB").background, idleGrey, "not this one");
    s.stopPFL();
}

// A group key looks at every cart in its group, while FADEC1 to FADEC3 look at one deck. Three
// states are told apart: idle grey, brown when something can be faded, and amber once a fade runs.
TEST_F(KeyFaces, FadeGroups) {
    Station& s = *rig.station;
    ASSERT_TRUE(playing(s.cart(1), QStringLiteral("Eén"), 20));
    ASSERT_TRUE(playing(s.cart(2), QStringLiteral("Twee"), 20));
    expectNear(face("FADECARTS").background, {0.57, 0.39, 0.06}, "playing, not fading: fade brown");
    expectNear(face("FADEC3").background, idleGrey, "cart 3 is idle");
    // The fade lasts 5 s and only 0.1 s is rendered, so it is certainly still running when the
    // faces are made. Cart 2 keeps playing, which gives the mixed group.
    s.cart(1).fadeOutAndFinish(5);
    rig.render(0.1);
    ASSERT_TRUE(s.cart(1).isFading());
    expectNear(face("FADECARTS").background, {0.95, 0.65, 0.1}, "one fading, one playing: fading amber");
    expectNear(face("FADEC1").background, {0.95, 0.65, 0.1}, "fading amber");
    expectNear(face("FADEC2").background, {0.57, 0.39, 0.06}, "fade brown");
    const KeyFace cart = face("C2");
    EXPECT_EQ(cart.title, "Twee");
    expectNear(cart.background, {0.68, 0.12, 0.12}, "a playing cart");
    ASSERT_TRUE(cart.progress);
    EXPECT_EQ(cart.bottom, KeyFace::countdown(s.cart(2).remaining()));
    s.stopAndEject(s.cart(1));
    s.stopAndEject(s.cart(2));
}

// Makes each face twice from the same station. A face must depend on nothing that differs from
// call to call, or an unchanged key would look changed. The last line shows that equality does
// notice the border.
TEST_F(KeyFaces, UnchangedStateGivesEqualFaces) {
    for (const SurfaceAction& action : SurfaceAction::all())
        EXPECT_EQ(KeyFace::make(action, false, *rig.station), KeyFace::make(action, false, *rig.station))
            << action.code().toStdString();
    EXPECT_NE(face("C1"), face("C1", true));
}

// Seconds are rounded up, but a rest of about a thousandth is dropped first: 1.001 gives 1, not 2,
// and 0.0005 gives 0. 83.2 becomes 84, so 1:24; 3600.5 becomes 3601 and gains an hour part.
// Negative values count as 0, and infinite or NaN ones give no text.
TEST(KeyFaceCountdown, CountsUpToWholeSeconds) {
    const struct {
        double remaining;
        const char* text;
    } cases[] = {
        {83.2, "-1:24"},      {0.0005, "-0:00"},
        {0.5, "-0:01"},       {0, "-0:00"},
        {-3, "-0:00"},        {1.001, "-0:01"},
        {3600.5, "-1:00:01"}, {std::numeric_limits<double>::infinity(), ""},
        {std::nan(""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyFace::countdown(c.remaining), c.text) << c.remaining;
}

// ---- images -------------------------------------------------------------------------

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    // One fixed pixel format, whatever the JPEG reader delivers. Bytes that cannot be read give a
    // null image, which stays null through the conversion.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

QImage draw(const KeyFace& face, int size, bool rotate = false) {
    // When the renderer gives no bytes the result is a null image, so callers must check isNull
    // before they rely on pixels.
    const std::optional<QByteArray> bytes = StreamDeckRenderer::jpeg(face, size, rotate);
    return bytes ? decode(*bytes) : QImage();
}

double lightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) / 255.0; }

TEST(KeyImages, AJpegOfTheKeySize) {
    const KeyFace face{{}, {}, {}, {0.2, 0.4, 0.85}};
    const std::optional<QByteArray> bytes = StreamDeckRenderer::jpeg(face, 72, false);
    ASSERT_TRUE(bytes);
    QBuffer buffer;
    buffer.setData(*bytes);
    // No format is passed here, unlike in decode, so the reader has to recognise the JPEG from its
    // bytes.
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(72, 72));
    const QColor corner = image.pixelColor(0, 0);
    EXPECT_LT(corner.red() + corner.green() + corner.blue(), 12) << "outside the rounded key";
    const QColor centre = image.pixelColor(36, 36);
    // The tolerance of 0.03 is about 8 of 255 levels, room for what the JPEG compression changes.
    EXPECT_NEAR(centre.redF(), 0.2, 0.03);
    EXPECT_NEAR(centre.greenF(), 0.4, 0.03);
    EXPECT_NEAR(centre.blueF(), 0.85, 0.03);

    const QString path = test::TestEnvironment::home() + QStringLiteral("/key.jpg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    file.close();
    QProcess probe;
    // A second decoder, separate from Qt, reads the file. The test needs ffprobe on the search
    // path; if it cannot start, waitForFinished returns false and the test fails.
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0", path});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "mjpeg,72,72");

    EXPECT_FALSE(StreamDeckRenderer::jpeg(face, 0, false)) << "no bitmap, no bytes";
}

TEST(KeyImages, OutlineAndBarHaveTheirMinimumSizes) {
    // Ink summed across the left edge of a white outline on black: its width in pixels.
    KeyFace outlined{{}, {}, {}, black, white};
    const QImage key = draw(outlined, 40);
    ASSERT_FALSE(key.isNull());
    double ink = 0;
    for (int x = 0; x < 8; ++x) ink += lightness(key, x, 20);
    EXPECT_NEAR(ink, 2.0, 0.3) << "max(0.04 × 40, 2) = 2, not 1.6";

    // Ink summed down the middle of a full bar (white at 0.9 over a 0.25 track): its height.
    KeyFace bar{{}, {}, {}, black, {}, 1.0};
    const QImage barred = draw(bar, 40);
    double barInk = 0;
    for (int y = 24; y < 40; ++y) barInk += lightness(barred, 20, y);
    // The lightness of one fully covered row: the 0.25 track, plus 0.9 of the remaining 0.75, is
    // 0.925. Dividing the sum by it turns ink into rows.
    const double full = 0.25 + 0.9 * 0.75;
    EXPECT_NEAR(barInk / full, 3.0, 0.4) << "max(0.05 × 40, 3) = 3, not 2";
}

TEST(KeyImages, ProgressIsClampedAndNotANumberCountsAsNothing) {
    const int size = 96;
    // For 96 pixels: the margin is 7.84 and the bar 4.8 high, so the middle lies at 96 − 7.84 −
    // 2.4 = 85.76, read as row 85. The probes at x = 14 and x = 82 lie near the two ends of the
    // bar.
    const double barY = size - (0.04 * size + 4) - std::max(0.05 * size, 3.0) / 2; // the bar's middle row
    const auto along = [&](double progress) {
        const QImage image = draw(KeyFace{{}, {}, {}, black, {}, progress}, size);
        return std::pair{lightness(image, 14, int(barY)), lightness(image, size - 14, int(barY))};
    };
    const auto over = along(1.4);
    EXPECT_GT(over.first, 0.8);
    EXPECT_GT(over.second, 0.8) << "1.4 fills the whole bar";
    for (double under : {-0.2, std::nan("")}) {
        const auto track = along(under);
        EXPECT_NEAR(track.first, 0.25, 0.08) << under;
        EXPECT_NEAR(track.second, 0.25, 0.08) << under << ": only the track";
    }
    const auto half = along(0.5);
    EXPECT_GT(half.first, 0.8);
    EXPECT_NEAR(half.second, 0.25, 0.08);
}

TEST(KeyImages, TurnedImageIsThePlainOneRotated) {
    const KeyFace face{QStringLiteral("CART 1"), QStringLiteral("Een titel die twee regels vult"),
                       QStringLiteral("-1:24"),  {0.68, 0.12, 0.12},
                       RGB{0.85, 0.15, 0.15},    0.3};
    const QImage plain = draw(face, 72);
    const QImage turned = draw(face, 72, true);
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(turned.isNull());
    // Turning the turned image once more should bring back the plain one. It is not compared bit
    // for bit, because both were compressed separately and differ slightly, mostly around text.
    const QImage back = turned.transformed(QTransform().rotate(180));
    ASSERT_EQ(back.size(), plain.size());
    double total = 0;
    int worse = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x) {
            const double d = std::abs(qGray(plain.pixel(x, y)) - qGray(back.pixel(x, y)));
            total += d;
            // A low mean alone could hide a small misplaced part, so pixels that differ strongly
            // are counted too: fewer than 40 of 5184 are accepted.
            worse += d > 60;
        }
    EXPECT_LT(total / (72 * 72), 4.0);
    EXPECT_LT(worse, 40);
    // Not trivially equal: the plain image is not symmetric.
    const QImage same = plain.transformed(QTransform().rotate(180));
    double asymmetry = 0;
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            asymmetry += std::abs(qGray(plain.pixel(x, y)) - qGray(same.pixel(x, y)));
    EXPECT_GT(asymmetry / (72 * 72), 10.0);
}

TEST(KeyImages, TextsFromTagsAreDrawnWithinTheirBoxes) {
    const QString longTitle = QString(QStringLiteral("Een heel lange titel ")).repeated(20);
    // Tags can hold anything: 420 characters, emoji, right-to-left scripts, mixed line endings,
    // line breaks alone, and U+202E, which reverses the direction of what follows.
    const QStringList titles{longTitle,
                             QStringLiteral("🎵🎶 Feest 🎉"),
                             QStringLiteral("שלום עולם مرحبا"),
                             QStringLiteral("Twee\nregels\r\nen\rmeer"),
                             QStringLiteral("\n\n\n\n\n"),
                             QString(QChar(0x202E)) + QStringLiteral("omgekeerd")};
    const QImage blank = draw(KeyFace{{}, {}, {}, idleGrey}, 72);
    for (const QString& title : titles) {
        const KeyFace face{title, title, title, idleGrey};
        const QImage image = draw(face, 72);
        ASSERT_FALSE(image.isNull()) << title.toStdString();
        // Nothing is drawn outside the key: the corners stay black.
        for (const QPoint corner : {QPoint(0, 0), QPoint(71, 0), QPoint(0, 71), QPoint(71, 71)})
            EXPECT_LT(qGray(image.pixel(corner)), 8) << title.toStdString();
    }
    // A long title fills its box and stops there: rows below the title box keep the background.
    const QImage tall = draw(KeyFace{{}, longTitle, {}, idleGrey}, 72);
    int inked = 0;
    int belowBox = 0;
    const double caption = 0.19 * 72;
    // With c = 13.68 this is 36 + 17.1 = 53.1, rounded up to 54. Two more rows are left for soft
    // edges, so ink counts as below the box from row 57 on.
    const int boxBottom = int(std::ceil(36 + 1.25 * caption)); // midY + 1.25 c, in top-left rows
    for (int y = 6; y < 66; ++y)
        for (int x = 6; x < 66; ++x) {
            // Measured against the same key without text, so the background itself is no ink. The
            // step of 80 keeps faint compression noise out of the count.
            const bool ink = qGray(tall.pixel(x, y)) - qGray(blank.pixel(x, y)) > 80;
            inked += ink;
            if (y > boxBottom + 2) belowBox += ink;
        }
    // Proves that the title was drawn at all; without it, an empty key would pass the check below.
    EXPECT_GT(inked, 100);
    EXPECT_EQ(belowBox, 0);
}

} // namespace
