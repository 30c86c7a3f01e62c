/*
 * Edits the name, playing time and fade-out of one stream item in a form and hands the result to
 * the station. The constructor builds the widgets first and then fills them from its own copy of
 * the item; nothing is written back while the user types. save reads the fields, calls
 * updateStream with the item's id and closes, while cancel closes without storing. The translated
 * texts are set in retranslate, at the end of build and again at each change of language.
 */
#include "Views/Editor/StreamItemEditor.h"

#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/WheelGuard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Held to the range before it becomes a whole number: a length of 10^20 s must not wrap.
int held(double value, int low, int high) {
    if (!(value >= low)) return low; // also no number
    if (value >= high) return high;
    return int(value);
}

// The words around the number of a stepper's phrase ("Speelduur: %1 min"), so that the
// number itself can be typed.
void phrase(QSpinBox* stepper, const QString& pattern) {
    // The two characters of %1 are dropped: the pattern splits into the prefix "Speelduur: " and
    // the suffix " min". Without a %1 the whole pattern becomes the prefix.
    const qsizetype at = pattern.indexOf(QLatin1String("%1"));
    stepper->setPrefix(at < 0 ? pattern : pattern.left(at));
    stepper->setSuffix(at < 0 ? QString() : pattern.mid(at + 2));
}

QSpinBox* stepper(int minimum, int maximum) {
    auto* made = wheelGuarded(new QSpinBox);
    made->setRange(minimum, maximum);
    made->setAccelerated(false);
    return made;
}

} // namespace

StreamItemEditor::StreamItemEditor(Station& station, PlaylistItem original, AuxClose close, QWidget* parent)
    : QWidget(parent), station(&station), original(std::move(original)), auxClose(std::move(close)) {
    // The parameter has been moved from by now, so the body reads this->original. build comes
    // first because it creates the steppers, with the ranges that setValue is held to.
    build();
    title->setText(this->original.title);
    minutes->setValue(minutesOf(this->original));
    fadeOut->setValue(fadeOutOf(this->original));
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &StreamItemEditor::retranslate);
}

int StreamItemEditor::minutesOf(const PlaylistItem& item) {
    // 90 s is 1.5 and gives 2; 20 s rounds to 0 and is raised to 1, the least the stepper takes.
    return held(std::round(item.duration / 60), 1, maximumMinutes);
}

int StreamItemEditor::fadeOutOf(const PlaylistItem& item) {
    if (!item.fadeOut) return 0;
    // The marker is a time in the item, the stepper a length: with duration 3600 and a marker at
    // 3595 it shows 5. A marker past the end gives 0; fractions are dropped.
    return held(std::max(0.0, item.duration - *item.fadeOut), 0, maximumFadeOut);
}

void StreamItemEditor::build() {
    setMinimumSize(480, 300);
    auto* stack = new QVBoxLayout(this);
    section = new QGroupBox;
    auto* form = new QFormLayout(section);
    title = new QLineEdit;
    titleLabel = new QLabel;
    form->addRow(titleLabel, title);
    auto* address = new QLabel(original.url.toString());
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeSecondary(address);
    // A long address is cut at the window's edge rather than widening the form.
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addressLabel = new QLabel;
    form->addRow(addressLabel, address);
    minutes = stepper(1, maximumMinutes);
    fadeOut = stepper(0, maximumFadeOut);
    form->addRow(minutes);
    form->addRow(fadeOut);
    stack->addWidget(section);
    stack->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelPress = new QPushButton;
    savePress = new QPushButton;
    savePress->setDefault(true);
    buttons->addWidget(cancelPress, 0, Qt::AlignVCenter);
    buttons->addWidget(savePress, 0, Qt::AlignVCenter);
    stack->addLayout(buttons);
    connect(cancelPress, &QPushButton::clicked, this, &StreamItemEditor::cancel);
    connect(savePress, &QPushButton::clicked, this, &StreamItemEditor::save);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &StreamItemEditor::cancel);
    // Qt has separate keys for the main Return and the keypad's Enter, so each gets a shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, &StreamItemEditor::save);
    }
    retranslate();
}

void StreamItemEditor::retranslate() {
    section->setTitle(L("Stream"));
    titleLabel->setText(L("Naam"));
    addressLabel->setText(L("Adres"));
    phrase(minutes, L("Speelduur: %1 min"));
    phrase(fadeOut, L("Uitfaden aan het eind: %1 s"));
    cancelPress->setText(L("Annuleren"));
    savePress->setText(L("Bewaren"));
}

void StreamItemEditor::save() {
    // Digits typed and not yet taken count, as Return takes them in any stepper.
    minutes->interpretText();
    fadeOut->interpretText();
    // station is a QPointer and turns null when the station is destroyed; the form then closes
    // without storing.
    if (station) station->updateStream(original.id, title->text(), minutes->value(), fadeOut->value());
    close();
}

void StreamItemEditor::cancel() { close(); }

void StreamItemEditor::close() {
    if (auxClose) auxClose();
    else window()->close();
}

} // namespace vorn
