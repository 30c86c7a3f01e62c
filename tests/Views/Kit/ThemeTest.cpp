/*
 * Holds the palette to fixed components and checks the two functions that work from it: one picks
 * a colour by player name, the other lightens or darkens a colour. Some shading cases start from
 * palette colours, so a changed named colour needs its table row and those shades updated
 * together.
 */
#include "Views/Kit/Theme.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The tolerance is finer than an 8-bit step of about 0.0039, so a colour rounded to whole bytes
// can fail: 0.09 would come back as 23/255, about 0.0902.
void expectRGB(const QColor& colour, double r, double g, double b, double a = 1.0, const char* what = "") {
    float cr = 0, cg = 0, cb = 0, ca = 0;
    colour.getRgbF(&cr, &cg, &cb, &ca);
    EXPECT_NEAR(cr, r, 1e-4) << what;
    EXPECT_NEAR(cg, g, 1e-4) << what;
    EXPECT_NEAR(cb, b, 1e-4) << what;
    EXPECT_NEAR(ca, a, 1e-4) << what;
}

} // namespace

TEST(Theme, EveryNamedColourIsOpaqueSRGBWithItsComponents) {
    struct Case {
        const char* name;
        const QColor& colour;
        double r, g, b;
    };
    const Case cases[] = {
        {"background", Theme::background(), 0.09, 0.10, 0.11}, {"panel", Theme::panel(), 0.14, 0.15, 0.17},
        {"onAir", Theme::onAir(), 0.85, 0.15, 0.15},             {"ready", Theme::ready(), 0.20, 0.70, 0.35},
        {"accent", Theme::accent(), 0.25, 0.55, 0.95},           {"warn", Theme::warn(), 0.95, 0.65, 0.10},
        {"playerA", Theme::playerA(), 0.15, 0.68, 0.78},         {"playerB", Theme::playerB(), 0.72, 0.48, 0.95},
        {"progress", Theme::progress(), 0.25, 0.55, 0.95},       {"stateOnAir", Theme::stateOnAir(), 0.74, 0.13, 0.11},
        {"stateNext", Theme::stateNext(), 0.17, 0.52, 0.18},     {"stateLoaded", Theme::stateLoaded(), 0.30, 0.36, 0.50},
        {"statePFL", Theme::statePFL(), 0.72, 0.48, 0.06},       {"stateEmpty", Theme::stateEmpty(), 0.17, 0.18, 0.21},
    };
    for (const Case& c : cases) {
        // getRgbF converts from other colour models, so the component check alone would also
        // accept an HSV colour.
        EXPECT_EQ(c.colour.spec(), QColor::Rgb) << c.name;
        expectRGB(c.colour, c.r, c.g, c.b, 1.0, c.name);
    }
    // progress is a member of its own, not the accent under another name
    EXPECT_NE(&Theme::progress(), &Theme::accent());
}

TEST(Theme, PlayerColourByExactName) {
    EXPECT_EQ(Theme::player(QStringLiteral("A")), Theme::playerA());
    EXPECT_EQ(Theme::player(QStringLiteral("B")), Theme::playerB());
    // Neither case nor spaces are forgiven, and a present but null name ends at the same fallback
    // as no name.
    for (const std::optional<QString>& other :
         {std::optional<QString>(QStringLiteral("Cart 1")), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("b")), std::optional<QString>(QStringLiteral(" A")),
          std::optional<QString>()})
        EXPECT_EQ(Theme::player(other), Theme::accent()) << other.value_or("(none)").toStdString();
}

TEST(Theme, ShadeMovesTowardsWhiteOrBlackKeepingOpacity) {
    // Up, a component covers that share of its distance to 1: 0.85 + 0.15 × 0.5 = 0.925. Down, it
    // shrinks towards 0: 0.85 × 0.5 = 0.425.
    expectRGB(shade(Theme::onAir(), 0.5), 0.925, 0.575, 0.575);
    expectRGB(shade(Theme::onAir(), -0.5), 0.425, 0.075, 0.075);
    expectRGB(shade(Theme::accent(), 0), 0.25, 0.55, 0.95);

    const QColor halfClear = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    expectRGB(shade(halfClear, 1), 1, 1, 1, 0.5);
    expectRGB(shade(halfClear, -1), 0, 0, 0, 0.5);
    // Not clamped: beyond −1 the components leave 0…1.
    float r = 0, g = 0, b = 0;
    // Red follows the same sums past the ends: 0.2 × (1 − 2) = −0.2, and below 0.2 + 0.8 × 2 =
    // 1.8.
    shade(halfClear, -2).getRgbF(&r, &g, &b);
    EXPECT_NEAR(r, -0.2, 1e-3);
    shade(halfClear, 2).getRgbF(&r, &g, &b);
    EXPECT_NEAR(r, 1.8, 1e-2);
}

TEST(Theme, AColourWithoutRGBFormShadesAsGrey) {
    EXPECT_EQ(shade(QColor(), 0.3), shade(QColor(Qt::gray), 0.3));
    // A colour given in another model shades from its RGB form.
    expectRGB(shade(QColor::fromHsvF(0, 1, 1), -0.5), 0.5, 0, 0);
}
