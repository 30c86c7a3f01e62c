/*
 * Draws a search row from the right edge inwards: the duration, then the year if there is one, and
 * the title over the artist in whatever width remains. All texts come from the model's roles, so
 * the delegate keeps no state between rows.
 */
#include "Views/SidePanel/FreeSearchRow.h"

#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace vorn {

namespace {

// Pixel sizes rather than points, to match the row height, which is fixed in pixels too.
QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

void FreeSearchRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The view uses the same painter for other rows, so pen and font are put back at the end.
    painter->save();
    // The texts keep 6 px from both sides, while the highlight below fills the full row. A
    // selected row under the mouse gets the selection tint only.
    const QRect r = option.rect.adjusted(6, 0, -6, 0);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor::fromRgbF(1, 1, 1, 0.12f));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor::fromRgbF(1, 1, 1, 0.05f));
    // The program's own dark scheme: the list's style sheet leaves the view a palette of its own.
    const QPalette dark = Theme::darkPalette();
    const QColor primary = dark.color(QPalette::WindowText);
    const QColor secondary = dark.color(QPalette::PlaceholderText);

    // The right end first: what is left of the width goes to the title and the artist.
    const QFont mono = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 11);
    const QFont small = sized(option.font, 11);
    const QString duration = index.data(durationRole).toString();
    const QString year = index.data(yearRole).toString();
    int right = r.right();
    painter->setPen(secondary);
    painter->setFont(mono);
    const int durationWidth = QFontMetrics(mono).horizontalAdvance(duration);
    painter->drawText(QRect(right - durationWidth, r.top(), durationWidth, r.height()),
                      Qt::AlignVCenter | Qt::AlignRight, duration);
    // From here on, right is the edge up to which the next text may reach, 8 px before the one
    // just drawn.
    right -= durationWidth + 8;
    if (!year.isEmpty()) {
        painter->setFont(small);
        const int yearWidth = QFontMetrics(small).horizontalAdvance(year);
        painter->drawText(QRect(right - yearWidth, r.top(), yearWidth, r.height()),
                          Qt::AlignVCenter | Qt::AlignRight, year);
        right -= yearWidth + 8;
    }
    // In a row 300 px wide starting at 0, r runs from 6 to 293. A duration of 30 px moves right to
    // 255 and a year of 24 px to 223, leaving 223 - 4 - 6 = 213 px. In a very narrow row the
    // result would be negative, hence the lower limit of 0.
    const int textWidth = std::max(0, right - 4 - r.left());

    const QFont titleFont = sized(option.font, 13, QFont::Medium);
    const QFontMetrics titleMetrics(titleFont), smallMetrics(small);
    // Centres the two lines as one block: with line heights of 16 and 14 in a row of 36, the title
    // starts 3 px down and the artist at 19.
    const int top = r.top() + (r.height() - titleMetrics.height() - smallMetrics.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(primary);
    painter->drawText(
        QRect(r.left(), top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(small);
    painter->setPen(secondary);
    painter->drawText(QRect(r.left(), top + titleMetrics.height(), textWidth, smallMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      smallMetrics.elidedText(index.data(artistRole).toString(), Qt::ElideRight, textWidth));
    painter->restore();
}

// The height is the same for every row, which the list's uniform item sizes in FreeSearchTab rely
// on.
QSize FreeSearchRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

} // namespace vorn
