/*
 * Pins down the text codes of SurfaceAction in both directions: which texts are read as which
 * action, and which code and label each offered action gives. Text that is not a valid code
 * becomes Kind::none instead of an error. The list from all() is checked by position as well as
 * content, so its order is part of what these tests fix.
 */
#include "Playout/Actions/SurfaceAction.h"

#include "Core/AppLanguage.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vorn;
using Kind = SurfaceAction::Kind;

TEST(SurfaceAction, ReadsCodes) {
    // The numbers probe both ends of the ranges: carts 1 to 4, jingles up to 40, pages up to 8.
    // The huge ones probe overflow: 18446744073709551617 is 2^64 + 1 and would pass for cart 1 if
    // it wrapped around in 64 bits.
    const struct {
        // Case does not matter, and spaces and tabs around a code are dropped, but a newline makes
        // it invalid. Leading zeros and a plus sign are accepted, so C01 and C+1 are both cart 1.
        QString text;
        SurfaceAction expected;
    } cases[] = {
        {" fadec2 ", SurfaceAction::fadeCart(2)},
        {"\tplaya\t", Kind::playA},
        {"PLAYA\n", Kind::none},
        {"\nPLAYA", Kind::none},
        {"FADEC5", Kind::none},
        {"C0", Kind::none},
        {"C5", Kind::none},
        {"C-1", Kind::none},
        {"J41", Kind::none},
        {"J40", SurfaceAction::jingle(40)},
        {"JP9", Kind::none},
        {"JP8", SurfaceAction::jinglePage(8)},
        {"JP3", SurfaceAction::jinglePage(3)},
        {"J", Kind::none},
        {"JP", Kind::none},
        {"C", Kind::none},
        {"", Kind::none},
        {"   ", Kind::none},
        {"C01", SurfaceAction::cart(1)},
        {"C+1", SurfaceAction::cart(1)},
        {"C+", Kind::none},
        {"C 1", Kind::none},
        {"C1.0", Kind::none},
        {"C١", Kind::none}, // an Arabic-Indic digit is not a decimal digit here
        {"C18446744073709551617", Kind::none},
        {"J9223372036854775808", Kind::none},
        {"C-9223372036854775809", Kind::none},
        {"C0000000000000000000000000000001", SurfaceAction::cart(1)},
        {"JPNEXT", Kind::jinglePageNext},
        {"jpprev", Kind::jinglePagePrevious},
        {"FADECARTS", Kind::fadeCarts},
        {"next", Kind::startNext},
        {"AUTOON", Kind::none},
    };
    for (const auto& c : cases) {
        const SurfaceAction action(c.text);
        EXPECT_EQ(action, c.expected) << c.text.toStdString() << " read as " << action.code().toStdString();
    }
}

TEST(SurfaceAction, EveryOfferedActionRoundTripsThroughItsCode) {
    const auto& all = SurfaceAction::all();
    // 32 codes without a pattern, counting the empty one, plus 8 jingle pages and 40 jingles.
    ASSERT_EQ(all.size(), 80);
    EXPECT_EQ(all.front(), SurfaceAction(Kind::none));
    EXPECT_EQ(all.back(), SurfaceAction::jingle(40));
    QSet<QString> codes;
    for (const SurfaceAction& action : all) {
        EXPECT_EQ(SurfaceAction(action.code()), action) << action.code().toStdString();
        codes.insert(action.code());
    }
    // The set drops duplicates, so 80 entries mean that no two actions share a code.
    EXPECT_EQ(codes.size(), 80);
    // Carts stop at 4: whatever code cart 7 gives, reading it back must yield no action.
    EXPECT_EQ(SurfaceAction(SurfaceAction::cart(7).code()), SurfaceAction(Kind::none));
}

// Mappings store the codes: every one is written out so a renamed code fails here.
TEST(SurfaceAction, StoredCodesAndLabels) {
    const QStringList expectedCodes{"",       "PLAYA",  "STARTA",  "STOPA",  "PLAYB",   "STARTB", "STOPB",
                                    "NEXT",   "PFLA",   "PFLB",    "PFLONA", "PFLOFFA", "PFLONB", "PFLOFFB",
                                    "JSTOP",  "ONAIR",  "ONAIRON", "OFFAIR", "FADEA",   "FADEB",  "FADECARTS",
                                    "JFADE",  "C1",     "C2",      "C3",     "C4",      "FADEC1", "FADEC2",
                                    "FADEC3", "FADEC4", "JPPREV",  "JPNEXT"};
    QStringList codes;
    for (const SurfaceAction& action : SurfaceAction::all()) codes.append(action.code());
    ASSERT_EQ(codes.mid(0, expectedCodes.size()), expectedCodes);
    // The list above fills positions 0 to 31, so JP1 is at 32 and JP8 at 39; J1 follows at 40 and
    // J40 closes the list at 79.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(codes[31 + n], QStringLiteral("JP%1").arg(n));
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(codes[39 + n], QStringLiteral("J%1").arg(n));

    EXPECT_EQ(SurfaceAction(Kind::none).label(), QString::fromUtf8("—"));
    EXPECT_EQ(SurfaceAction(Kind::playA).label(), "Player A start/pauze");
    EXPECT_EQ(SurfaceAction::jinglePage(3).label(), "Jingle-pagina 3");
    EXPECT_EQ(SurfaceAction::fadeCart(2).label(), "Fade-out cart 2");
    EXPECT_EQ(SurfaceAction(Kind::onAirToggle).label(), "ON AIR / OFF AIR wisselen");

    // Switches the language for the whole process, so the Dutch labels have to be checked before
    // this line.
    AppLanguage::shared().set("en");
    EXPECT_EQ(SurfaceAction(Kind::playA).label(), "Player A play/pause");
    EXPECT_EQ(SurfaceAction::jinglePage(3).label(), "Jingle page 3");
    EXPECT_EQ(SurfaceAction(Kind::offAir).label(), "OFF AIR");
    EXPECT_EQ(SurfaceAction(Kind::none).label(), QString::fromUtf8("—"));
    for (const SurfaceAction& action : SurfaceAction::all()) {
        if (action.kind() == Kind::none) continue;
        EXPECT_FALSE(action.label().isEmpty());
    }
}
