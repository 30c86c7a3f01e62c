/*
 * Turns one playlist item and its few display values into texts, geometry and pixels. layout()
 * alone decides where each part lies: paint() draws into its rectangles, while tooltipAt() and the
 * delegate's click test ask it again for the same area, so what is seen and what is hit agree.
 * Nothing is kept between calls; fonts, texts and rectangles are worked out from the row's fields
 * each time. The drawing helpers leave their font and pen behind on the painter, so paint()
 * brackets the whole row in save and restore.
 */
#include "Views/Playlist/PlaylistRow.h"

#include "Audio/Streams/StreamSource.h"
#include "Core/AppLanguage.h"
#include "Core/TimeFormat.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace vorn {

namespace {

// Pixel widths that stay the same at each text scale, except genreMinWidth, which layout()
// multiplies by it. The first four (8, 26, 14, 16) are repeated in the column header of
// PlaylistView.cpp; a change here must be made there too, or the headings drift off their columns.
constexpr double spacing = 8;
constexpr double statusWidth = 26;
constexpr double kindWidth = 14;
constexpr double linkWidth = 16;
constexpr double genreMaxWidth = 120;
constexpr double genreMinWidth = 40; // below this a capsule shows too little to read

// The size is rounded to whole pixels and kept at 1 or more, since Qt refuses a pixel size of
// zero: 13 at scale 1.25 is 16.25 and becomes 16.
QFont plain(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

// A fixed-width font keeps the digits of numbers, starts and lengths under each other from row to
// row.
QFont mono(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

// Centres a square of `size` in the area. The pixmap is asked for at 8 pixels or more and then
// scaled into the square, which is itself rounded to whole pixels.
void drawSymbol(QPainter& painter, const QString& symbol, const QColor& colour, const QRectF& area,
                double size) {
    const QRectF square(area.center().x() - size / 2, area.center().y() - size / 2, size, size);
    const int pixels = std::max(8, int(std::lround(size)));
    painter.drawPixmap(square.toRect(), SymbolIcon::icon(symbol, colour).pixmap(pixels, pixels));
}

// A text on one line, cut with an ellipsis where it is wider than its place unless it
// may run past it (a long air length runs into the empty space before it).
void drawLine(QPainter& painter, const QFont& font, const QColor& colour, const QRectF& area,
              Qt::Alignment align, const QString& text, bool cut = true) {
    painter.setFont(font);
    painter.setPen(colour);
    // Made one line before it is measured, so the width that decides the cut is that of the text
    // drawn.
    const QString line = OneLineLabel::oneLine(text);
    const QString shown = cut ? QFontMetricsF(font).elidedText(line, Qt::ElideRight, area.width()) : line;
    // TextDontClip is what lets an uncut text leave its rectangle; with right alignment the
    // surplus sticks out on the left.
    painter.drawText(area, int(align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), shown);
}

} // namespace

// MARK: the link connector

LinkConnector::Shapes LinkConnector::shapes(double h) const {
    // In a row 36 high the upper line runs from -4 to 18, the lower from 18 to 40, and the dot
    // covers 15 to 21. The 4 pixels past each edge make sure no gap shows where two rows meet.
    Shapes result;
    const double x = (width - 3) / 2;
    if (fromAbove) result.upper = QRectF(x, -4, 3, h / 2 + 4);
    if (toBelow) result.lower = QRectF(x, h / 2, 3, h / 2 + 4);
    if (fromAbove || toBelow) result.dot = QRectF((width - 6) / 2, h / 2 - 3, 6, 6);
    return result;
}

void LinkConnector::paint(QPainter& painter, const QRectF& area) const {
    const Shapes drawn = shapes(area.height());
    // The dot exists as soon as either line does, so without it there is nothing to draw.
    if (!drawn.dot) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Puts the origin at the top left of a strip `width` wide, centred in the area: the space
    // shapes() counts in.
    painter.translate(area.left() + (area.width() - width) / 2, area.top());
    painter.setPen(Qt::NoPen);
    painter.setBrush(PlaylistRow::linkBlue());
    if (drawn.upper) painter.drawRect(*drawn.upper);
    if (drawn.lower) painter.drawRect(*drawn.lower);
    painter.drawEllipse(*drawn.dot);
    painter.restore();
}

// MARK: the row's values

QColor PlaylistRow::linkBlue() { return QColor::fromRgbF(0.25f, 0.6f, 1.0f); }
QColor PlaylistRow::introAmber() { return QColor::fromRgbF(0.95f, 0.8f, 0.2f); }
QColor PlaylistRow::errorRed() { return QColor::fromRgbF(1.0f, 0.27f, 0.23f); }

// NaN and infinity count as absent. They must be caught before the clamp, which would hand NaN
// through because comparisons with it are false. A stored 2.0 gives 1.6, a stored 0.5 gives 1.0.
double PlaylistRow::clampedScale(std::optional<double> stored) {
    if (!stored || !std::isfinite(*stored)) return 1.0;
    return std::clamp(*stored, 1.0, 1.6);
}

// Rounded so that rows begin on whole pixels: 36 at scale 1, 45 at 1.25, and 57.6 becomes 58 at
// 1.6.
double PlaylistRow::height(double scale) { return std::round(36 * scale); }

QString PlaylistRow::number() const { return QString::number(index + 1); }

// A loaded or playing item shows the name of its player, or a plain sign when no player name is
// set; the colour then tells the two states apart. The return after the switch gives an empty mark
// for a value outside the enumerators.
PlaylistRow::StatusMark PlaylistRow::statusMark() const {
    switch (item.status) {
    case PlaylistItem::Status::pending:
        return {};
    case PlaylistItem::Status::loaded:
        return {playerName.value_or(QStringLiteral("•")), {}, Theme::player(playerName)};
    case PlaylistItem::Status::playing:
        return {playerName.value_or(QStringLiteral("▶")), {}, Theme::onAir()};
    case PlaylistItem::Status::played:
        return {{}, QStringLiteral("checkmark"), secondaryColor()};
    case PlaylistItem::Status::error:
        return {{}, QStringLiteral("exclamationmark.triangle.fill"), errorRed()};
    }
    return {};
}

bool PlaylistRow::boldTitle() const { return item.status == PlaylistItem::Status::playing; }

QString PlaylistRow::secondLine() const {
    QStringList parts;
    if (!item.artist.isEmpty()) parts << item.artist;
    if (item.year && !item.year->isEmpty()) parts << *item.year;
    return parts.join(QStringLiteral(" · "));
}

// A stream's address is shown without its user name and password.
std::optional<PlaylistRow::KindMark> PlaylistRow::kindMark() const {
    // There is room for one mark, so the order of the tests decides: a voice track with its own
    // markers shows the microphone, a stream with markers the antenna.
    if (item.voiceTrack == true) return KindMark{QStringLiteral("mic.fill"), L("Voice track")};
    if (item.isStream())
        return KindMark{QStringLiteral("antenna.radiowaves.left.and.right"),
                        plainToolTip(L("Internetstream: ") + StreamSource::displayAddress(item.url))};
    if (item.hasMarkers())
        return KindMark{QStringLiteral("waveform.path.ecg"), L("Heeft eigen cue- en overgangspunten")};
    return std::nullopt;
}

QString PlaylistRow::linkTooltip() const {
    return linked() ? L("Gekoppeld aan het volgende item: ook in Live gaat deze overgang automatisch. Klik "
                        "(of Ctrl+K) "
                        "om te ontkoppelen.")
                    : L("Klik (of Ctrl+K) om te koppelen aan het volgende item: dan gaat deze overgang ook "
                        "in Live "
                        "automatisch.");
}

QString PlaylistRow::introText() const {
    // The negated `>` also stops a cue-in that is NaN, which a plain `<=` would let through. An
    // intro that ends on or before the cue-in gives no text.
    if (!item.introEnd || !std::isfinite(*item.introEnd) || !(*item.introEnd > item.cueIn)) return {};
    // Counted from the cue-in and shortened by the speed, rounded down: an end at 20.5 with a
    // cue-in of 2 at speed 1.25 is 18.5 / 1.25 = 14.8, shown as 14.
    const double seconds = std::floor((*item.introEnd - item.cueIn) / item.clampedSpeed());
    // The division can still overflow to infinity, and casting that to an integer is undefined.
    return std::isfinite(seconds) ? QString::number(qint64(seconds)) : QString();
}

QString PlaylistRow::lengthText() const { return TimeFormat::clock(item.airLength()); }

double PlaylistRow::opacity() const { return item.status == PlaylistItem::Status::played ? 0.4 : 1.0; }

QColor PlaylistRow::baseColor() const {
    return item.status == PlaylistItem::Status::error ? errorRed()
                                                      : Theme::darkPalette().color(QPalette::WindowText);
}

// Derived from the base colour, so the secondary texts of a failed item turn red along with its
// title.
QColor PlaylistRow::secondaryColor() const {
    QColor colour = baseColor();
    colour.setAlphaF(0.55f);
    return colour;
}

// MARK: drawing

double PlaylistRow::genreWidth(double natural, double room, double titleNeeds, double gap, double minimum) {
    // With natural 100, a title of 200, gap 8 and minimum 40, a room of 400 gives 100 and a room
    // of 280 gives 72. A room of 240 leaves 32, which is under the minimum and gives 0. A capsule
    // of natural 30 is shown whole or not at all.
    const double capsule = std::min(natural, room - titleNeeds - gap);
    return capsule >= std::min(natural, minimum) ? capsule : 0;
}

// Works inwards from both ends: the fixed columns are taken off the left and the right, and the
// title and genre share what remains between them.
PlaylistRow::Layout PlaylistRow::layout(const QRectF& area) const {
    const double s = scale;
    Layout parts;
    const double top = area.top(), h = area.height();
    double x = area.left();
    // Each call hands out the next cell and moves on, so the order of the calls is the order of
    // the columns. At scale 1 the cells begin at 0, 36, 102 and 136, and the title at 150.
    const auto take = [&](double width) {
        const QRectF cell(x, top, width, h);
        x += width + spacing;
        return cell;
    };
    parts.number = take(28 * s);
    parts.start = take(58 * s);
    parts.status = take(statusWidth);
    parts.connector = take(LinkConnector::width);
    const double titleLeft = x;

    double right = area.right();
    // The mirror of `take`: the rightmost column must be asked for first. At scale 1 the four
    // calls use up 132 pixels, gaps included.
    const auto takeRight = [&](double width) {
        const QRectF cell(right - width, top, width, h);
        right -= width + spacing;
        return cell;
    };
    parts.length = takeRight(40 * s);
    parts.intro = takeRight(30 * s); // as wide as the column header's "Intro", so the columns line up
    parts.link = takeRight(linkWidth);
    parts.kind = takeRight(kindWidth);
    // These must be the fonts paint() uses, bold for a playing item included, or the cut and the
    // line heights would not fit the drawn text.
    const QFontMetricsF titleMetrics(plain(13 * s, boldTitle() ? QFont::Bold : QFont::Normal)),
        secondMetrics(plain(11 * s));
    if (item.genre) {
        // The title has the room first: the capsule narrows (its text elided) to what the
        // title leaves, and goes when that is too little to read.
        const QFontMetricsF metrics(plain(10 * s, QFont::Medium));
        // The 12 are the 6 pixels on either side of the text that paint() takes off again. The
        // upper limit of 120 does not grow with the scale.
        const double natural =
            std::min(genreMaxWidth, metrics.horizontalAdvance(OneLineLabel::oneLine(*item.genre)) + 12);
        const double titleNeeds = titleMetrics.horizontalAdvance(OneLineLabel::oneLine(item.title));
        const double capsule = genreWidth(natural, right - titleLeft, titleNeeds, spacing, genreMinWidth * s);
        if (capsule > 0) {
            const double capsuleHeight = metrics.height() + 4;
            parts.genre = QRectF(right - capsule, top + (h - capsuleHeight) / 2, capsule, capsuleHeight);
            right -= capsule + spacing;
        }
    }
    // In a very narrow panel the columns from both sides overlap; the title then gets width zero
    // rather than a negative one.
    const double titleWidth = std::max(0.0, right - titleLeft);
    // Title and second line are centred together as one block. Without a second line parts.second
    // stays a null rectangle, which tells paint() to leave it out.
    const bool twoLines = !secondLine().isEmpty();
    const double block = titleMetrics.height() + (twoLines ? secondMetrics.height() : 0);
    const double blockTop = top + (h - block) / 2;
    parts.title = QRectF(titleLeft, blockTop, titleWidth, titleMetrics.height());
    if (twoLines)
        parts.second =
            QRectF(titleLeft, blockTop + titleMetrics.height(), titleWidth, secondMetrics.height());
    return parts;
}

void PlaylistRow::paint(QPainter& painter, const QRectF& area) const {
    const double s = scale;
    const Layout parts = layout(area);
    const QColor base = baseColor(), secondary = secondaryColor();
    painter.save();
    // Multiplied into the painter's present opacity, so fading set by the caller is kept.
    painter.setOpacity(painter.opacity() * opacity());

    drawLine(painter, mono(11 * s), secondary, parts.number, Qt::AlignRight, number());
    if (start) drawLine(painter, mono(11 * s), secondary, parts.start, Qt::AlignLeft, *start);

    const StatusMark mark = statusMark();
    if (!mark.badge.isEmpty()) {
        const QSize size = Badge::size(mark.badge);
        // A badge wider than the status cell is narrowed to it, so it does not cover the link
        // connector beside it.
        const double width = std::min<double>(size.width(), parts.status.width());
        Badge::paint(painter,
                     QRectF(parts.status.center().x() - width / 2,
                            parts.status.center().y() - size.height() / 2.0, width, size.height()),
                     mark.badge, mark.color);
    } else if (!mark.symbol.isEmpty()) {
        drawSymbol(painter, mark.symbol, mark.color, parts.status, 12);
    }
    // The upper half shows the link of the item before, the lower half this item's own; two rows
    // that touch thus draw one line between them.
    LinkConnector{prevLinked, linked()}.paint(painter, parts.connector);

    drawLine(painter, plain(13 * s, boldTitle() ? QFont::Bold : QFont::Normal), base, parts.title,
             Qt::AlignLeft, item.title);
    if (!parts.second.isNull())
        drawLine(painter, plain(11 * s), secondary, parts.second, Qt::AlignLeft, secondLine());

    if (item.genre && !parts.genre.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.1f));
        painter.drawRoundedRect(parts.genre, parts.genre.height() / 2, parts.genre.height() / 2);
        painter.restore();
        drawLine(painter, plain(10 * s, QFont::Medium), secondary, parts.genre.adjusted(6, 0, -6, 0),
                 Qt::AlignCenter, *item.genre);
    }
    if (const auto kind = kindMark())
        drawSymbol(painter, kind->symbol, secondary, parts.kind, std::min(14.0, 11 * s));

    // An item without a link keeps the symbol at about a fifth of full strength (0.55 * 0.35), so
    // the place to click stays visible.
    QColor faint = secondary;
    faint.setAlphaF(secondary.alphaF() * 0.35f);
    drawSymbol(painter, QStringLiteral("link"), linked() ? linkBlue() : faint, parts.link,
               std::min(16.0, 12 * s));

    if (const QString intro = introText(); !intro.isEmpty())
        drawLine(painter, mono(11 * s, QFont::Bold), introAmber(), parts.intro, Qt::AlignRight, intro);
    drawLine(painter, mono(12 * s), secondary, parts.length, Qt::AlignRight, lengthText(), false);
    painter.restore();
}

// Parts with nothing to show give no tooltip. The link cell answers in both states, since its
// symbol is drawn in both.
QString PlaylistRow::tooltipAt(const QRectF& area, const QPointF& at) const {
    const Layout parts = layout(area);
    if (start && parts.start.contains(at)) return L("Verwachte starttijd");
    if (parts.link.contains(at)) return linkTooltip();
    if (parts.kind.contains(at))
        if (const auto kind = kindMark()) return kind->tooltip;
    if (parts.intro.contains(at) && !introText().isEmpty()) return L("Intro in seconden");
    return {};
}

} // namespace vorn
