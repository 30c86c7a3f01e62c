#pragma once

#include "Views/TopBar/StatusPill.h"

#include <QDateTime>
#include <QTimer>

namespace vorn {

class SilenceMonitor;

// The blinking alarm for dead air: shown while the silence monitor's alarm stands, with the
// silent seconds; a click clears the alarm. It blinks only while it is shown (not in a
// hidden or minimised window), one timer shot at each change of phase.
class SilenceBanner : public StatusPill {
    Q_OBJECT
public:
    explicit SilenceBanner(SilenceMonitor& monitor, QWidget* parent = nullptr);

    static QString label(double silentFor);
    // The width the banner needs for a silence of up to 9999 s: kept free in the top bar.
    int widestWidth() const;
    static QString help(const QString& source);
    // The background's phase at a moment: full (true) or dimmed.
    static bool fullPhase(const QDateTime& at);
    // From `at` to just after the next change of phase.
    static int millisecondsToNextPhase(const QDateTime& at);
    bool blinking() const { return blinker.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void blink();

    SilenceMonitor& monitor;
    QTimer blinker;
};

} // namespace vorn
