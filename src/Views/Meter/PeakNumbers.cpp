#include "Views/Meter/PeakNumbers.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"
#include "Views/Meter/MeterNumber.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

QLabel* plain(const QString& name, const QFont& font) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

QString PeakNumbers::text(double hold, double ref) {
    if (!(hold > -89)) return QString::fromUtf8("–∞");
    const double d = hold - ref;
    return (d > 0.05 ? QStringLiteral("+") : QString()) + meterNumber(d, QString());
}

QColor PeakNumbers::color(double hold, double ref) {
    const double alarm = ref >= 0 ? -3 : -9, warning = ref >= 0 ? -9 : -15;
    if (hold >= alarm) return Theme::onAir();
    if (hold >= warning) return Theme::warn();
    return Theme::darkPalette().color(QPalette::WindowText);
}

QString PeakNumbers::unitLine(double ref) {
    if (!(ref < 0)) return QStringLiteral("dBFS");
    return L("dB (0 = %1 dBFS)").arg(qint64(ref));
}

PeakNumbers::PeakNumbers(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("peakNumbers"));
    setMinimumWidth(58); // the unit line may take more, at its full length
    QFont letters = font();
    letters.setPixelSize(9);
    letters.setBold(true);
    QFont values = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    values.setPixelSize(12);
    values.setWeight(QFont::DemiBold);
    QFont small = font();
    small.setPixelSize(8);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(3);
    rows->setVerticalSpacing(0);
    leftValue = plain(QStringLiteral("peakLeft"), values);
    rightValue = plain(QStringLiteral("peakRight"), values);
    const QColor secondary = Theme::darkPalette().color(QPalette::PlaceholderText);
    for (int row = 0; row < 2; ++row) {
        QLabel* letter = plain(QString(), letters);
        letter->setText(row == 0 ? QStringLiteral("L") : QStringLiteral("R"));
        setTextColor(letter, secondary);
        rows->addWidget(letter, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        QLabel* value = row == 0 ? leftValue : rightValue;
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(value, row, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    rows->setColumnStretch(1, 1);
    stack->addLayout(rows);
    unitText = plain(QStringLiteral("peakUnit"), small);
    unitText->setAlignment(Qt::AlignRight);
    setTextColor(unitText, secondary);
    stack->addWidget(unitText);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &PeakNumbers::retranslate);
    retranslate();
    setLevels(ProgramLevels::inactive(), 0);
}

void PeakNumbers::retranslate() {
    setToolTip(L("Piek (vastgehouden 2 s)"));
    unitText->setText(unitLine(shownRef));
}

void PeakNumbers::setLevels(const ProgramLevels& levels, double ref) {
    shownRef = ref;
    leftValue->setText(text(levels.holdL, ref));
    rightValue->setText(text(levels.holdR, ref));
    setTextColor(leftValue, color(levels.holdL, ref));
    setTextColor(rightValue, color(levels.holdR, ref));
    unitText->setText(unitLine(ref));
}

} // namespace vorn
