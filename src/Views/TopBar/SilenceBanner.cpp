/*
 * Drives a status pill from the silence monitor: follow() shows or hides it and renews its text
 * and tooltip on a change of alarm, seconds, source or language. Being shown starts a chain of
 * single timer shots in blink(), each setting the fill's opacity from the clock and arming the
 * next; being hidden breaks the chain. A click only clears the monitor's alarm, and the banner
 * disappears once follow() finds it off.
 */
#include "Views/TopBar/SilenceBanner.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Playout/SilenceMonitor.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SteadyText.h"
#include "Views/Kit/Theme.h"

#include <QFontMetrics>
#include <cmath>

namespace vorn {

namespace {

StatusPill::Look bannerLook() {
    QFont font;
    font.setPixelSize(15);
    font.setWeight(QFont::Black);
    return {font, Qt::white, Theme::onAir(), Qt::transparent, 6, {12, 6, 12, 6}, QStringLiteral("speaker.slash.fill")};
}

} // namespace

// Whole seconds, rounded down and never below zero: 12.9 gives 12 and -3 gives 0. Infinity and
// not-a-number also give 0, since converting those to an integer is undefined.
QString SilenceBanner::label(double silentFor) {
    const double whole = std::isfinite(silentFor) ? std::max(0.0, std::floor(silentFor)) : 0.0;
    return L("STILTE %1 s").arg(qint64(whole));
}

QString SilenceBanner::help(const QString& source) {
    return L("Stilte in de uitzending (%1). Klik om de melding weg te halen.").arg(source);
}

int SilenceBanner::widestWidth() const {
    const QFontMetrics metrics(font());
    // Adds up the same parts as StatusPill::sizeHint(), so the symbol's gap of 4 must be the same
    // in both.
    const int symbol = look().symbol.isEmpty() ? 0 : metrics.height() + 4;
    return metrics.horizontalAdvance(label(9999)) + symbol + look().padding.left() + look().padding.right();
}

// The phase is the parity of the half second, so it depends on the moment alone: 10.2 s is half
// second 20, full, and 10.7 s is 21, dimmed.
bool SilenceBanner::fullPhase(const QDateTime& at) {
    // Seconds since the reference date 2001-01-01 00:00 UTC.
    static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const double seconds = double(at.toMSecsSinceEpoch() - reference) / 1000.0;
    return qint64(std::floor(seconds * 2)) % 2 == 0;
}

SilenceBanner::SilenceBanner(SilenceMonitor& watched, QWidget* parent) : StatusPill(bannerLook(), parent), monitor(watched) {
    setObjectName(QStringLiteral("silenceBanner"));
    blinker.setSingleShot(true);
    blinker.setTimerType(Qt::PreciseTimer);
    connect(&blinker, &QTimer::timeout, this, &SilenceBanner::blink);
    connect(this, &QAbstractButton::clicked, this, [this] { monitor.setAlarm(false); });
    connect(&monitor, &SilenceMonitor::alarmChanged, this, &SilenceBanner::follow);
    connect(&monitor, &SilenceMonitor::silentForChanged, this, &SilenceBanner::follow);
    connect(&monitor, &SilenceMonitor::sourceChanged, this, &SilenceBanner::follow);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &SilenceBanner::follow);
    follow();
}

void SilenceBanner::follow() {
    const bool on = monitor.alarm();
    setVisible(on);
    if (!on) return;
    setSteadyText(*this, label(monitor.silentFor()));
    setToolTip(plainToolTip(help(monitor.source())));
}

// At .200 this gives 500 - 200 + 5 = 305, which lands at .505. The result lies between 6 and 505,
// so the timer never restarts at zero.
int SilenceBanner::millisecondsToNextPhase(const QDateTime& at) {
    return 500 - int(at.time().msec() % 500) + 5; // a timer a little early still sees the new phase
}

void SilenceBanner::blink() {
    const QDateTime now = Clock::now();
    setFillOpacity(fullPhase(now) ? 1.0 : 0.6);
    blinker.start(millisecondsToNextPhase(now));
}

void SilenceBanner::showEvent(QShowEvent* event) {
    StatusPill::showEvent(event);
    blink();
}

void SilenceBanner::hideEvent(QHideEvent* event) {
    StatusPill::hideEvent(event);
    blinker.stop();
}

} // namespace vorn
