/*
 * Counts down to the next timed event, and stays hidden until less than 15 minutes are left.
 * tick() is the single place that decides: the second beat, a change of the next event, a change
 * of language and the wake-up timer all call it. It either hides the widget and sets the timer, or
 * stops the timer and renews colours, icon and texts. It also stores the warning state that
 * paintEvent() uses for the background.
 */
#include "Views/TopBar/EventCountdown.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/TimeFormat.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SecondBeat.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vorn {

bool EventCountdown::visible(const std::optional<ServiceHooks::UpcomingEvent>& upcoming, const QDateTime& now) {
    // Exactly 900 seconds is not yet visible. There is no lower limit, so an event whose time has
    // passed stays on screen at zero for as long as the hooks report it.
    return upcoming && upcoming->at.isValid() && double(now.msecsTo(upcoming->at)) / 1000.0 < 900;
}

qint64 EventCountdown::remainingSeconds(const QDateTime& at, const QDateTime& now) {
    // Rounds down and never goes below zero: 59.9 seconds left gives 59, which is already urgent,
    // and 3 seconds past gives 0.
    return qint64(std::floor(std::max(0.0, double(now.msecsTo(at)) / 1000.0)));
}

QString EventCountdown::label(const ServiceHooks::UpcomingEvent& event) {
    return (event.name.isEmpty() ? event.kindLabel : event.name) + QLatin1Char(' ') + TimeFormat::wallMinutes(event.at);
}

EventCountdown::EventCountdown(QWidget* parent)
    : QWidget(parent), symbol(new QLabel), title(new QLabel), count(new QLabel) {
    setObjectName(QStringLiteral("eventCountdown"));
    QFont font;
    font.setPixelSize(12);
    for (QLabel* label : {title, count}) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
    }
    title->setObjectName(QStringLiteral("eventTitle"));
    count->setObjectName(QStringLiteral("eventCount"));
    QFont bold = font;
    bold.setBold(true);
    bold.setStyleHint(QFont::Monospace);
    // Takes over the family alone, so the size of 12 and the bold weight set above remain.
    bold.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    count->setFont(bold);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    row->addWidget(symbol);
    row->addWidget(title);
    row->addWidget(count);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    appearance.setSingleShot(true);
    // A coarse timer may be off by 5 percent, which on a wait of five minutes is already 15
    // seconds.
    appearance.setTimerType(Qt::PreciseTimer);
    connect(&appearance, &QTimer::timeout, this, &EventCountdown::tick);
    connect(&ServiceHooks::shared(), &ServiceHooks::upcomingChanged, this, &EventCountdown::tick);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &EventCountdown::tick);
    SecondBeat::shared().follow(this, [this] { tick(); });
    tick();
}

void EventCountdown::tick() {
    const QDateTime now = Clock::now();
    const auto upcoming = ServiceHooks::shared().upcoming();
    if (!visible(upcoming, now)) {
        hide();
        // Hidden, it counts nothing: it comes back at the start of its last 15 minutes.
        if (upcoming && upcoming->at.isValid() && now < upcoming->at)
            appearance.start(int(std::clamp<qint64>(now.msecsTo(upcoming->at) - 900 * 1000 + 1, 0, 24 * 3600 * 1000)));
        else
            appearance.stop();
        return;
    }
    appearance.stop();
    const qint64 remaining = remainingSeconds(upcoming->at, now);
    warning = urgent(remaining);
    const QColor ink = warning ? QColor(Qt::black) : grey(0.92);
    for (QLabel* label : {title, count}) {
        if (label->palette().color(QPalette::WindowText) != ink) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ink);
            label->setPalette(palette);
        }
    }
    // The icon is drawn in the ink colour, so it is made again when the warning state flips, and
    // the first time, when there is no pixmap yet.
    if (symbol->property("warning") != warning || symbol->pixmap().isNull()) {
        symbol->setProperty("warning", warning);
        symbol->setPixmap(SymbolIcon::icon(QStringLiteral("clock.badge"), ink).pixmap(14, 14));
    }
    title->setText(OneLineLabel::oneLine(label(*upcoming)));
    count->setText(L("over ") + TimeFormat::clock(double(remaining)));
    setToolTip(plainToolTip(upcoming->summary));
    show();
    update();
}

void EventCountdown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(warning ? Theme::warn() : QColor::fromRgbF(1, 1, 1, 0.08f));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

void EventCountdown::mouseReleaseEvent(QMouseEvent* event) {
    // Checks the position on release, so a press can be called off by dragging the pointer away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) AuxWindows::shared().openEvents();
}

} // namespace vorn
