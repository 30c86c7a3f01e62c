/*
 * Builds one row of the traffic list from a single item: road sign, two lines of text, a badge if
 * the item earns one and, for jams, the length. The static functions turn the item's fields into
 * texts and colours without touching a widget, and the constructor puts their results into labels.
 * A row is filled once, at construction, and nothing here updates it afterwards.
 */
#include "Views/Traffic/TrafficRow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/RoadSign.h"
#include "Views/Kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

using Kind = TrafficInfo::Item::Kind;

namespace {

QLabel* plainLabel(const QString& text, int pixels, QFont::Weight weight) {
    auto* label = new QLabel(text);
    // Road ends, places and causes come from the feed: never rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

// With both ends known the result is "from → to"; with one, that end alone without an arrow; with
// neither, an empty text.
QString TrafficRow::direction(const TrafficInfo::Item& item) {
    if (!item.from.isEmpty() && !item.to.isEmpty()) return item.from + QStringLiteral(" → ") + item.to;
    return item.to.isEmpty() ? item.from : item.to;
}

QString TrafficRow::detail(const TrafficInfo::Item& item) {
    QStringList parts{item.between};
    // Delays below one minute are left out. A delay of 12 and an end on 3 May at 14:30 local time
    // add "+12 min" and "tot 3 mei 14:30", joined by dots.
    if (item.delay >= 1) parts << QStringLiteral("+%1 min").arg(item.delay);
    if (item.until)
        parts << L("tot %1").arg(
            QLocale(QStringLiteral("nl")).toString(item.until->toLocalTime(), QStringLiteral("d MMM HH:mm")));
    return parts.join(QStringLiteral(" · "));
}

std::optional<std::pair<QString, QColor>> TrafficRow::badge(const TrafficInfo::Item& item) {
    switch (item.kind) {
    case Kind::closure:
        return std::make_pair(L("DICHT"), Theme::standardGray());
    case Kind::accident:
        return std::make_pair(L("ONGEVAL"), Theme::standardRed());
    case Kind::jam:
        // A known cause goes before the trend: a jam that is easing but has a cause still gets the
        // red badge with that cause. Without either there is no badge.
        if (!item.cause.isEmpty()) return std::make_pair(item.cause.toUpper(), Theme::standardRed());
        if (item.trend == QLatin1String("building")) return std::make_pair(L("GROEIT"), Theme::standardRed());
        if (item.trend == QLatin1String("easing"))
            return std::make_pair(L("LOST OP"), Theme::standardGreen());
        return std::nullopt;
    }
    return std::nullopt;
}

QColor TrafficRow::levelColor(const QString& level) {
    if (level == QLatin1String("stationary")) return QColor::fromRgbF(1.0f, 0.42f, 0.38f);
    if (level == QLatin1String("queuing")) return QColor::fromRgbF(0.95f, 0.69f, 0.25f);
    // Any other level, an empty or unknown one included, gets this pale yellow.
    return QColor::fromRgbF(0.85f, 0.83f, 0.63f);
}

QString TrafficRow::lengthText(double km) {
    // Written as a negation so that not-a-number, for which every comparison is false, also ends
    // here and never reaches the rounding. 0.9 gives "< 1 km", 1.4 gives "1 km" and 2.5 gives "3
    // km".
    if (!(km >= 1)) return QStringLiteral("< 1 km");
    return L("%1 km").arg(QString::number(std::llround(km)));
}

TrafficRow::TrafficRow(const TrafficInfo::Item& item, QWidget* parent) : QWidget(parent), shown(item) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(12);
    row->addWidget(new RoadSign(item.road), 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* directionLine = plainLabel(direction(item), 14, QFont::DemiBold);
    directionLine->setObjectName(QStringLiteral("direction"));
    QLabel* detailLine = plainLabel(detail(item), 12, QFont::Normal);
    detailLine->setObjectName(QStringLiteral("detail"));
    detailLine->setForegroundRole(QPalette::PlaceholderText); // the secondary text colour
    lines->addWidget(directionLine);
    lines->addWidget(detailLine);
    // Only the text column stretches, so it takes up the spare width and pushes badge and length
    // to the right edge.
    row->addLayout(lines, 1);
    row->addSpacing(8);

    if (const auto shownBadge = badge(item)) {
        auto* mark = new Badge(shownBadge->first, shownBadge->second, Badge::Style::tinted);
        mark->setObjectName(QStringLiteral("badge"));
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
    // Closures and accidents end at their badge; only a jam has a length, coloured by its level.
    if (item.kind == Kind::jam) {
        QLabel* length = plainLabel(lengthText(item.km), 18, QFont::Bold);
        length->setObjectName(QStringLiteral("length"));
        // The desktop's sans fonts set their digits at one width by default, so the
        // lengths line up at the trailing edge.
        length->setFixedWidth(76);
        length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette colours = length->palette();
        colours.setColor(QPalette::WindowText, levelColor(item.level));
        length->setPalette(colours);
        row->addWidget(length);
    }
}

} // namespace vorn
