#include "Views/Meter/LoudnessBlock.h"

#include "Audio/Analysis/Loudness.h"
#include "Core/AppLanguage.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Meter/MeterNumber.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

QLabel* plain(const QFont& font, const QColor& colour) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, colour);
    return label;
}

QFont sized(QFont font, int pixels, QFont::Weight weight) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

QString LoudnessBlock::text(double lufs) { return meterNumber(lufs, QString::fromUtf8("–")); }

QColor LoudnessBlock::color(double lufs, double target) {
    if (!(lufs > -89)) return secondaryText();
    const double off = lufs - target;
    if (std::abs(off) <= 1) return Theme::ready();
    if (off > 3) return Theme::onAir();
    return Theme::warn();
}

QString LoudnessBlock::targetLine(double target) {
    return L("doel ") + meterNumber(target, QString::fromUtf8("–"));
}

LoudnessBlock::LoudnessBlock(std::function<void()> onReset, QWidget* parent)
    : QWidget(parent), reset(new QToolButton) {
    setObjectName(QStringLiteral("loudnessBlock"));
    const QFont letters = sized(font(), 9, QFont::Bold);
    const QFont numbers = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 14, QFont::Bold);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    const char* const names[] = {"M", "S", "I"};
    for (size_t i = 0; i < values.size(); ++i) {
        auto* cell = new QWidget;
        cell->setFixedWidth(46);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QLabel* letter = plain(letters, secondaryText());
        letter->setText(QString::fromLatin1(names[i]));
        column->addWidget(letter);
        values[i] = plain(numbers, secondaryText());
        values[i]->setObjectName(QStringLiteral("loudness") + QString::fromLatin1(names[i]));
        column->addWidget(values[i]);
        row->addWidget(cell);
    }
    auto* side = new QVBoxLayout;
    side->setSpacing(2);
    side->setContentsMargins(0, 0, 0, 0);
    unit = plain(letters, secondaryText());
    side->addWidget(unit);
    targetText = plain(sized(font(), 9, QFont::Normal), secondaryText());
    targetText->setObjectName(QStringLiteral("loudnessTarget"));
    side->addWidget(targetText);
    reset->setObjectName(QStringLiteral("resetMeters"));
    reset->setFont(sized(font(), 10, QFont::DemiBold));
    reset->setIcon(SymbolIcon::icon(QStringLiteral("arrow.counterclockwise"), grey(0.85)));
    reset->setIconSize({10, 10});
    reset->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reset->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid rgba(255,255,255,50); border-radius: 3px; "
                       "padding: 0px 3px; color: %1; }")
            .arg(grey(0.85).name()));
    reset->setFixedHeight(15);
    connect(reset, &QToolButton::clicked, this, [onReset = std::move(onReset)] { onReset(); });
    side->addWidget(reset, 0, Qt::AlignHCenter);
    row->addLayout(side);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &LoudnessBlock::retranslate);
    retranslate();
}

void LoudnessBlock::retranslate() {
    unit->setText(L("LUFS"));
    reset->setText(L("Reset"));
    reset->setToolTip(L("Integrated (I) opnieuw beginnen en vastgehouden pieken en CLIP wissen"));
    setLevels(shown);
}

void LoudnessBlock::setLevels(const ProgramLevels& levels) {
    shown = levels;
    const double target = Loudness::target();
    const double readings[] = {levels.momentary, levels.shortTerm, levels.integrated};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i]->setText(text(readings[i]));
        setTextColor(values[i], color(readings[i], target));
    }
    targetText->setText(targetLine(target));
}

void LoudnessBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.05f));
}

} // namespace vorn
