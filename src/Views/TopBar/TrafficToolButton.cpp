/*
 * Keeps a tool button in step with the traffic service: follow() reads the user's filters, asks
 * for the summary that passes them and turns it into an icon colour and a tooltip. It runs once at
 * construction and again when the traffic, a traffic setting or the language changes. Nothing is
 * cached but the level last drawn, so each run starts from the current settings.
 */
#include "Views/TopBar/TrafficToolButton.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <cmath>

namespace vorn {

TrafficToolButton::Filter TrafficToolButton::Filter::fromSettings() {
    // Whole numbers only: "5.5" is not one and counts as no minimum.
    const auto whole = [](const char* key) {
        const qint64 value = Settings::integer(QString::fromLatin1(key), 0);
        // Clamped while still 64 bits wide, so the narrowing to int cannot overflow: -5 becomes 0
        // and 2,000,000 becomes 1,000,000.
        return int(std::clamp<qint64>(value, 0, 1'000'000));
    };
    return {Settings::text(QStringLiteral("traffic.province"), QString()), whole("traffic.minKm"),
            whole("traffic.minDelay")};
}

QColor TrafficToolButton::levelColor(ServiceHooks::TrafficLevel level) {
    switch (level) {
    case ServiceHooks::TrafficLevel::noData:
        return grey(0.55);
    case ServiceHooks::TrafficLevel::clear:
        return QColor(52, 199, 89);
    case ServiceHooks::TrafficLevel::jams:
        return QColor(255, 149, 0);
    case ServiceHooks::TrafficLevel::heavy:
        return QColor(255, 59, 48);
    }
    // Reached only by a value outside the enum, which then looks like no data.
    return grey(0.55);
}

QString TrafficToolButton::tip(const ServiceHooks::TrafficSummary& summary, const Filter& filter) {
    if (summary.level == ServiceHooks::TrafficLevel::noData)
        return L("Verkeersinformatie (NDW): nog geen gegevens (Ctrl+Shift+V)");
    // The area names the filters in force, and a minimum of 0 is left out: province Utrecht with 5
    // km and 10 min reads "Utrecht, vanaf 5 km, meer dan 10 min vertraging".
    QString area = filter.province.isEmpty() ? L("heel Nederland") : filter.province;
    if (filter.minKm > 0) area += QStringLiteral(", ") + L("vanaf %1 km").arg(filter.minKm);
    if (filter.minDelay > 0) area += QStringLiteral(", ") + L("meer dan %1 min vertraging").arg(filter.minDelay);
    if (summary.level == ServiceHooks::TrafficLevel::clear) return L("Verkeer (%1): geen files (Ctrl+Shift+V)").arg(area);
    // Rounded to whole kilometres, 12.5 to 13; a length that is not finite counts as 0, as it has
    // no integer value.
    const qint64 km = std::isfinite(summary.km) ? qint64(std::round(summary.km)) : 0;
    if (summary.files == 1) return L("Verkeer (%1): 1 file, %2 km (Ctrl+Shift+V)").arg(area).arg(km);
    return L("Verkeer (%1): %2 files, %3 km (Ctrl+Shift+V)").arg(area).arg(summary.files).arg(km);
}

TrafficToolButton::TrafficToolButton(bool withLabels, QWidget* parent) : QToolButton(parent), labels(withLabels) {
    setObjectName(QStringLiteral("trafficButton"));
    setToolButtonStyle(labels ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [] { AuxWindows::shared().openTraffic(); });
    connect(&ServiceHooks::shared(), &ServiceHooks::trafficChanged, this, &TrafficToolButton::follow);
    // The shared prefix covers the three filter keys, so one connection serves them all and other
    // settings cost no new summary.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("traffic."))) follow();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &TrafficToolButton::follow);
    follow();
}

void TrafficToolButton::follow() {
    const Filter filter = Filter::fromSettings();
    const auto summary = ServiceHooks::shared().trafficSummary(filter.province, filter.minKm, filter.minDelay);
    const QColor colour = levelColor(summary.level);
    // The level last drawn is kept as a dynamic property, so the icon is made anew only when its
    // colour can differ; text and tooltip are renewed every time.
    if (property("level") != int(summary.level)) {
        setProperty("level", int(summary.level));
        setIcon(SymbolIcon::icon(QStringLiteral("car.fill"), colour));
    }
    setText(labels ? L("Verkeer") : QString());
    setToolTip(plainToolTip(tip(summary, filter)));
}

} // namespace vorn
