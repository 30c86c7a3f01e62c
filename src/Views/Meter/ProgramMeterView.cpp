#include "Views/Meter/ProgramMeterView.h"

#include "Audio/Engine/HostClock.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/Theme.h"
#include "Views/Meter/ClipLamp.h"
#include "Views/Meter/LoudnessBlock.h"
#include "Views/Meter/PeakNumbers.h"
#include "Views/Meter/RTWScale.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorn {

namespace {

const QString referenceKey = QStringLiteral("pgm.refDBFS");

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

} // namespace

QString ProgramMeterView::sourceTag(ProgramInput::MeterSource source) {
    switch (source) {
    case ProgramInput::MeterSource::input:
        return {};
    case ProgramInput::MeterSource::output:
        return QStringLiteral("TX");
    case ProgramInput::MeterSource::stream:
        return QStringLiteral("STR");
    }
    return {};
}

QString ProgramMeterView::headerTooltip(ProgramInput::MeterSource source, const QString& status) {
    return plainToolTip(source == ProgramInput::MeterSource::input ? status : ProgramInput::label(source));
}

QString ProgramMeterView::peakTooltip(double reference) {
    return L("Piek links en rechts; 0 dB = %1 dBFS (Instellingen → Audio)").arg(qint64(reference));
}

std::vector<LayerBarView::Pair> ProgramMeterView::peakBars(const ProgramMeter::Bars& bars) {
    // The holds the numbers show are kept by these reads: the bars rest only once the
    // holds have fallen to the floor too.
    const auto hold = [](double dB) { return dB > -90 ? MeterScale::rtwFraction(dB) : -1.0; };
    return {{MeterScale::rtwFraction(bars.left), hold(bars.holdLeft)},
            {MeterScale::rtwFraction(bars.right), hold(bars.holdRight)}};
}

std::vector<LayerBarView::Pair> ProgramMeterView::loudnessBar(double momentary) {
    return {{MeterScale::rtwFraction(momentary), -1}};
}

ProgramMeterView::ProgramMeterView(ProgramInput& programme, QWidget* parent)
    : QWidget(parent), input(programme), ref(MeterReference::dBFS()), headerBlock(new QWidget),
      pgmLabel(new QLabel), tagLabel(new QLabel), clipLamp(new ClipLamp), meterColumn(new QVBoxLayout),
      scaleView(new RTWScale(ref)), peakNumbers(new PeakNumbers),
      block(new LoudnessBlock([this] { input.resetMeters(); })) {
    setObjectName(QStringLiteral("programMeter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);

    headerBlock->setObjectName(QStringLiteral("meterHeader"));
    auto* header = new QVBoxLayout(headerBlock);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(1);
    auto* title = new QHBoxLayout;
    title->setSpacing(2);
    // No rounded design here: the system font at its heaviest.
    QFont heavy = pgmLabel->font();
    heavy.setPixelSize(12);
    heavy.setWeight(QFont::Black);
    pgmLabel->setFont(heavy);
    pgmLabel->setObjectName(QStringLiteral("pgmLabel"));
    title->addWidget(pgmLabel, 0, Qt::AlignBaseline);
    QFont tiny = tagLabel->font();
    tiny.setPixelSize(7);
    tiny.setBold(true);
    tagLabel->setFont(tiny);
    tagLabel->setObjectName(QStringLiteral("sourceTag"));
    setTextColor(tagLabel, secondaryText());
    title->addWidget(tagLabel, 0, Qt::AlignBaseline);
    title->addStretch(1);
    header->addLayout(title);
    header->addWidget(clipLamp, 0, Qt::AlignLeft);
    row->addWidget(headerBlock);

    meterColumn->setSpacing(2);
    meterColumn->setContentsMargins(0, 0, 0, 0);
    auto* meters = new QWidget;
    meters->setObjectName(QStringLiteral("meterBlock"));
    meters->setFixedHeight(48);
    meters->setLayout(meterColumn);
    buildBars();
    meterColumn->addWidget(scaleView);
    row->addWidget(meters, 1);
    row->addWidget(peakNumbers);
    row->addWidget(block);

    connect(&input.display(), &ProgramDisplay::numbersChanged, this, &ProgramMeterView::followNumbers);
    connect(&input, &ProgramInput::enabledChanged, this, &ProgramMeterView::followHeader);
    connect(&input, &ProgramInput::meterSourceChanged, this, &ProgramMeterView::followHeader);
    connect(&input, &ProgramInput::statusChanged, this, &ProgramMeterView::followHeader);
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key != referenceKey) return;
        ref = MeterReference::dBFS();
        buildBars(); // the red zone moves with the reference
        scaleView->setReference(ref);
        followNumbers();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &ProgramMeterView::retranslate);
    retranslate();
}

// The bars with the styles of the reference in force, in place of any before them.
void ProgramMeterView::buildBars() {
    delete peakView;
    delete loudnessView;
    ProgramInput* programme = &input;
    // On the meter clock's thread: the input's short lock and a small result, nothing more.
    peakView = new LayerBarView(MeterStyle::rtw(), 2,
                                [programme] { return peakBars(programme->bars(HostClock::mediaTime())); });
    peakView->setObjectName(QStringLiteral("peakBars"));
    peakView->setFixedHeight(20);
    loudnessView = new LayerBarView(MeterStyle::loudness(), 1,
                                    [programme] { return loudnessBar(programme->momentaryNow()); });
    loudnessView->setObjectName(QStringLiteral("loudnessBar"));
    loudnessView->setFixedHeight(6);
    meterColumn->insertWidget(0, peakView);
    meterColumn->insertWidget(1, loudnessView);
    titleBars();
}

void ProgramMeterView::titleBars() {
    peakView->setToolTip(peakTooltip(ref));
    loudnessView->setToolTip(
        L("Luidheid momentary (LUFS, 400 ms) op dezelfde schaal. Bij muziek ligt die normaal "
          "8–15 dB onder de pieken."));
}

void ProgramMeterView::followNumbers() {
    const ProgramLevels& levels = input.display().numbers();
    setTextColor(pgmLabel, levels.active ? RTW::amber() : secondaryText());
    clipLamp->setOn(levels.clipped);
    peakNumbers->setLevels(levels, ref);
    block->setLevels(levels);
}

void ProgramMeterView::followHeader() {
    const QString shownTag = sourceTag(input.meterSource());
    tagLabel->setText(shownTag);
    tagLabel->setVisible(!shownTag.isEmpty());
    headerBlock->setToolTip(headerTooltip(input.meterSource(), input.status()));
    // Only while it is needed: an effect draws the whole panel through an extra image.
    if (input.enabled()) {
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        auto* faded = new QGraphicsOpacityEffect;
        faded->setOpacity(0.5);
        setGraphicsEffect(faded);
    }
}

double ProgramMeterView::shownOpacity() const {
    const auto* faded = qobject_cast<const QGraphicsOpacityEffect*>(graphicsEffect());
    return faded ? faded->opacity() : 1.0;
}

void ProgramMeterView::retranslate() {
    pgmLabel->setText(L("PGM"));
    titleBars();
    followHeader();
    followNumbers();
}

void ProgramMeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.55f));
}

} // namespace vorn
