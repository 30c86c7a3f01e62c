/*
 * Shows processor, audio, memory, plugin latency, interface lag and dropout figures in a small
 * grid. Each change signal of the monitor, and each change of plugins or language, leads to
 * follow(), which renews the whole block from the current values. The block asks the monitor to
 * run only while it is shown: showEvent() starts it, and hideEvent() or the destructor stops it,
 * with the watching flag keeping the two paired. PerformanceMetersIfEnabled creates and deletes
 * the block according to a setting, so a disabled block does not exist at all.
 */
#include "Views/TopBar/PerformanceMeters.h"

#include "Audio/Buses/BusID.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/InsetBox.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/Theme.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

QFont monoFont(bool bold = false) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setBold(bold);
    return font;
}

QLabel* cell(const QString& text, bool secondary) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(monoFont());
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* figure() {
    QLabel* label = cell(QString(), false);
    // A fixed width keeps the grid still when a figure gains or loses a digit.
    label->setFixedWidth(30);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Sets both roles because a label draws its text with WindowText and a button with ButtonText.
// When both already match, it returns without causing a repaint.
void ink(QWidget* widget, const QColor& colour) {
    if (widget->palette().color(QPalette::WindowText) == colour && widget->palette().color(QPalette::ButtonText) == colour)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// Converting NaN or infinity to an integer is undefined, so those count as 0; 42.5 becomes 43.
qint64 roundedHalfAway(double value) { return std::isfinite(value) ? qint64(std::round(value)) : 0; }

// Numbers in these texts follow the C locale, whatever the user's region.
QString number(const char* format, double value) { return QString::asprintf(format, std::isfinite(value) ? value : 0.0); }

} // namespace

MiniBar::MiniBar(QWidget* parent) : QWidget(parent) { setFixedSize(46, 6); }

double MiniBar::shownFraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

// Keeps the value as given; limiting it to the range 0 to 1 is left to the painting. Equal input
// causes no repaint.
void MiniBar::set(double value, const QColor& color) {
    if (value == fraction && color == fill) return;
    fraction = value;
    fill = color;
    update();
}

void MiniBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.1f));
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    // A value of 0.5 fills 23 of the 46 pixels, and anything above 1 fills the bar without running
    // past it.
    const double w = width() * shownFraction(fraction);
    if (w <= 0) return;
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, w, height()), 2, 2);
}

// Takes a fraction, not a percentage. The limits belong to the higher step: 0.5 is already warn
// and 0.8 already on air.
QColor PerformanceMeters::loadColor(double f) {
    if (f >= 0.8) return Theme::onAir();
    if (f >= 0.5) return Theme::warn();
    return Theme::ready();
}

QColor PerformanceMeters::lagColor(double ms) {
    if (ms >= 500) return Theme::onAir();
    if (ms >= 100) return Theme::warn();
    return Theme::ready();
}

// Exactly 0.05 seconds, or 50 ms, is still grey, and so is a missing value.
QColor PerformanceMeters::latencyColor(std::optional<double> seconds) {
    return seconds && *seconds > 0.05 ? Theme::warn() : grey(0.55);
}

// Pads the number to three places, so that 7, 42 and 100 line up in the fixed-width font.
QString PerformanceMeters::percent(double value) { return number("%3.0f%%", value); }

QString PerformanceMeters::cpuHelp(double cpuOneCore, int cores) {
    return L("Vorn gebruikt %1% van één kern (%2 kernen)").arg(roundedHalfAway(cpuOneCore)).arg(cores);
}

// One line per output under a heading; the load is a fraction here, so 0.426 is written as 43%.
QString PerformanceMeters::busHelp(const QList<PerfMonitor::BusLoad>& loads) {
    QStringList lines{L("Render-belasting per uitgang (deel van de buffertijd, hoogste in de laatste seconde)")};
    for (const PerfMonitor::BusLoad& entry : loads)
        lines << displayName(entry.id) + QStringLiteral(": ") + QString::number(roundedHalfAway(entry.load * 100)) +
                     QString::fromUtf8("% — ") + entry.device;
    return lines.join(QLatin1Char('\n'));
}

// A latency of 0.0123 seconds with two slots reads "12.3 ms (2 plugins)" after the name; one slot
// drops the "s".
QString PerformanceMeters::pluginLine(const ServiceHooks::PluginTargetLine& target) {
    return target.displayName + QStringLiteral(": ") + number("%.1f", target.latency * 1000) + QStringLiteral(" ms (") +
           QString::number(target.slotCount) + QStringLiteral(" plugin") + (target.slotCount == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(")");
}

QString PerformanceMeters::latencyHelp(const std::vector<ServiceHooks::PluginTargetLine>& targets) {
    QStringList lines{L("Vertraging door plugins (hoogste uitgang). Bij overgangen tussen player A en B compenseert "
                        "Vorn het verschil automatisch.")};
    // Targets without plugins are left out; if none has any, the heading stands alone.
    for (const auto& target : targets)
        if (target.slotCount > 0) lines << pluginLine(target);
    return lines.join(QLatin1Char('\n'));
}

QString PerformanceMeters::dropHelp(const std::optional<QDateTime>& lastDropout) {
    QString text = L("Haperingen: overbelasting gemeld door de interface en mislukte renders. Klik om terug te zetten.");
    // The time is written in the user's own locale, unlike the figures made by number().
    if (lastDropout)
        text += QLatin1Char('\n') + L("Laatste: ") + QLocale().toString(lastDropout->toLocalTime().time(), QLocale::LongFormat);
    return text;
}

// The monitor is kept by reference and must outlive this widget, whose destructor may still call
// stop() on it.
PerformanceMeters::PerformanceMeters(PerfMonitor& watched, QWidget* parent)
    : QWidget(parent), monitor(watched), cpuBar(new MiniBar), cpuFigure(figure()), audioBar(new MiniBar),
      audioFigure(figure()), memory(cell(QString(), true)), latency(cell(QString(), false)),
      latencyPlace(new QWidget), lag(cell(QString(), false)), drops(new QPushButton) {
    setObjectName(QStringLiteral("performanceMeters"));
    auto* well = new InsetBox(5, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(well);
    auto* grid = new QGridLayout(well);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addWidget(cell(QStringLiteral("CPU"), true), 0, 0, left);
    grid->addWidget(cpuBar, 0, 1, left);
    grid->addWidget(cpuFigure, 0, 2, left);
    auto* audioLabel = cell(QString(), true);
    audioLabel->setObjectName(QStringLiteral("audioLabel"));
    grid->addWidget(audioLabel, 1, 0, left);
    grid->addWidget(audioBar, 1, 1, left);
    grid->addWidget(audioFigure, 1, 2, left);
    grid->addWidget(cell(QStringLiteral("RAM"), true), 2, 0, left);
    grid->addWidget(memory, 2, 1, left);
    // Stands in for the latency text when there are no plugins, so the cell is never without a
    // visible widget.
    latencyPlace->setFixedSize(1, 1);
    auto* latencyCell = new QWidget;
    auto* latencyStack = new QHBoxLayout(latencyCell);
    latencyStack->setContentsMargins(0, 0, 0, 0);
    latencyStack->addWidget(latency);
    latencyStack->addWidget(latencyPlace);
    grid->addWidget(latencyCell, 2, 2, left);
    grid->addWidget(cell(QStringLiteral("UI"), true), 3, 0, left);
    grid->addWidget(lag, 3, 1, left);
    drops->setFlat(true);
    drops->setFont(monoFont());
    drops->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    grid->addWidget(drops, 3, 2, left);
    cpuFigure->setObjectName(QStringLiteral("cpuFigure"));
    audioFigure->setObjectName(QStringLiteral("audioFigure"));
    memory->setObjectName(QStringLiteral("memory"));
    latency->setObjectName(QStringLiteral("latency"));
    lag->setObjectName(QStringLiteral("lag"));
    drops->setObjectName(QStringLiteral("drops"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The click resets the monitor's count and not the text, which follows when the monitor
    // reports the change.
    connect(drops, &QPushButton::clicked, &monitor, &PerfMonitor::resetDropouts);
    // The loop needs all these signals to have the same type; one with other parameters would need
    // a connect of its own.
    for (auto signal : {&PerfMonitor::cpuChanged, &PerfMonitor::cpuOneCoreChanged, &PerfMonitor::memoryMBChanged,
                        &PerfMonitor::audioLoadChanged, &PerfMonitor::busLoadsChanged, &PerfMonitor::dropoutsChanged,
                        &PerfMonitor::uiLagMSChanged})
        connect(&monitor, signal, this, &PerformanceMeters::follow);
    connect(&ServiceHooks::shared(), &ServiceHooks::pluginsChanged, this, &PerformanceMeters::follow);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &PerformanceMeters::follow);
    follow();
}

void PerformanceMeters::follow() {
    // cpu() is a percentage while the bar and its colour expect a fraction: 55 becomes 0.55, which
    // is warn. audioLoad() is a fraction already and is multiplied by 100 for its text instead.
    const double cpu = monitor.cpu() / 100;
    cpuBar->set(cpu, loadColor(cpu));
    cpuFigure->setText(percent(monitor.cpu()));
    cpuFigure->setToolTip(cpuHelp(monitor.cpuOneCore(), monitor.cores()));
    audioBar->set(monitor.audioLoad(), loadColor(monitor.audioLoad()));
    audioFigure->setText(percent(monitor.audioLoad() * 100));
    audioFigure->setToolTip(plainToolTip(busHelp(monitor.busLoads())));
    // This label is not kept in a member, so the name must match the one set in the constructor;
    // findChild() gives null for an unknown name.
    findChild<QLabel*>(QStringLiteral("audioLabel"))->setText(L("Audio"));
    memory->setText(number("%.0f MB", monitor.memoryMB()));

    const ServiceHooks::Plugins plugins = ServiceHooks::shared().plugins();
    latency->setVisible(plugins.hasPlugins);
    // The opposite of the line above, so one of the two is always switched on.
    latencyPlace->setVisible(!plugins.hasPlugins);
    if (plugins.hasPlugins) {
        // Latency arrives in seconds and is shown in milliseconds; a missing maximum is written as
        // 0.0.
        latency->setText(QStringLiteral("Plug ") + number("%.1f", plugins.maxLatency.value_or(0) * 1000) + QStringLiteral(" ms"));
        ink(latency, latencyColor(plugins.maxLatency));
        latency->setToolTip(plainToolTip(latencyHelp(plugins.targets)));
    }

    lag->setText(number("%.0f ms", monitor.uiLagMS()));
    ink(lag, lagColor(monitor.uiLagMS()));
    const int count = monitor.dropouts();
    drops->setText(L("Drop %1").arg(count));
    // Any dropout makes the text bold and gives it the on-air colour; the font is replaced only
    // when it differs.
    QFont font = monoFont(count != 0);
    if (drops->font() != font) drops->setFont(font);
    ink(drops, count != 0 ? Theme::onAir() : grey(0.55));
    drops->setToolTip(dropHelp(monitor.lastDropout()));
}

PerformanceMeters::~PerformanceMeters() {
    // Needed for deletion while visible: by the time the base class hides the widget, this class's
    // hideEvent() can no longer be reached, and the monitor would miss its stop().
    if (watching) monitor.stop();
}

void PerformanceMeters::showEvent(QShowEvent*) {
    // The window system can send a show event to a widget that is already counted; without this
    // check start() would outnumber stop().
    if (watching) return;
    watching = true;
    monitor.start();
}

void PerformanceMeters::hideEvent(QHideEvent*) {
    if (!watching) return;
    watching = false;
    monitor.stop();
}

PerformanceMetersIfEnabled::PerformanceMetersIfEnabled(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        // The signal reports every key, so the others are passed over.
        if (key == QStringLiteral("perf.show")) follow();
    });
    follow();
}

void PerformanceMetersIfEnabled::follow() {
    const bool show = Settings::flag(QStringLiteral("perf.show"), false);
    // Compares the wish with what exists, so a repeated call with the same setting neither builds
    // a second block nor deletes twice.
    if (show && !block) {
        block = new PerformanceMeters(PerfMonitor::shared());
        layout()->addWidget(block);
    } else if (!show && block) {
        delete block; // which ends its share of the sampling
        block = nullptr;
    }
    // Hides the holder too, so that it takes no room in the layout around it.
    setVisible(show);
}

} // namespace vorn
