/*
 * Lays the top bar out as one row, from product name and clock through the status widgets to a
 * stretch, the performance meters and the programme meter. The status widgets look after
 * themselves once added; the bar itself only renews the clock at each beat and the name on a
 * change of language. It keeps a pointer to the silence banner because its own minimum width has
 * to count that banner's widest form.
 */
#include "Views/TopBar/TopBar.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/PathRoots.h"
#include "Core/TimeFormat.h"
#include "Playout/SilenceMonitor.h"
#include "Views/Kit/SecondBeat.h"
#include "Views/Kit/SteadyText.h"
#include "Views/Kit/Theme.h"
#include "Views/TopBar/BacktimeView.h"
#include "Views/TopBar/EncoderBadge.h"
#include "Views/TopBar/EventCountdown.h"
#include "Views/TopBar/OnAirButton.h"
#include "Views/TopBar/PerformanceMeters.h"
#include "Views/TopBar/SilenceBanner.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace vorn {

namespace {

QLabel* text(int pixels, QFont::Weight weight) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

TopBar::TopBar(Station& station, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topBar"));
    row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(14);
    row->addWidget(productMark());

    clock = new QLabel;
    clock->setObjectName(QStringLiteral("clock"));
    clock->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(30);
    mono.setWeight(QFont::Medium);
    clock->setFont(mono);
    clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(clock);

    row->addWidget(new OnAirButton);
    row->addWidget(new BacktimeView(station));
    banner = new SilenceBanner(SilenceMonitor::shared());
    row->addWidget(banner);
    row->addWidget(new EncoderBadge);
    row->addWidget(new EventCountdown);
    // The flexible space keeps the meters at the right end; the row's spacing around it
    // keeps it wider than 12 however narrow the window.
    row->addStretch(1);
    row->addWidget(new PerformanceMetersIfEnabled);
    // Puts an empty widget of the meter's size at the end of the row, so a later panel replaces it
    // without moving the rest.
    setProgramMeter(nullptr);

    SecondBeat::shared().follow(clock, [this] { tickClock(); });
    // Fills the clock at once; otherwise it would stay empty until the next beat.
    tickClock();
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &TopBar::retranslate);
    // productMark() makes the three name labels without text, so this call has to come after it.
    retranslate();
}

QWidget* TopBar::productMark() {
    auto* mark = new QWidget;
    auto* stack = new QHBoxLayout(mark);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("logo"));
    // Rendered for the screen's pixel ratio, so at a ratio of 2 the logo has 72 pixels a side and
    // stays sharp in its 36 × 36 label.
    logo->setPixmap(QIcon(PathRoots::resources() + QStringLiteral("/icons/nl.vorn.playout.svg"))
                        .pixmap(QSize(36, 36), devicePixelRatioF()));
    logo->setFixedSize(36, 36);
    logo->setScaledContents(true);
    stack->addWidget(logo);
    auto* name = new QHBoxLayout;
    name->setSpacing(0);
    nameFirst = text(26, QFont::Bold);
    QPalette red = nameFirst->palette();
    red.setColor(QPalette::WindowText, Theme::onAir());
    nameFirst->setPalette(red);
    nameRest = text(26, QFont::Bold);
    nameSuffix = text(18, QFont::DemiBold);
    nameSuffix->setForegroundRole(QPalette::PlaceholderText);
    // The suffix is set at 18 against 26 for the rest; aligning on the baseline keeps the three
    // parts on one line of writing.
    for (QLabel* part : {nameFirst, nameRest, nameSuffix}) name->addWidget(part, 0, Qt::AlignBaseline);
    stack->addLayout(name);
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return mark;
}

void TopBar::retranslate() {
    nameFirst->setText(L("V"));
    nameRest->setText(L("orn"));
    nameSuffix->setText(L(" Playout"));
}

void TopBar::setProgramMeter(QWidget* meter) {
    // The row takes over each meter it is given, and the old one is deleted when control returns
    // to the event loop, so callers must not hold on to it. The QPointer is null if that widget
    // has already been destroyed elsewhere.
    if (meterPlace) meterPlace->deleteLater();
    if (!meter) meter = new QWidget; // an empty place of the panel's size
    meter->setObjectName(QStringLiteral("programMeter"));
    meter->setMinimumWidth(480);
    meter->setMaximumWidth(760);
    meter->setFixedHeight(56);
    meter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    meterPlace = meter;
    row->addWidget(meter);
}

QString TopBar::clockText(const QDateTime& now) { return TimeFormat::wallSeconds(now); }

void TopBar::tickClock() { setSteadyText(*clock, clockText(Clock::now())); }

// The layout leaves a hidden widget and its spacing out of the sum, so both are added here; a
// visible banner only lacks the difference to its widest text. With a widest width of 200 and
// spacing 14, a hidden banner adds 214 and one now 170 wide adds 30.
QSize TopBar::minimumSizeHint() const {
    QSize least = QWidget::minimumSizeHint();
    // isHidden() rather than !isVisible(): a banner that is due to show, in a window not yet on
    // screen, is already counted by the layout.
    if (banner->isHidden()) least.rwidth() += banner->widestWidth() + row->spacing();
    else least.rwidth() += std::max(0, banner->widestWidth() - banner->minimumSizeHint().width());
    return least;
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
}

} // namespace vorn
