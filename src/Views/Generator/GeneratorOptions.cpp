/*
 * Lays out the run options in a grid of two columns and connects each control directly to
 * GeneratorPreferences. The controls take their starting value from the stored settings while the
 * widget is built, and afterwards values flow from control to setting. There is no apply step and
 * no signal of its own, so code that starts a run can read the preferences instead of this widget.
 */
#include "Views/Generator/GeneratorOptions.h"

#include "Core/AppLanguage.h"
#include "Views/Generator/DecimalField.h"
#include "Views/Generator/GeneratorPreferences.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/TextStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace vorn {

namespace {

// Lines up the parts from left to right as one widget for a grid cell. The row takes ownership of
// the parts, and the stretch at the end keeps them together at the left when the row is wider than
// they need.
QWidget* fieldRow(std::initializer_list<QWidget*> parts) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget* part : parts) layout->addWidget(part);
    layout->addStretch();
    return row;
}

QLabel* small(const QString& text) { return styledLabel(text, TextStyle::callout); }

} // namespace

QString GeneratorOptions::hoursLabel(int hours) { return hours == 1 ? L("1 uur") : L("%1 uur").arg(hours); }

GeneratorOptions::GeneratorOptions(QWidget* parent) : QWidget(parent) {
    using namespace GeneratorPreferences;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    hours = new LabelledStepper(1, 24, 1, &GeneratorOptions::hoursLabel);
    hours->setObjectName(QStringLiteral("hoursStepper"));
    // The value is set before the signal is connected, so opening the options does not write the
    // setting back. The name is qualified because the member hours hides the function of that
    // name.
    hours->setValue(GeneratorPreferences::hours());
    connect(hours, &QSpinBox::valueChanged, this, [](int value) { setHours(value); });

    // The field gets the getter and setter themselves and calls the getter during construction, so
    // it needs no separate loading or connection.
    artistSep = new DecimalField(&GeneratorPreferences::artistSep, &setArtistSep, 46);
    artistSep->setObjectName(QStringLiteral("artistSepField"));
    titleSep = new DecimalField(&GeneratorPreferences::titleSep, &setTitleSep, 46);
    titleSep->setObjectName(QStringLiteral("titleSepField"));
    slowBelow = new DecimalField(&GeneratorPreferences::slowBelow, &setSlowBelow, 40);
    slowBelow->setObjectName(QStringLiteral("slowBelowField"));
    upFrom = new DecimalField(&GeneratorPreferences::upFrom, &setUpFrom, 40);
    upFrom->setObjectName(QStringLiteral("upFromField"));

    fillHour = new QCheckBox(L("Elk uur vullen tot 60 minuten"));
    fillHour->setObjectName(QStringLiteral("fillHourBox"));
    fillHour->setChecked(GeneratorPreferences::fillHour());
    connect(fillHour, &QCheckBox::toggled, this, [](bool on) { setFillHour(on); });

    replace = new QCheckBox(L("Wat nog te spelen staat vervangen"));
    replace->setObjectName(QStringLiteral("replaceBox"));
    replace->setToolTip(L("Uit: achteraan toevoegen. Aan: alle nog niet geladen items worden vervangen."));
    // Set before connecting, as with the other check box, so that loading the stored choice does
    // not count as a change.
    replace->setChecked(replacePending());
    connect(replace, &QCheckBox::toggled, this, [](bool on) { setReplacePending(on); });

    // Puts a title in column 0 and its control in column 1. The check boxes carry their own text
    // and pass an empty title, which keeps them aligned with the other controls.
    const auto row = [&](int index, const QString& title, QWidget* control) {
        grid->addWidget(small(title), index, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(control, index, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    row(0, L("Lengte"), hours);
    row(1, L("Artiest"), fieldRow({small(L("niet binnen")), artistSep, small(L("min"))}));
    row(2, L("Nummer"), fieldRow({small(L("niet binnen")), titleSep, small(L("uur"))}));
    row(3, L("Tempo"), fieldRow({small(L("rustig <")), slowBelow, small(L("BPM · uptempo ≥")), upFrom}));
    row(4, QString(), fillHour);
    row(5, QString(), replace);
    // Extra width goes to the controls' column, so the titles stay next to them.
    grid->setColumnStretch(1, 1);
}

} // namespace vorn
