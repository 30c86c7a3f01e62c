/*
 * Holds the interface's fixed colours, builds the dark palette from them and does the colour
 * arithmetic behind both. The palette is put on a single window or on the whole application. The
 * helpers work on channels from 0 to 1: shade moves a colour towards white or black, while
 * readableOn flattens transparency and then uses contrast to find a text colour that stands out.
 */
#include "Views/Kit/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }

} // namespace

// Each colour is built on the first call and kept until the program ends, so the returned
// reference stays valid.
const QColor& Theme::background() {
    static const QColor c = srgb(0.09, 0.10, 0.11);
    return c;
}
const QColor& Theme::panel() {
    static const QColor c = srgb(0.14, 0.15, 0.17);
    return c;
}
const QColor& Theme::onAir() {
    static const QColor c = srgb(0.85, 0.15, 0.15);
    return c;
}
const QColor& Theme::ready() {
    static const QColor c = srgb(0.20, 0.70, 0.35);
    return c;
}
const QColor& Theme::accent() {
    static const QColor c = srgb(0.25, 0.55, 0.95);
    return c;
}
const QColor& Theme::warn() {
    static const QColor c = srgb(0.95, 0.65, 0.10);
    return c;
}
const QColor& Theme::playerA() {
    static const QColor c = srgb(0.15, 0.68, 0.78);
    return c;
}
const QColor& Theme::playerB() {
    static const QColor c = srgb(0.72, 0.48, 0.95);
    return c;
}
// Same numbers as accent but a separate value, so changing one leaves the other as it was.
const QColor& Theme::progress() {
    static const QColor c = srgb(0.25, 0.55, 0.95);
    return c;
}
const QColor& Theme::stateOnAir() {
    static const QColor c = srgb(0.74, 0.13, 0.11);
    return c;
}
const QColor& Theme::stateNext() {
    static const QColor c = srgb(0.17, 0.52, 0.18);
    return c;
}
const QColor& Theme::stateLoaded() {
    static const QColor c = srgb(0.30, 0.36, 0.50);
    return c;
}
const QColor& Theme::statePFL() {
    static const QColor c = srgb(0.72, 0.48, 0.06);
    return c;
}
const QColor& Theme::stateEmpty() {
    static const QColor c = srgb(0.17, 0.18, 0.21);
    return c;
}

const QColor& Theme::standardRed() { static const QColor c = srgb(1.0, 0.271, 0.227); return c; }
const QColor& Theme::standardGreen() { static const QColor c = srgb(0.188, 0.820, 0.345); return c; }
const QColor& Theme::standardGray() { static const QColor c = srgb(0.557, 0.557, 0.576); return c; }

// An empty optional equals neither letter and gets the accent, as does any other name; the match
// is case-sensitive.
const QColor& Theme::player(const std::optional<QString>& name) {
    if (name == QStringLiteral("A")) return playerA();
    if (name == QStringLiteral("B")) return playerB();
    return accent();
}

QPalette Theme::darkPalette() {
    QPalette palette;
    const QColor text = grey(0.92);
    const QColor dimText = grey(0.55);
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, grey(0.06));
    palette.setColor(QPalette::AlternateBase, panel());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Button, panel());
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, panel());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, shade(accent(), 0.25));
    palette.setColor(QPalette::LinkVisited, shade(accent(), 0.1));
    palette.setColor(QPalette::Light, shade(panel(), 0.2));
    palette.setColor(QPalette::Midlight, shade(panel(), 0.1));
    palette.setColor(QPalette::Mid, shade(panel(), -0.2));
    palette.setColor(QPalette::Dark, shade(panel(), -0.4));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Must follow the settings above: setColor without a group writes all groups, so an earlier
    // disabled colour would be overwritten.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimText);
    return palette;
}

void Theme::applyDarkScheme(QWidget* window) {
    window->setPalette(darkPalette());
    // Makes the widget fill its background from the palette before it paints.
    window->setAutoFillBackground(true);
}

void Theme::applyToApplication(QApplication& application) {
    // The desktop's style and dialogs would follow its own (often light) scheme.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The factory gives null for a style it doesn't have, and the current style then stays. The
    // application takes ownership of the new one.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
    application.setPalette(darkPalette());
}

// Amount runs from -1 (black) through 0 (unchanged) to 1 (white), and alpha is kept. A channel of
// 0.55 at 0.25 becomes 0.55 + 0.45 * 0.25 = 0.6625; one of 0.14 at -0.4 becomes 0.14 * 0.6 =
// 0.084.
QColor shade(const QColor& color, double amount) {
    // A colour without an RGB form (an invalid one here) shades as the desktop's grey would.
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::gray);
    float r = 0, g = 0, b = 0, a = 0;
    rgb.getRgbF(&r, &g, &b, &a);
    auto move = [amount](float c) {
        return amount >= 0 ? double(c) + (1.0 - double(c)) * amount : double(c) * (1.0 + amount);
    };
    return QColor::fromRgbF(float(move(r)), float(move(g)), float(move(b)), a);
}

QColor grey(double value, double opacity) {
    return QColor::fromRgbF(float(value), float(value), float(value), float(opacity));
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // Leaves early when nothing changes, so repeated calls with the same colour don't trigger
    // palette updates.
    if (palette.color(QPalette::WindowText) == color && palette.color(QPalette::Text) == color) return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

namespace {

// Undoes the sRGB curve before weighting the channels, so a mid grey of 0.5 gives about 0.21.
// Alpha is ignored, so flatten translucent colours with over first.
double luminance(const QColor& color) {
    const auto linear = [](float c) {
        return c <= 0.04045f ? double(c) / 12.92 : std::pow((double(c) + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The result is opaque and the alpha of the lower colour is ignored: white at half opacity over
// black gives 0.5 in each channel.
QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    const auto mix = [a](float t, float b) { return float(double(t) * a + double(b) * (1 - a)); };
    const QColor t = top.toRgb(), b = below.toRgb();
    return QColor::fromRgbF(mix(t.redF(), b.redF()), mix(t.greenF(), b.greenF()), mix(t.blueF(), b.blueF()));
}

} // namespace

// Argument order doesn't matter. The result runs from 1 for equal luminance to 1.05 / 0.05 = 21
// for black and white; the added 0.05 also keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& background, const QColor& preferred, double ratio) {
    const QColor ground = over(background, Qt::black);
    const QColor start = over(preferred, ground);
    // A preferred colour that already passes is returned untouched, with its alpha; every other
    // result is opaque.
    if (contrast(start, ground) >= ratio) return preferred;
    // Near 0.18 black and white contrast about equally with the ground, roughly 4.6 to 1, so this
    // picks the end with more room.
    const QColor end = luminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Takes the first of twenty even steps that passes, staying close to the preferred colour. At
    // step 5 a channel of 0.2 heading for white is 0.2 + 0.8 * 0.25 = 0.4.
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const auto mix = [t](float s, float e) { return float(double(s) + (double(e) - double(s)) * t); };
        const QColor candidate = QColor::fromRgbF(mix(start.redF(), end.redF()), mix(start.greenF(), end.greenF()),
                                                  mix(start.blueF(), end.blueF()));
        if (contrast(candidate, ground) >= ratio) return candidate;
    }
    // Reached when even pure black or white misses the ratio, so callers asking for a high one may
    // get less.
    return end;
}

} // namespace vorn
