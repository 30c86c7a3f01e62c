/*
 * Projects the playlist onto the next hour and shows the result as three texts, one of them
 * coloured by how large the deviation is. tick() does all the work: it takes the time once, lets
 * Backtime compute the projection from the station and passes the result through the static text
 * and colour functions. The constructor builds the labels first, then subscribes to the second
 * beat and calls tick() itself so that the view is filled straight away.
 */
#include "Views/TopBar/BacktimeView.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Playout/Backtime.h"
#include "Views/Kit/SecondBeat.h"
#include "Views/Kit/SteadyText.h"
#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

QLabel* line(QFont font, bool secondary) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

QString BacktimeView::offsetText(std::optional<double> hourOffset) {
    // No offset, or one that is not a finite number, reads as too short, and offsetColor() gives
    // the same case the on-air colour.
    if (!hourOffset || !std::isfinite(*hourOffset)) return L("te kort");
    // The sign is set apart from the number because the clock text is made from the absolute
    // value: −12.4 becomes the minus sign U+2212 followed by the text for 12 seconds.
    const QString sign = *hourOffset >= 0 ? QStringLiteral("+") : QString(QChar(0x2212));
    return sign + TimeFormat::clock(std::round(std::abs(*hourOffset)));
}

QColor BacktimeView::offsetColor(std::optional<double> hourOffset) {
    if (!hourOffset || !std::isfinite(*hourOffset)) return Theme::onAir();
    const double magnitude = std::abs(*hourOffset);
    // Judged on the unrounded size in either direction: 14.9 is still ready, 15 up to just under
    // 60 is warn, and 60 or more is on air.
    if (magnitude < 15) return Theme::ready();
    if (magnitude < 60) return Theme::warn();
    return Theme::onAir();
}

QString BacktimeView::hourLine(const QDateTime& hour) { return L("Uur ") + TimeFormat::wallMinutes(hour); }

QString BacktimeView::toHourLine(const QDateTime& hour, const QDateTime& now) {
    // msecsTo() counts from now to the hour, so the value is positive while the hour lies ahead;
    // 59,000 ms is passed on as 59 seconds.
    return L("Tot het uur ") + TimeFormat::clock(double(now.msecsTo(hour)) / 1000.0);
}

BacktimeView::BacktimeView(Station& hub, QWidget* parent) : QWidget(parent), station(hub) {
    setObjectName(QStringLiteral("backtime"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    QFont bold = mono;
    bold.setBold(true);
    hour = line(mono, true);
    hour->setObjectName(QStringLiteral("backtimeHour"));
    offset = line(bold, false);
    offset->setObjectName(QStringLiteral("backtimeOffset"));
    toHour = line(mono, true);
    toHour->setObjectName(QStringLiteral("backtimeToHour"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    first->addWidget(hour);
    first->addWidget(offset);
    first->addStretch();
    stack->addLayout(first);
    stack->addWidget(toHour, 0, Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(L("Backtiming: de overgang die het dichtst bij het hele uur valt. + = te lang, − = te kort."));
    SecondBeat::shared().follow(this, [this] { tick(); });
    tick();
}

void BacktimeView::tick() {
    // One reading serves both the projection and the remaining time, so the two cannot fall on
    // different sides of an hour.
    const QDateTime now = Clock::now();
    const Backtime projected = Backtime::compute(station, now, 0);
    setSteadyText(*hour, hourLine(projected.hour));
    setSteadyText(*offset, offsetText(projected.hourOffset));
    const QColor colour = offsetColor(projected.hourOffset);
    // The palette is set only when the colour differs, which spares the label a palette change and
    // repaint each second.
    if (offset->palette().color(QPalette::WindowText) != colour) {
        QPalette ink = offset->palette();
        ink.setColor(QPalette::WindowText, colour);
        offset->setPalette(ink);
    }
    setSteadyText(*toHour, toHourLine(projected.hour, now));
}

} // namespace vorn
