/*
 * Works in two stages: a bound action and the station's state become a KeyFace, and a KeyFace
 * becomes a JPEG. KeyFace::make() picks texts and colours through tableFace() and its per-kind
 * helpers, reading the station without changing it. StreamDeckRenderer::jpeg() then paints from
 * the face alone, so whatever should be visible on a key has to be in the face first. Layout sizes
 * are mostly fractions of the key's edge, which lets one routine serve the different key sizes.
 */
#include "Surfaces/StreamDeckRenderer.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Core/OnAir.h"
#include "Core/TimeFormat.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/Jingles/PadColor.h"
#include "Playout/Station/Station.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

using RGB = KeyFace::RGB;
using Kind = SurfaceAction::Kind;

// The named colours of the face table; most are a base colour at a brightness.
constexpr RGB baseRed{0.85, 0.15, 0.15};
constexpr RGB baseAmber{0.95, 0.65, 0.1};
constexpr RGB baseGreen{0.15, 0.62, 0.33};
constexpr RGB idleGrey{0.16, 0.18, 0.21};
constexpr RGB black{0, 0, 0};
constexpr RGB emptyPad{0.08, 0.09, 0.1};
constexpr RGB white{1, 1, 1};
const RGB redBorder = baseRed;
// These are const and not constexpr because scaled() is not constexpr. The factor darkens the
// components alike: 0.85, 0.15, 0.15 at 0.8 gives 0.68, 0.12, 0.12.
const RGB playingRed = baseRed.scaled(0.8);
const RGB stopRed = baseRed.scaled(0.6);
const RGB jingleStopRed = baseRed.scaled(0.5);
const RGB onAirRed = baseRed.scaled(0.9);
const RGB fadingAmber = baseAmber;
const RGB amber = baseAmber.scaled(0.8);
const RGB fadeBrown = baseAmber.scaled(0.6);
const RGB nextGreen = baseGreen;
const RGB startGreen = baseGreen.scaled(0.8);
// Idle backgrounds that keep players A and B apart; playFace() replaces them with red during play.
const RGB tealA = RGB{0.15, 0.68, 0.78}.scaled(0.35);
const RGB violetB = RGB{0.72, 0.48, 0.95}.scaled(0.35);

bool plays(const DeckPlayer& deck) { return deck.state() == DeckPlayer::State::playing; }

// A null deck is allowed and reads as empty, which cartFace() relies on for a number without a
// cart.
QString itemTitle(const DeckPlayer* deck) {
    if (deck && deck->item()) return deck->item()->title;
    return L("leeg");
}

// A fade in progress outranks play, so one fading deck turns the key amber even if others just
// play. An empty group matches neither test and gives grey.
RGB fadeGroup(const std::vector<DeckPlayer*>& decks) {
    if (std::any_of(decks.begin(), decks.end(), [](const DeckPlayer* d) { return d->isFading(); }))
        return fadingAmber;
    if (std::any_of(decks.begin(), decks.end(), [](const DeckPlayer* d) { return plays(*d); }))
        return fadeBrown;
    return idleGrey;
}

// Keeps numbers outside 1 to 4 away from station.cart(). Callers must handle the null result.
DeckPlayer* cartDeck(const Station& station, int number) {
    return number >= 1 && number <= 4 ? &station.cart(number) : nullptr;
}

QString currentPageName(const JingleBank& bank) {
    const int page = bank.currentPage();
    // Checked against the list size as well, so a page without a name gives an empty text and no
    // out-of-range access.
    return page >= 0 && page < bank.pageNames().size() ? bank.pageNames()[page] : QString();
}

KeyFace cartFace(const Station& station, int number) {
    const DeckPlayer* deck = cartDeck(station, number);
    KeyFace face{QStringLiteral("CART %1").arg(number), itemTitle(deck), {}, idleGrey};
    if (deck && plays(*deck)) {
        face.bottom = KeyFace::countdown(deck->remaining());
        face.background = playingRed;
        face.progress = deck->progress();
    }
    return face;
}

KeyFace jingleFace(const Station& station, int number) {
    // Key numbers start at 1 and slots at 0. The check comes before slot() is called, and a number
    // out of range gives a plain black key.
    if (number < 1 || number > JingleBank::slotCount) return {{}, {}, {}, black};
    const JingleSlot& slot = station.jingles().slot(number - 1);
    const DeckPlayer& deck = slot.deck();
    const RGB pad = KeyFace::pads()[size_t(PadColor::wrapped(slot.colorIndex()))];
    KeyFace face{QString::number(number), slot.displayTitle(), {}, emptyPad};
    // Three levels of brightness: the full pad colour with a white outline while playing, 55% of
    // it when loaded, and near black when empty.
    if (plays(deck)) {
        face.bottom = KeyFace::countdown(deck.remaining());
        face.background = pad;
        face.border = white;
        face.progress = deck.progress();
    } else if (deck.item()) {
        face.background = pad.scaled(0.55);
    }
    return face;
}

KeyFace jinglePageFace(const JingleBank& bank, int number) {
    const QStringList& names = bank.pageNames();
    // With two pages, a key for page 3 shows a dash; it can still be bound before such a page
    // exists.
    const QString name = number >= 1 && number <= names.size() ? names[number - 1] : QStringLiteral("—");
    return {QStringLiteral("PAGINA %1").arg(number),
            name,
            {},
            bank.currentPage() == number - 1 ? amber : idleGrey};
}

KeyFace playFace(const Station& station, const DeckPlayer& deck, const RGB& idle) {
    // A deck playing on PFL is left out here and gets the idle face below. The countdown runs to
    // the next transition, unlike carts and jingles, which count down what remains of the item.
    if (plays(deck) && !deck.isPFL())
        return {deck.name(), itemTitle(&deck), KeyFace::countdown(deck.remainingToNext()),
                playingRed,  redBorder,        deck.progress()};
    QString bottom;
    if (deck.state() == DeckPlayer::State::paused) bottom = QStringLiteral("PAUZE");
    else if (deck.item()) bottom = QStringLiteral("START");
    KeyFace face{deck.name(), itemTitle(&deck), bottom, idle};
    // Compares an optional with a name, so no next player means no outline. A player shown in red
    // above has already returned and keeps its red border.
    if (station.nextPlayerName() == deck.name()) face.border = nextGreen;
    return face;
}

KeyFace stopFace(const DeckPlayer& deck) {
    return {QStringLiteral("STOP"), deck.name(), {}, deck.isActive() ? stopRed : idleGrey};
}

KeyFace pflFace(const Station& station, const DeckPlayer& deck) {
    // Compares addresses: the PFL source must be this very deck object. The toggle, on and off
    // actions share this face.
    return {QStringLiteral("PFL"), deck.name(), {}, station.pflSource() == &deck ? amber : idleGrey};
}

KeyFace onAirFace(const QString& top) {
    const bool on = OnAir::shared().isOn();
    // The top text tells what the key will do, while title and colour tell how the switch stands
    // now.
    return {top, on ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"), {}, on ? onAirRed : idleGrey};
}

KeyFace fadeFace(const QString& title, const std::vector<DeckPlayer*>& group) {
    return {QStringLiteral("FADE"), title, {}, fadeGroup(group)};
}

KeyFace tableFace(const SurfaceAction& action, const Station& station) {
    const JingleBank& bank = station.jingles();
    const int n = action.number();
    switch (action.kind()) {
    case Kind::none:
        return {{}, {}, {}, black};
    case Kind::cart:
        return cartFace(station, n);
    case Kind::jingle:
        return jingleFace(station, n);
    case Kind::jinglePage:
        return jinglePageFace(bank, n);
    case Kind::fadeCart: {
        std::vector<DeckPlayer*> group;
        // For a number without a cart the group stays empty, so the key keeps its label and turns
        // grey.
        if (DeckPlayer* deck = cartDeck(station, n)) group.push_back(deck);
        return fadeFace(QStringLiteral("CART %1").arg(n), group);
    }
    case Kind::playA:
    case Kind::startA:
        return playFace(station, station.playerA(), tealA);
    case Kind::playB:
    case Kind::startB:
        return playFace(station, station.playerB(), violetB);
    case Kind::stopA:
        return stopFace(station.playerA());
    case Kind::stopB:
        return stopFace(station.playerB());
    case Kind::startNext: {
        const std::optional<QString>& next = station.nextPlayerName();
        return {QStringLiteral("START"), QStringLiteral("VOLGENDE"),
                next ? QStringLiteral("→ ") + *next : QString(), next ? startGreen : idleGrey};
    }
    case Kind::stopJingles:
        return {QStringLiteral("STOP"), QStringLiteral("JINGLES"), {}, jingleStopRed};
    case Kind::pflA:
    case Kind::pflOnA:
    case Kind::pflOffA:
        return pflFace(station, station.playerA());
    case Kind::pflB:
    case Kind::pflOnB:
    case Kind::pflOffB:
        return pflFace(station, station.playerB());
    case Kind::jinglePageNext:
        return {QStringLiteral("PAGINA ▶"), currentPageName(bank), {}, idleGrey};
    case Kind::jinglePagePrevious:
        return {QStringLiteral("◀ PAGINA"), currentPageName(bank), {}, idleGrey};
    case Kind::onAirToggle:
        return onAirFace({});
    case Kind::onAirOn:
        return onAirFace(QStringLiteral("→ ON"));
    case Kind::offAir:
        return onAirFace(QStringLiteral("→ OFF"));
    case Kind::fadeA:
        return fadeFace(station.playerA().name(), {&station.playerA()});
    case Kind::fadeB:
        return fadeFace(station.playerB().name(), {&station.playerB()});
    case Kind::fadeCarts:
        return fadeFace(QStringLiteral("CARTS"), station.carts());
    case Kind::fadeJingles:
        return fadeFace(QStringLiteral("JINGLES"), bank.allDecks());
    }
    // Reached only by a kind that the switch has no case for; it looks like an unbound key.
    return {{}, {}, {}, black};
}

// ---- drawing -------------------------------------------------------------------------

QColor colour(const RGB& rgb, double alpha = 1) {
    // clamp() passes NaN through unchanged, so non-finite components become 0 first. After that
    // 1.2 becomes 1. Alpha is not clamped and must already lie between 0 and 1.
    const auto unit = [](double v) { return float(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(rgb.r), unit(rgb.g), unit(rgb.b), float(alpha));
}

// The face's boxes are measured from the bottom-left corner of the key; Qt draws from
// the top left.
QRectF fromBottomLeft(double x, double y, double width, double height, double size) {
    // On a 72-pixel key, a box 10 high whose bottom is 4 above the lower edge starts at 72 - 4 -
    // 10 = 58 from the top.
    return {x, size - y - height, width, height};
}

QFont faceFont(double pixels, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pixels); // the image is 72 dpi: one point is one pixel
    font.setWeight(weight);
    return font;
}

QString oneLine(QString text) {
    // The pair goes first; otherwise "\r\n" would turn into two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breaker :
         {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(breaker, QLatin1Char(' '));
    return text;
}

// One centred line on its baseline at the box's bottom edge, cut at the tail.
void drawLine(QPainter& painter, const QString& text, const QRectF& box, const QFont& font,
              const QColor& ink) {
    if (text.isEmpty()) return;
    // Measures with the painter's device, so that widths use the same resolution as the drawing.
    const QFontMetricsF metrics(font, painter.device());
    const QString shown = metrics.elidedText(oneLine(text), Qt::ElideRight, box.width());
    const double width = metrics.horizontalAdvance(shown);
    painter.setFont(font);
    painter.setPen(ink);
    // The box bottom is the baseline, so descenders reach below the box.
    painter.drawText(QPointF(box.left() + (box.width() - width) / 2, box.bottom()), shown);
}

// Wrapped from the top of the box down; the last line that fits takes the rest of
// the text, cut at the tail.
void drawTitle(QPainter& painter, const QString& text, const QRectF& box, const QFont& font) {
    if (text.isEmpty()) return;
    QString laidOut = text;
    // QTextLayout breaks lines at LineSeparator, not at '\n'. The pair is replaced first to give
    // one break. It also shortens the string, so the line offsets below are valid for laidOut and
    // not for text.
    laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), QChar::LineSeparator);
    const QFontMetricsF metrics(font, painter.device());
    QTextLayout layout(laidOut, font, painter.device());
    QTextOption option(Qt::AlignHCenter);
    // Breaks between words where possible, and inside a word that is wider than the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    struct Placed {
        int start;
        int length;
        double y;
    };
    std::vector<Placed> lines;
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height and text range are read, since it decides how
        // much text the line takes.
        line.setLineWidth(box.width());
        // The first line is kept even if it is too tall, so a non-empty title shows something.
        // With a box 34 high and lines of 16, two lines fit (32) and the third (48) ends the loop.
        if (y + line.height() > box.height() && !lines.empty()) break;
        lines.push_back({line.textStart(), line.textLength(), y});
        y += line.height();
    }
    layout.endLayout();

    painter.setFont(font);
    painter.setPen(Qt::white);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // The last line holds everything not yet shown, so a cut-off title ends in "…".
        QString shown = last ? laidOut.mid(lines[i].start) : laidOut.mid(lines[i].start, lines[i].length);
        // Trimming drops the space or line break left at the wrap, which would push the text off
        // centre.
        shown = metrics.elidedText(oneLine(shown).trimmed(), Qt::ElideRight, box.width());
        const double width = metrics.horizontalAdvance(shown);
        // drawText() takes a baseline, so the ascent is added to the top of the line.
        painter.drawText(
            QPointF(box.left() + (box.width() - width) / 2, box.top() + lines[i].y + metrics.ascent()),
            shown);
    }
}

} // namespace

const std::array<RGB, 8>& KeyFace::pads() {
    // Filled once, on first use. The palette must hold at least 8 colours, as at() is called for
    // indexes 0 to 7.
    static const std::array<RGB, 8> table = [] {
        std::array<RGB, 8> made;
        const QList<QColor>& palette = PadColor::all();
        for (size_t i = 0; i < made.size(); ++i) {
            const QColor& c = palette.at(qsizetype(i));
            made[i] = {c.redF(), c.greenF(), c.blueF()};
        }
        return made;
    }();
    return table;
}

QString KeyFace::countdown(double remaining) {
    if (!std::isfinite(remaining)) return {};
    // Rounds up, so 83.2 s shows as 84, but first takes off a millisecond so that noise doesn't
    // add a second: 84.0004 stays 84 and not 85. Values below zero count as zero.
    return QStringLiteral("-") + TimeFormat::clock(std::ceil(std::max(remaining - 0.001, 0.0)));
}

KeyFace KeyFace::make(const SurfaceAction& action, bool pressed) {
    return make(action, pressed, Station::shared());
}

KeyFace KeyFace::make(const SurfaceAction& action, bool pressed, const Station& station) {
    KeyFace face = tableFace(action, station);
    // Replaces whatever outline the face had, such as the green one for the next player, while the
    // key is held. The face then differs from the released one, so a comparison notices the press.
    if (pressed) face.border = white;
    return face;
}

std::optional<QByteArray> StreamDeckRenderer::jpeg(const KeyFace& face, int size, bool rotate180) {
    if (size <= 0) return std::nullopt;
    QImage image(size, size, QImage::Format_RGB32); // 32 bits a pixel, one of them unused
    if (image.isNull()) return std::nullopt;
    constexpr int dotsPerMeterAt72dpi = 2835;
    // 2835 dots a metre × 0.0254 is about 72 an inch. It must be set before fonts are measured or
    // drawn, because faceFont() gives sizes in points.
    image.setDotsPerMeterX(dotsPerMeterAt72dpi);
    image.setDotsPerMeterY(dotsPerMeterAt72dpi);
    {
        // The block ends the painter's life before the image is encoded.
        QPainter painter(&image);
        if (!painter.isActive()) return std::nullopt;
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const double s = size;
        // Moving the origin to the far corner and then turning maps (x, y) to (s - x, s - y), so
        // the code below can draw as if upright.
        if (rotate180) {
            painter.translate(s, s);
            painter.rotate(180);
        }
        // A new QImage holds uninitialised pixels, so the whole square is filled, including the
        // corners outside the rounded key.
        painter.fillRect(QRectF(0, 0, s, s), Qt::black);

        const double inset = 0.04 * s;
        const double radius = 0.12 * s;
        // The key rectangle in bottom-left measures: minX = minY = inset.
        const double minX = inset, minY = inset, width = s - 2 * inset, height = s - 2 * inset;
        // For a 72-pixel key: inset 2.88, width and height 66.24, maxY 69.12 and midY 36.
        const double maxY = minY + height, midY = minY + height / 2;
        QPainterPath key;
        key.addRoundedRect(fromBottomLeft(minX, minY, width, height, s), radius, radius);
        painter.fillPath(key, colour(face.background));
        // The pen is centred on the path, so half of the outline lies outside the key shape,
        // within the inset margin at the usual sizes.
        if (face.border) painter.strokePath(key, QPen(colour(*face.border), std::max(inset, 2.0)));

        if (face.progress) {
            const double barHeight = std::max(0.05 * s, 3.0);
            // NaN is caught separately because clamp() would let it through; infinity ends up as a
            // full bar. At 72 pixels the track is 58.24 wide, so a progress of 0.5 fills 29.12.
            const double p = std::isnan(*face.progress) ? 0.0 : std::clamp(*face.progress, 0.0, 1.0);
            painter.fillRect(fromBottomLeft(minX + 4, minY + 4, width - 8, barHeight, s),
                             colour(white, 0.25));
            painter.fillRect(fromBottomLeft(minX + 4, minY + 4, (width - 8) * p, barHeight, s),
                             colour(white, 0.9));
        }

        const double small = 0.16 * s;
        const double caption = 0.19 * s;
        const double boxX = minX + 3, boxWidth = width - 6;
        // drawLine() uses the bottom of this box as baseline: 1.45 text sizes below the key's top
        // edge, about 16.7 pixels at size 72.
        drawLine(painter, face.top, fromBottomLeft(boxX, maxY - 1.45 * small, boxWidth, 1.3 * small, s),
                 faceFont(small, QFont::ExtraBold), colour(white, 0.85));
        // The box is 2.5 caption sizes high and centred on the key, from 18.9 to 53.1 at size 72.
        drawTitle(painter, face.title,
                  fromBottomLeft(boxX, midY - 1.25 * caption, boxWidth, 2.5 * caption, s),
                  faceFont(caption, QFont::DemiBold));
        // Raises the bottom text when there is a progress bar: 6.48 instead of 4 at size 72.
        const double lift = face.progress ? 0.09 * s : 4.0;
        drawLine(painter, face.bottom, fromBottomLeft(boxX, minY + lift, boxWidth, 1.3 * small, s),
                 faceFont(small, QFont::Bold), colour(white));
        // Ended explicitly because the destructor could not report a failure.
        if (!painter.end()) return std::nullopt;
    }

    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared before it and
    // outlive it.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

} // namespace vorn
